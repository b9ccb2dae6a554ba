/*
 * Declares one accessor per command, each returning a reference to a constant CliCommand whose
 * address the list can keep; a new command needs its declaration here and its entry in
 * CliCommands().
 */
#pragma once

// The commands of kesta9-uc-cli, one file each (command_NAME.cpp); CliCommands() lists them.

#include "cli_command.h"

const CliCommand &ConvertCommand();
const CliCommand &ShowCommand();
const CliCommand &LinesCommand();
const CliCommand &EvalCommand();
const CliCommand &DevicesCommand();
const CliCommand &ReadCommand();
const CliCommand &WriteCommand();
const CliCommand &VerifyCommand();
const CliCommand &StationCommand();
const CliCommand &RestoreCommand();
const CliCommand &ApproveCommand();
const CliCommand &DiffCommand();
const CliCommand &LogCommand();
const CliCommand &ReportCommand();
const CliCommand &FitCommand();
const CliCommand &UdevRuleCommand();
