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
class SimController : public HidController {
    Q_OBJECT

public:
    explicit SimController(const SimSettings &settings = SimSettings(),
                           CodePage page = CodePage::defaultPage(), QObject *parent = nullptr);

    bool CheckOut(HidDevice *device) override;
    void CheckIn(HidDevice *device) override;
    QList<HidDevice *> Devices() const override;
    // The first survey: every device added so far arrives. Later calls change nothing.
    void Survey() override;

    // The first device and its memory.
    SimDevice *device() const { return devices.front(); }
    SimInstrument &instrument() { return device()->instrument(); }
    bool isCheckedOut() const { return device()->isCheckedOut(); }

    // A further device, attached now (arrival reported) or, before the first survey, then.
    SimDevice *AddDevice(const SimSettings &settings);

    // A device is unplugged (removal reported now) or plugged in again (arrival now).
    void Unplug(SimDevice *device = nullptr);
    void PlugIn(SimDevice *device = nullptr);

private:
    CodePage page;
    QList<SimDevice *> devices; // owned as children; the first is the instrument of the settings
    bool surveyed = false;
};
