#pragma once

#include "hid_access.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <thread>

struct hid_device_;
struct hid_device_info;

// Real USB HID devices through hidapi (hidraw on Linux).
//
// Threads: the controller and its devices live on the thread that created them; a checked-out
// device reads on a thread of its own that blocks in hid_read_timeout and hands each report over
// to the device's thread, in order.
class HidapiDevice : public HidDevice {
    Q_OBJECT

public:
    HidapiDevice(const hid_device_info &info, QObject *parent);
    ~HidapiDevice() override;

    QString VendorName() const override { return vendor; }
    QString ProductName() const override { return product; }
    QString SerialNumber() const override { return serial; }
    QString Path() const override { return QString::fromLocal8Bit(path); }
    int OutputReportByteLength() const override { return outputLength; }
    bool WriteFile(const QByteArray &report) override;

    uint16_t vendorId = 0;
    uint16_t productId = 0;

    // Opens the device and starts reading; on failure returns the reason.
    QString open();
    void close();
    bool isOpen() const { return handle != nullptr; }

signals:
    void readFailed();

private:
    void readLoop();

    QByteArray path;
    QString vendor;
    QString product;
    QString serial;
    int outputLength = 65;
    bool numberedInput = false;
    hid_device_ *handle = nullptr;
    std::thread reader;
    std::atomic<bool> stopReading{false};
};

class HidapiController : public HidController {
    Q_OBJECT

public:
    // Surveys the attached devices once the event loop runs and then every `intervalMs`.
    explicit HidapiController(QObject *parent = nullptr, int intervalMs = 500);
    ~HidapiController() override;

    HidDevice *CheckOutByProductName(const QString &productName) override;
    void CheckIn(HidDevice *device) override;
    QList<HidDevice *> Devices() const override;

    // Looks at the attached devices now: arrivals and removals are reported before it returns.
    void Survey();

private:
    QTimer timer;
    QList<HidapiDevice *> attached; // in the order they were found
    QSet<QByteArray> reported;      // paths whose access problem has been reported
};

// The hint shown where a device is seen but cannot be used for want of access rights.
QString UdevRuleHint();
