#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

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
    // The report ID that byte 0 of an output report carries: 0 unless the device numbers them.
    virtual uint8_t OutputReportId() const { return 0; }
    // Writes one whole output report (byte 0 the report ID); false when the write failed.
    virtual bool WriteFile(const QByteArray &report) = 0;
    // Why this program may not open the device (no read and write access to its node), or empty.
    virtual QString AccessError() const { return QString(); }
    // The device is the simulated instrument, not one attached to the machine: the records of
    // what was written into it say so.
    virtual bool IsSimulated() const { return false; }

signals:
    // One input report's data bytes, report ID removed.
    void OnData(const QByteArray &data);
};

// Watches HID devices come and go and hands them out.
class HidController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Reserves an attached device of this controller that is not yet checked out, and opens it.
    // False when it cannot be had: gone, already in use, not to be opened (an AccessProblem says
    // why when a user can mend it), or an output report length that leaves no room for text.
    virtual bool CheckOut(HidDevice *device) = 0;
    // Closes the device and hands it back.
    virtual void CheckIn(HidDevice *device) = 0;
    // The devices attached now.
    virtual QList<HidDevice *> Devices() const = 0;
    // Looks at the attached devices now, on this thread: arrivals and removals are reported before
    // it returns. The controller surveys on its own once the event loop runs; this is for a
    // one-off look without an event loop.
    virtual void Survey() = 0;
    // The program has ended a write to `device` (its read-back included), whatever its outcome.
    // A real device takes no notice; simulated instruments that stand for a line of instruments
    // plugged in one after another leave then, for the next to arrive.
    virtual void WriteEnded(HidDevice *device) { Q_UNUSED(device); }
    // The serial numbers of every device that will ever attach, attached or not, when they are a
    // known few (simulated instruments); empty when further ones may always come (USB).
    virtual QStringList KnownSerials() const { return {}; }

signals:
    // Every attached device, also each one already attached when the controller's first survey
    // runs (once the event loop runs).
    void DeviceArrival(HidDevice *device);
    // A device went away. The object stays valid while the signal is handled.
    void DeviceRemoval(HidDevice *device);
    // Something about a device that could be the instrument and that a user can mend, such as
    // missing access rights.
    void AccessProblem(const QString &message);
    // Every device an AccessProblem was told of has gone (after its DeviceRemoval).
    void AccessProblemGone();

protected:
    // Tells AccessProblem of `device`, and keeps it in mind until it goes.
    void reportAccessProblem(HidDevice *device, const QString &message);
    // `device` has gone (its DeviceRemoval emitted): when it was the last one with a problem
    // told, AccessProblemGone.
    void accessProblemDeviceGone(HidDevice *device);

private:
    QList<const HidDevice *> withAccessProblem;
};
