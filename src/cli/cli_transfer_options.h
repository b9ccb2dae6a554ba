#pragma once

// The transfer options of the command line (TransferOptions) turned into a request: how many
// cells, which instrument, the simulated one with its latency, split replies and faults.

#include "cli_args.h"
#include "cli_command.h"
#include "cli_transfer.h"

#include <cstdint>

// The --max option, else `fallback`: a whole number from 0 to 255.
uint32_t MaxCellsOption(const CliArgs &args, uint32_t fallback);

// A read of the instrument as the context's transfer options and settings ask for it; bad
// usage is thrown as UsageError.
TransferRequest TransferRequestFor(const CliContext &context);

// What a write of `in`'s cells records besides them: the file (none for standard input), its
// name in the differences, and --reason. Bad usage (UsageError) when the reason is not one line
// of text, or is missing where the settings require one.
WriteRequest WriteRequestFor(const CliContext &context, const QString &in);

// How a write of the cells of `writtenName` ended, as the command's outcome: an error saying why
// when it is not done or its read-back is not whole; the difference list on standard output and
// an error when the instrument holds other cells.
Result<void> WriteEnded(const CliContext &context, const Result<TransferDone> &done,
                        const QString &writtenName);

// --reason: one line of text (empty when not given). Bad usage when it is not one line, or is
// missing where the settings require one.
QString ReasonOption(const CliContext &context);

// Whether the laboratory's rules let the user who runs the program write `cells` with the log
// `log` (see ApprovalAllows); fails with the words of the refusal.
Result<void> ChangeAllowed(const CliContext &context, const QString &log,
                           const Measurand_list &cells);
