#pragma once

// The window's HID controller: the one the settings choose (USB through hidapi, or the simulated
// instrument), with the simulated instrument standing in for USB while the operator asks for it
// (Instrument > Simulated instrument), and USB again once that is unchecked. Only the controller
// in use is heard: a switch tells the devices of the one left as removed, and those of the one
// taken as arrived, so the transfers above see instruments come and go as with a cable.

#include "device/hid_access.h"

#include <functional>
#include <memory>

// Threads: the owner's thread, like the controllers it holds. Switch only while no job runs: a
// device checked out by the transfers is released by the removal the switch tells of.
class StandInController : public HidController {
    Q_OBJECT

public:
    // Makes the simulated instrument (true) or the USB controller (false) the first time each is
    // taken; a controller once made is kept, so the simulated instrument keeps its memory.
    using Make = std::function<std::unique_ptr<HidController>(bool simulated)>;

    // `first` is in use at once; it is the simulated instrument when `simulated`.
    StandInController(std::unique_ptr<HidController> first, bool simulated, Make make);
    ~StandInController() override;

    // Takes the simulated instrument (true) or USB (false); nothing happens when it is in use.
    void UseSimulator(bool simulated);
    bool usesSimulator() const { return simulatedInUse; }
    HidController &inUse() const { return *active; }

    bool CheckOut(HidDevice *device) override { return active->CheckOut(device); }
    void CheckIn(HidDevice *device) override { active->CheckIn(device); }
    QList<HidDevice *> Devices() const override { return active->Devices(); }
    void Survey() override { active->Survey(); }
    void WriteEnded(HidDevice *device) override { active->WriteEnded(device); }
    QStringList KnownSerials() const override { return active->KnownSerials(); }

private:
    void listen(HidController *controller);

    Make make;
    std::unique_ptr<HidController> usb;
    std::unique_ptr<HidController> simulator;
    HidController *active = nullptr;
    bool simulatedInUse = false;
};
