/*
 * Lists the devices with a told problem; one that never had any can leave without
 * AccessProblemGone being emitted.
 */
#include "hid_access.h"

void HidController::reportAccessProblem(HidDevice *device, const QString &message) {
    if (!withAccessProblem.contains(device))
        withAccessProblem << device;
    emit AccessProblem(message);
}

void HidController::accessProblemDeviceGone(HidDevice *device) {
    if (withAccessProblem.removeAll(device) > 0 && withAccessProblem.isEmpty())
        emit AccessProblemGone();
}
