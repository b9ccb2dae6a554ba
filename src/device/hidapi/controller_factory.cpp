/*
 * Builds the USB or the simulated controller and names it; an unusable memory file ends the call
 * early, and the simulator is destroyed on return.
 */
#include "controller_factory.h"

#include "hidapi_controller.h"

Result<std::unique_ptr<HidController>> MakeHidController(const ControllerChoice &choice,
                                                         const CodePage &page) {
    std::unique_ptr<HidController> controller;
    if (!choice.simulated) {
        controller = std::make_unique<HidapiController>();
    } else {
        // Held by its own type until the memory file is set, since HidController offers no
        // instrument().
        auto simulator = std::make_unique<SimController>(choice.simulator, page);
        if (!choice.memoryFile.isEmpty()) {
            if (const Result<void> used = simulator->instrument().UseMemoryFile(choice.memoryFile);
                !used)
                return Error{used.error()};
        }
        controller = std::move(simulator);
    }
    controller->setObjectName(QStringLiteral("HidController"));
    return controller;
}
