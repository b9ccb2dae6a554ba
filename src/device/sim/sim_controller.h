#pragma once

// The simulated KESTA-9 in-process: a HID controller whose devices are simulated instruments,
// used in place of USB when the settings ask for it and by the tests of everything above the HID
// layer.

#include "device/hid_access.h"
#include "sim_endpoint.h"

class SimController;

// One simulated device: a SimEndpoint reached in-process. It takes and gives reports only while it
// is attached and checked out.
class SimDevice : public HidDevice {
    Q_OBJECT

public:
    SimDevice(SimController *controller, const SimSettings &settings, const CodePage &page);

    QString VendorName() const override { return settings.vendor; }
    QString ProductName() const override { return settings.product; }
    QString SerialNumber() const override { return settings.serial; }
    QString Path() const override { return QStringLiteral("simulated"); }
    int OutputReportByteLength() const override { return settings.outputReportLength; }
    uint8_t OutputReportId() const override {
        return static_cast<uint8_t>(settings.outputReportId);
    }
    bool WriteFile(const QByteArray &report) override;
    QString AccessError() const override;
    bool IsSimulated() const override { return true; }

    SimInstrument &instrument() { return endpoint->instrument(); }
    bool isAttached() const { return attached; }
    bool isCheckedOut() const { return checkedOut; }

private:
    friend class SimController;
    SimEndpoint *endpoint; // a child

public:
    // The endpoint's: its settings and the command lines it received.
    SimSettings &settings;
    QList<QByteArray> &received;

private:
    bool attached = false;
    bool checkedOut = false;
};

// A controller of simulated devices: one instrument to begin with, attached at the first survey
// (once the event loop runs); tests add further devices and plug them in and out.
//
// With `instruments` above 1 (or `inTurn`) it stands for a line of instruments plugged in one after
// another, as on a service desk: each has the settings given, a memory of its own and the serial
// SIM00001, SIM00002, …; the first arrives at the first survey, each leaves once a write to it
// has ended (WriteEnded) or when it is unplugged otherwise, and the next arrives after it left.
class SimController : public HidController {
    Q_OBJECT

public:
    // `inTurn`: a line of instruments even when `instruments` is 1.
    explicit SimController(const SimSettings &settings = SimSettings(),
                           CodePage page = CodePage::defaultPage(), QObject *parent = nullptr,
                           int instruments = 1, bool inTurn = false);

    // The serial of the simulated instrument `number` (from 1) of a line: SIM00001 and so on.
    static QString SerialOf(int number);

    bool CheckOut(HidDevice *device) override;
    void CheckIn(HidDevice *device) override;
    QList<HidDevice *> Devices() const override;
    // The first survey: every device added so far arrives. Later calls change nothing.
    void Survey() override;
    // The first survey has run (the devices added before it have arrived).
    bool hasSurveyed() const { return surveyed; }
    // In a line of instruments, the one written leaves (after the handlers of the write's end).
    void WriteEnded(HidDevice *device) override;
    QStringList KnownSerials() const override;

    // The first device and its memory.
    SimDevice *device() const { return devices.front(); }
    SimInstrument &instrument() { return device()->instrument(); }
    // Every device, attached or not, the first one first.
    const QList<SimDevice *> &allDevices() const { return devices; }
    // A line of instruments that arrive in turn.
    bool inTurn() const { return turns; }
    bool isCheckedOut() const { return device()->isCheckedOut(); }

    // A further device, attached now (arrival reported) or, before the first survey, then.
    SimDevice *AddDevice(const SimSettings &settings);

    // A device is unplugged (removal reported now) or plugged in again (arrival now).
    void Unplug(SimDevice *device = nullptr);
    void PlugIn(SimDevice *device = nullptr);

private:
    // In a line: the device after `gone`, which has had no turn yet, arrives.
    void nextTurn(SimDevice *gone);

    CodePage page;
    QList<SimDevice *> devices; // owned as children; the first is the instrument of the settings
    bool surveyed = false;
    bool turns = false;
    int turnsGiven = 0; // in a line: how many devices have arrived
};
