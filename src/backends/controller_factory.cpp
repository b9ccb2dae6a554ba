/*
 * Turns the settings into a choice and the choice into a ready controller, handed to the caller as
 * its owner. The choice made from settings leaves `simulator` and `accessHint` at their defaults,
 * so a caller sets them between the two calls.
 */
#include "controller_factory.h"

#include "device/hidapi/hidapi_controller.h"
#include "files/settings.h"

#include <QDir>

ControllerChoice ControllerChoiceOf(const Settings &settings, const QString &settingsDir) {
    ControllerChoice choice;
    choice.simulated = settings.simulatorEnabled;
    // An empty name stays empty, since filePath would turn it into the folder's own path; an
    // absolute name is kept as it is.
    if (!settings.simulatorFile.isEmpty())
        choice.memoryFile = QDir(settingsDir).filePath(settings.simulatorFile);
    choice.instruments = settings.simulatorCount;
    choice.inTurn = settings.simulatorCount > 1;
    return choice;
}

Result<std::unique_ptr<HidController>> MakeHidController(const ControllerChoice &choice,
                                                         const CodePage &page) {
    std::unique_ptr<HidController> controller;
    if (!choice.simulated) {
        auto usb = std::make_unique<HidapiController>();
        usb->setAccessHint(choice.accessHint);
        controller = std::move(usb);
    } else {
        auto simulator = std::make_unique<SimController>(choice.simulator, page, nullptr,
                                                         choice.instruments, choice.inTurn);
        // One instrument keeps its memory in the file; a line of them each start from its cells.
        for (SimDevice *device : simulator->allDevices()) {
            if (choice.memoryFile.isEmpty())
                break;
            // With a count of 3 each device loads the file; with 1 the single device uses it.
            const Result<void> used = simulator->inTurn()
                                          ? device->instrument().LoadMemoryFile(choice.memoryFile)
                                          : device->instrument().UseMemoryFile(choice.memoryFile);
            // The first failure ends the loop, and the simulator is destroyed with its devices.
            if (!used)
                return Error{used.error()};
        }
        controller = std::move(simulator);
    }
    controller->setObjectName(QStringLiteral("HidController"));
    return controller;
}
