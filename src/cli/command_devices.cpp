// devices: the attached HID devices, the instrument marked.

#include "cli_commands.h"
#include "cli_transfer.h"

namespace {
Result<void> run(const CliContext &context) {
    context.files(); // none: a file given is bad usage
    // --sim, or the settings' simulator, as for read and write.
    const bool simulated = context.args.has(cli_option::kSim) || context.settings.simulatorEnabled;
    return context.show(ListDevices(context.settings, simulated).toUtf8());
}
} // namespace

const CliCommand &DevicesCommand() {
    static const CliCommand command{
        "devices", {}, "attached HID devices, the instrument marked", {&cli_option::kSim}, {}, run};
    return command;
}
