#pragma once

// The usage text of kesta9-uc-cli (--help, and after bad usage), made from the command table:
// each command with its files and options, then every option once with its help.

#include "cli_command.h"

#include <QString>

QString UsageText();
