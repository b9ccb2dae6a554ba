#pragma once

#include "base/codepage.h"
#include "base/result.h"
#include "files/cell_reading.h"
#include "files/file_io.h"
#include "model/mlist.h"

#include <QString>

#include <cstdio>

// Cell files of the CLI: JSON when the name ends in ".json" (any letter case), .ucd otherwise.
// "-" (or a name of the process's own standard input or output, such as /dev/stdout) stands for
// standard input or output, in the format `standardJson` chooses.
bool IsJsonName(const QString &path);
// The bytes of an input file: standard input when `path` stands for it, else a regular file.
Result<QByteArray> ReadInputFile(const QString &path);
// Fields not kept as the file writes them are noted in `notes` (see CellReading).
Result<Measurand_list> LoadCellFile(const QString &path, const CodePage &page,
                                    bool standardJson = false, FieldNotes *notes = nullptr);
// All or nothing: an error leaves no partial file and an existing file untouched. Standard
// output is `standardOutput`.
Result<void> SaveCellFile(const QString &path, const Measurand_list &cells, const CodePage &page,
                          bool standardJson = false, std::FILE *standardOutput = stdout);
