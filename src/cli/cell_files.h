#pragma once

#include "files/codepage.h"
#include "model/mlist.h"

#include <QString>

// Cell files of the CLI: JSON when the name ends in ".json" (any letter case), .ucd otherwise.
// "-" (or a name of the process's own standard input or output, such as /dev/stdout) stands for
// standard input or output, in the format `standardJson` chooses.
struct CellFileLoad {
    Measurand_list cells;
    QString error; // names the file and the reason; empty on success
};

bool IsJsonName(const QString &path);
CellFileLoad LoadCellFile(const QString &path, const CodePage &page, bool standardJson = false);
// All or nothing: an error leaves no partial file and an existing file untouched.
QString SaveCellFile(const QString &path, const Measurand_list &cells, const CodePage &page,
                     bool standardJson = false);
