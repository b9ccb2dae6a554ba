#pragma once

#include "base/codepage.h"
#include "cell_reading.h"
#include "file_io.h"
#include "model/mlist.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// .ucd files: a marker line "--->" before the twelve field lines of each cell, CR LF line ends.

// Reads every cell block of the stream called `name`: each line that contains "--->" starts a cell
// built from the lines after it; every other line is skipped. A field whose text gives its
// default (no number) or is brought within its limits, and one the stream ends before, is noted
// in `notes`. Fails, naming it, when the device reports an error, and when the stream holds bytes
// but no cell block: that is no cell file (an empty one is the empty list).
Result<Measurand_list> ReadUcd(QIODevice &device, const QString &name, const CodePage &page,
                               size_t capacity, FieldNotes *notes = nullptr);
// The same for bytes already read.
Result<Measurand_list> UcdFromBytes(const QByteArray &bytes, const QString &name,
                                    const CodePage &page, size_t capacity,
                                    FieldNotes *notes = nullptr);
// A .ucd file (a regular file: see ReadRegularFile).
Result<Measurand_list> LoadUcdFile(const QString &path, const CodePage &page, size_t capacity,
                                   FieldNotes *notes = nullptr);

// The bytes of a .ucd file of the cells (zero bytes for no cells).
QByteArray UcdBytes(const Measurand_list &cells, const CodePage &page);

// Writes a .ucd file whole or not at all (see SaveFileAtomically).
Result<void> SaveUcdFile(const QString &path, const Measurand_list &cells, const CodePage &page);
