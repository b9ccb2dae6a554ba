#pragma once

// The write log as a table for spreadsheets and laboratory information systems: CSV as RFC 4180
// has it (CRLF line ends, fields with a comma, a quote or a line end quoted, quotes doubled),
// UTF-8 without a byte order mark. A field that begins with '=', '+', '-', '@', a tab or a
// carriage return gets a leading "'", so that a spreadsheet never runs a serial or a file name as
// a formula.

#include "write_log.h"

#include <QByteArray>
#include <QByteArrayView>

// The header row: time, serial, vendor, product, source, outcome, verification (how the cells
// were read back), cells (their count), user, host, run, version, hash (the entry line's own
// SHA-256); then, appended so that earlier readers keep their columns, failure (what cut the
// write short, in the CLI's words) and simulated ("true" for the simulated instrument).
QByteArray WriteLogCsvHeader();

// How the rows hold control characters: as they are (a file or a pipe, quoted as RFC 4180 has
// it), or escaped as `\x1B` (a terminal, which would act on them).
enum class CsvControls { AsTheyAre, Escaped };

// The row of `entry`, read from `line`; empty fields where an older line has no such field.
QByteArray WriteLogCsvRow(const WriteLogEntry &entry, QByteArrayView line,
                          CsvControls controls = CsvControls::AsTheyAre);

// One field as a row holds it.
QString CsvField(const QString &text);
