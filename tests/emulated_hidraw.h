#pragma once

#include "model/instrument.h"
// An instrument on an emulated hidraw node, for tests and benchmarks of the real USB path: umockdev
// makes the node, its sysfs records (USB device, interface, HID device, hidraw) and answers its
// ioctls, reads and writes; behind them the simulated instrument's device side (SimEndpoint)
// answers as it does in-process. hidapi and HidapiController meet it as they would meet the
// instrument. The program must run under umockdev-wrapper (its preload library).

#include "base/owner_calls.h"
#include "device/sim/sim_endpoint.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct _UMockdevTestbed;
struct _UMockdevIoctlBase;
struct _UMockdevIoctlClient;

// A 64-byte input and a 64-byte output report without report IDs, on a vendor usage page: the
// instrument's own descriptor.
QByteArray InstrumentDescriptor();

// How one emulated device is set up: the strings and IDs its records tell, its report descriptor,
// whether its node can be opened, and its device side.
struct EmulatedDeviceSetup {
    QString vendor = Instrument::vendorName();
    QString product = Instrument::productName();
    QString serial = QStringLiteral("00417");
    uint16_t vendorId = 0x1234;
    uint16_t productId = 0x5678;
    // False: the USB device tells no manufacturer or product string.
    bool strings = true;
    QByteArray descriptor = InstrumentDescriptor();
    // False: asking for the report descriptor fails (its size can still be had).
    bool descriptorReadable = true;
    // False: the device is listed but its node cannot be opened, as one this program has no
    // access rights to would be (the node is left out: root could open any node).
    bool openable = true;
    // The report ID input reports begin with (0: none).
    uint8_t inputReportId = 0;
    // The device side: its memory, latency and faults (its outputReportId must match the
    // descriptor's).
    SimSettings sim;
};

class EmulatedHidraw;

// One emulated device. Its endpoint lives on the thread that plugged it in.
class EmulatedDevice {
public:
    EmulatedDevice(EmulatedHidraw &bed, int index, const EmulatedDeviceSetup &setup);
    ~EmulatedDevice();

    QString node() const { return devName; }
    SimEndpoint &endpoint() { return *side; }
    // The output reports as the device received them, whole (report ID byte included).
    std::vector<QByteArray> writes() const;
    // Unplugged: open handles see a hang-up, and enumeration no longer lists the device.
    void unplug();
    bool plugged() const { return isPlugged; }
    // The next read of an open handle fails (EIO), as a dead handle's would.
    void failNextRead();

    // umockdev's handlers (its worker thread).
    int handleIoctl(_UMockdevIoctlClient *client);
    int handleRead(_UMockdevIoctlClient *client);
    int handleWrite(_UMockdevIoctlClient *client);

private:
    void queueInput(const QByteArray &data);
    void wake();

    EmulatedHidraw &bed;
    EmulatedDeviceSetup setup;
    QString devName;
    std::vector<QString> records; // sysfs paths, the hidraw node first
    std::unique_ptr<SimEndpoint> side;
    OwnerCalls toEndpoint;
    _UMockdevIoctlBase *handler = nullptr;
    int masterFd = -1;
    bool isPlugged = false;

    mutable std::mutex lock; // guards the members below (umockdev's thread and the owner's)
    std::deque<QByteArray> pendingInput;
    std::vector<QByteArray> received;
    bool failRead = false;
};

// The testbed: one per process, made before any thread starts (call instance() first in main).
class EmulatedHidraw {
public:
    static EmulatedHidraw &instance();
    // True when the program runs under umockdev's preload library.
    static bool available();

    // A new device on the next free node (/dev/hidraw0, /dev/hidraw1, ...).
    EmulatedDevice *plugIn(const EmulatedDeviceSetup &setup = EmulatedDeviceSetup());
    // Unplugs and forgets every device.
    void clear();

    _UMockdevTestbed *testbed() const { return bed; }

private:
    EmulatedHidraw();
    _UMockdevTestbed *bed = nullptr;
    std::vector<std::unique_ptr<EmulatedDevice>> devices;
    int nextIndex = 0;
};
