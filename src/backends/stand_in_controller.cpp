#include "stand_in_controller.h"

#include <utility>

StandInController::StandInController(std::unique_ptr<HidController> first, bool simulated,
                                     Make make)
    : make(std::move(make)), simulatedInUse(simulated) {
    (simulated ? simulator : usb) = std::move(first);
    active = simulated ? simulator.get() : usb.get();
    listen(active);
}

StandInController::~StandInController() {
    // The controllers go first: what they tell as they go reaches no one.
    for (HidController *controller : {usb.get(), simulator.get()}) {
        if (controller)
            controller->disconnect(this);
    }
}

void StandInController::UseSimulator(bool simulated) {
    if (simulated == simulatedInUse)
        return;
    // The devices of the controller left go, as if unplugged: the transfers release the one in
    // use (checked in while that controller is still the one in use).
    for (HidDevice *device : active->Devices())
        emit DeviceRemoval(device);
    active->disconnect(this);
    emit AccessProblemGone();
    std::unique_ptr<HidController> &taken = simulated ? simulator : usb;
    if (!taken)
        taken = make(simulated);
    active = taken.get();
    simulatedInUse = simulated;
    listen(active);
    // Those of the one taken come; a controller made just now tells of its own once it surveys.
    for (HidDevice *device : active->Devices())
        emit DeviceArrival(device);
    active->Survey();
}

void StandInController::listen(HidController *controller) {
    connect(controller, &HidController::DeviceArrival, this, &HidController::DeviceArrival);
    connect(controller, &HidController::DeviceRemoval, this, &HidController::DeviceRemoval);
    connect(controller, &HidController::AccessProblem, this, &HidController::AccessProblem);
    connect(controller, &HidController::AccessProblemGone, this, &HidController::AccessProblemGone);
}
