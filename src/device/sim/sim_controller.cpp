/*
 * Plays a HID controller inside the process: a SimDevice passes reports between its SimEndpoint
 * and the user that checked it out, while SimController keeps track of what is attached and
 * checked out. PlugIn and Unplug make the attachment changes and emit the matching signals. In a
 * line of instruments Survey plugs in just the first, and each Unplug may queue the next through
 * nextTurn.
 */
#include "sim_controller.h"

#include "device/report_framing.h"

#include <QTimer>

// settings and received are references into the endpoint, so endpoint must stay declared before
// them: members are initialised in the order of declaration.
SimDevice::SimDevice(SimController *controller, const SimSettings &settings, const CodePage &page)
    : HidDevice(controller), endpoint(new SimEndpoint(settings, page, this)),
      settings(endpoint->settings), received(endpoint->received) {
    connect(endpoint, &SimEndpoint::inputReport, this, [this](const QByteArray &data) {
        if (checkedOut)
            emit OnData(data); // nothing reaches a device that was unplugged meanwhile
    });
    connect(endpoint, &SimEndpoint::removed, controller,
            [controller, this] { controller->Unplug(this); });
}

QString SimDevice::AccessError() const {
    return settings.accessDenied ? QStringLiteral("Permission denied") : QString();
}

bool SimDevice::WriteFile(const QByteArray &report) {
    return checkedOut && endpoint->receive(report);
}

SimController::SimController(const SimSettings &settings, CodePage page, QObject *parent,
                             int instruments, bool inTurn)
    : HidController(parent), page(std::move(page)), turns(inTurn || instruments > 1) {
    if (!turns) {
        devices << new SimDevice(this, settings, this->page);
    } else {
        for (int number = 1; number <= instruments; ++number) {
            SimSettings own = settings;
            own.serial = SerialOf(number);
            devices << new SimDevice(this, own, this->page);
        }
    }
    // The first survey runs once the event loop does.
    QTimer::singleShot(0, this, &SimController::Survey);
}

QString SimController::SerialOf(int number) {
    // Pads to five digits, so 42 gives SIM00042; a longer number is not cut.
    return QStringLiteral("SIM%1").arg(number, 5, 10, QLatin1Char('0'));
}

void SimController::Survey() {
    if (surveyed)
        return;
    // Set before the first arrival is emitted, so a device added by an arrival handler is plugged
    // in at once.
    surveyed = true;
    if (turns) {
        turnsGiven = 1;
        PlugIn(devices.front());
        return;
    }
    // Walks a copy, because an arrival handler may call AddDevice and change the list.
    for (SimDevice *device : QList<SimDevice *>(devices))
        PlugIn(device);
}

void SimController::WriteEnded(HidDevice *device) {
    if (!turns)
        return;
    for (SimDevice *own : devices) {
        if (own == device)
            QTimer::singleShot(0, this, [this, own] { Unplug(own); });
    }
}

QStringList SimController::KnownSerials() const {
    QStringList serials;
    for (const SimDevice *device : devices)
        serials << device->SerialNumber();
    return serials;
}

// With three devices turnsGiven is 1 after the survey. When device 0 leaves, its index equals 1 -
// 1, so device 1 is queued and turnsGiven becomes 2. If device 0 comes back and leaves again, 0 no
// longer equals 2 - 1 and nothing follows.
void SimController::nextTurn(SimDevice *gone) {
    // Only the device whose turn it is hands it on, and only once.
    if (!turns || turnsGiven >= devices.size() || devices.indexOf(gone) != turnsGiven - 1)
        return;
    SimDevice *next = devices.at(turnsGiven++);
    QTimer::singleShot(0, this, [this, next] { PlugIn(next); });
}

SimDevice *SimController::AddDevice(const SimSettings &settings) {
    auto *added = new SimDevice(this, settings, page);
    devices << added;
    if (surveyed)
        PlugIn(added);
    return added;
}

bool SimController::CheckOut(HidDevice *device) {
    for (SimDevice *own : devices) {
        if (own != device)
            continue;
        if (!own->attached || own->checkedOut)
            return false;
        // Tested after attachment and use, so an access problem is reported just for a device that
        // is attached and free.
        if (own->settings.accessDenied) {
            reportAccessProblem(
                own, QStringLiteral("cannot open %1 %2 (%3)")
                         .arg(own->ProductName(), own->SerialNumber(), own->AccessError()));
            return false;
        }
        if (own->OutputReportByteLength() < kMinOutputReportLength)
            return false;
        own->checkedOut = true;
        return true;
    }
    return false;
}

void SimController::CheckIn(HidDevice *device) {
    for (SimDevice *own : devices) {
        if (own == device)
            own->checkedOut = false;
    }
}

QList<HidDevice *> SimController::Devices() const {
    QList<HidDevice *> attached;
    for (SimDevice *device : devices) {
        if (device->attached)
            attached << device;
    }
    return attached;
}

void SimController::Unplug(SimDevice *device) {
    device = device ? device : this->device();
    if (!device->attached)
        return;
    // Cleared before the signal, so handlers no longer find the device in Devices() and cannot
    // check it out again. checkedOut is cleared afterwards whether or not a handler checked the
    // device in.
    device->attached = false;
    emit DeviceRemoval(device);
    device->checkedOut = false;
    accessProblemDeviceGone(device);
    nextTurn(device);
}

void SimController::PlugIn(SimDevice *device) {
    device = device ? device : this->device();
    if (device->attached)
        return;
    // Set before the signal because a handler may check the device out at once, and CheckOut
    // refuses one that is not attached.
    device->attached = true;
    emit DeviceArrival(device);
}
