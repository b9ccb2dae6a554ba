#pragma once

// The write log's entry for a write that has ended, the same from the window and the CLI.

#include "files/write_log.h"
#include "transfers.h"

// The entry of `result` (a write): the time now, the instrument it went to, the cells written
// and the file they came from (`source`, empty for none), the outcome and, when the cells were
// read back, the verification with its differences, the written side named `writtenName`.
WriteLogEntry WriteRecord(const TransferResult &result, const Measurand_list &written,
                          const QString &source, const QString &writtenName);
