/*
 * Gathers the command objects into one list, built on the first call; it holds pointers, so those
 * objects must outlive every use of it.
 */
#include "cli_commands.h"

const std::vector<const CliCommand *> &CliCommands() {
    static const std::vector<const CliCommand *> commands = {
        &ConvertCommand(), &ShowCommand(),    &LinesCommand(),   &EvalCommand(),
        &DevicesCommand(), &ReadCommand(),    &WriteCommand(),   &VerifyCommand(),
        &StationCommand(), &RestoreCommand(), &ApproveCommand(), &DiffCommand(),
        &LogCommand(),     &ReportCommand(),  &FitCommand(),     &UdevRuleCommand(),
    };
    return commands;
}
