#pragma once

// Real USB HID devices through hidapi (hidraw on Linux): the controller and device of hid_access.h.

#include "base/owner_calls.h"
#include "base/result.h"
#include "device/hid_access.h"
#include "hid_watcher.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

struct hid_device_;

// Real USB HID devices through hidapi (hidraw on Linux).
//
// Threads: the controller and its devices live on the thread that created them (the owner's).
// Enumeration runs on the HidWatcher's thread, which hands each survey over to the owner's
// thread; a checked-out device reads on a thread of its own that blocks in hid_read_timeout and
// hands each report over to the owner's thread, in order. The owner's thread only applies
// surveys, opens and closes devices and writes reports.
class HidapiDevice : public HidDevice {
    Q_OBJECT

public:
    HidapiDevice(const HidDeviceInfo &info, QObject *parent);
    ~HidapiDevice() override;

    QString VendorName() const override { return info.vendor; }
    QString ProductName() const override { return info.product; }
    QString SerialNumber() const override { return info.serial; }
    QString Path() const override { return QString::fromLocal8Bit(info.path); }
    int OutputReportByteLength() const override { return outputLength; }
    uint8_t OutputReportId() const override { return outputId; }
    bool WriteFile(const QByteArray &report) override;
    QString AccessError() const override;

    const HidDeviceInfo info;

    // Opens the device and starts reading.
    Result<void> open();
    void close();
    bool isOpen() const { return handle != nullptr; }

signals:
    // Reading failed (the device went away, or its handle is dead).
    void readFailed();

private:
    void readLoop();

    int outputLength = 65;
    uint8_t outputId = 0;
    bool numberedInput = false;
    OwnerCalls ownerCalls; // the reader's reports, handed to the owner's thread
    hid_device_ *handle = nullptr;
    std::thread reader;
    std::atomic<bool> stopReading{false};
};

class HidapiController : public HidController {
    Q_OBJECT

public:
    // Surveys the attached devices on a watcher thread once the event loop runs, and again
    // whenever udev reports a change (or every `interval` where no udev daemon runs).
    explicit HidapiController(QObject *parent = nullptr,
                              std::chrono::milliseconds interval = std::chrono::milliseconds(500));
    ~HidapiController() override;
    // What a device that cannot be opened is told with: how access is mended, in the program's
    // language.
    void setAccessHint(const QString &hint) { accessHint = hint; }

    bool CheckOut(HidDevice *device) override;
    void CheckIn(HidDevice *device) override;
    QList<HidDevice *> Devices() const override;
    void Survey() override;

private:
    void startWatching();
    // Turns a survey into arrivals and removals.
    void apply(const HidDeviceInfos &present);
    // A read error counts as the device's removal; if it is still attached, the next survey
    // brings it back as a new arrival.
    void deviceFailed(HidapiDevice *device);
    void remove(HidapiDevice *device);

    std::chrono::milliseconds interval;
    OwnerCalls ownerCalls; // the watcher's surveys, handed to the owner's thread
    std::unique_ptr<HidWatcher> watcher;
    QList<HidapiDevice *> attached; // in the order they were found
    QString accessHint;
};
