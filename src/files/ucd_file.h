#pragma once

#include "codepage.h"
#include "model/mlist.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// .ucd files: a marker line "--->" before the twelve field lines of each cell, CR LF line ends.

// Reads every cell block of the stream: each line that contains "--->" starts a cell built from
// the lines after it; every other line is skipped. A device read error is returned in `error`.
Measurand_list ReadUcd(QIODevice &device, const CodePage &page, size_t capacity,
                       QString *error = nullptr);

// The bytes of a .ucd file of the cells (zero bytes for no cells).
QByteArray UcdBytes(const Measurand_list &cells, const CodePage &page);

struct UcdLoad {
    Measurand_list cells;
    QString error; // empty on success; names the file and the reason otherwise
};

// Reads a .ucd file. A file that cannot be opened or read gives an error and no cells.
UcdLoad LoadUcdFile(const QString &path, const CodePage &page, size_t capacity);

// Writes a .ucd file through a temporary file renamed over the target, so that a failure leaves
// an existing file untouched. Returns an error naming the file and the reason, or the empty text.
QString SaveUcdFile(const QString &path, const Measurand_list &cells, const CodePage &page);

// The one-line messages of a file that cannot be read or written, naming it and the reason.
QString FileReadError(const QString &path, const QString &reason);
QString FileWriteError(const QString &path, const QString &reason);

// Writes bytes to a file the same way: all of them or nothing.
QString SaveFileAtomically(const QString &path, const QByteArray &bytes);
