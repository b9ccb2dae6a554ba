#pragma once

#include "codepage.h"
#include "file_io.h"
#include "model/mlist.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// .ucd files: a marker line "--->" before the twelve field lines of each cell, CR LF line ends.

// Reads every cell block of the stream: each line that contains "--->" starts a cell built from
// the lines after it; every other line is skipped. `error` tells of a device read error, and of a
// stream that holds bytes but no cell block: that is not a cell file (an empty one is the empty
// list).
Measurand_list ReadUcd(QIODevice &device, const CodePage &page, size_t capacity,
                       QString *error = nullptr);

// The bytes of a .ucd file of the cells (zero bytes for no cells).
QByteArray UcdBytes(const Measurand_list &cells, const CodePage &page);

struct UcdLoad {
    Measurand_list cells;
    QString error; // empty on success; names the file and the reason otherwise
};

// Reads a .ucd file (a regular file: see ReadRegularFile). A file that cannot be read, or that is
// not a cell file, gives an error and no cells.
UcdLoad LoadUcdFile(const QString &path, const CodePage &page, size_t capacity);
// The same for bytes already read; `name` names them in an error.
UcdLoad UcdFromBytes(const QByteArray &bytes, const QString &name, const CodePage &page,
                     size_t capacity);

// Writes a .ucd file through a temporary file renamed over the target, so that a failure leaves
// an existing file untouched. Returns an error naming the file and the reason, or the empty text.
QString SaveUcdFile(const QString &path, const Measurand_list &cells, const CodePage &page);
