#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// Access to HID devices, as the instrument link needs it.
//
// Threads: a controller and its devices live on one thread (the window's, or the CLI's main
// thread). Arrival and removal, input reports (OnData) and every call happen on that thread; an
// implementation that reads on a thread of its own hands each report over to it, in order.

// One attached HID device. It is opened when checked out and closed when checked in.
class HidDevice : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The USB manufacturer, product and serial-number strings.
    virtual QString VendorName() const = 0;
    virtual QString ProductName() const = 0;
    virtual QString SerialNumber() const = 0;
    // Where the device is reached (a /dev/hidraw path, or "simulated").
    virtual QString Path() const = 0;
    // The output report length, report ID byte included; valid once checked out.
    virtual int OutputReportByteLength() const = 0;
    // Writes one whole output report (byte 0 the report ID); false when the write failed.
    virtual bool WriteFile(const QByteArray &report) = 0;

signals:
    // One input report's data bytes, report ID removed.
    void OnData(const QByteArray &data);
};

// Watches HID devices come and go and hands them out.
class HidController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Checks out the first attached device, not yet checked out, whose product string equals
    // `productName` exactly (letter case counting), and opens it. A device whose output report
    // length leaves no room for text is refused. Returns the device, or nullptr.
    virtual HidDevice *CheckOutByProductName(const QString &productName) = 0;
    // Closes the device and hands it back.
    virtual void CheckIn(HidDevice *device) = 0;
    // The devices attached now.
    virtual QList<HidDevice *> Devices() const = 0;

signals:
    // Every attached device, also each one already attached when the controller's first survey
    // runs (once the event loop runs).
    void DeviceArrival(HidDevice *device);
    // A device went away. The object stays valid while the signal is handled.
    void DeviceRemoval(HidDevice *device);
    // Something about a device that a user can mend, such as missing access rights.
    void AccessProblem(const QString &message);
};
