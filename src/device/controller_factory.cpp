/*
 * Builds the controller the choice asks for. Trouble with the memory file does not stop it: the
 * text lands in memoryError beside a controller, so a caller has to look at both.
 */
#include "controller_factory.h"

#include "hidapi_controller.h"

MadeController MakeHidController(const ControllerChoice &choice, const CodePage &page) {
    MadeController made;
    if (!choice.simulated) {
        made.controller = std::make_unique<HidapiController>();
    } else {
        auto simulator = std::make_unique<SimController>(choice.simulator, page);
        if (!choice.memoryFile.isEmpty())
            made.memoryError = simulator->instrument().UseMemoryFile(choice.memoryFile);
        made.controller = std::move(simulator);
    }
    made.controller->setObjectName(QStringLiteral("HidController"));
    return made;
}
