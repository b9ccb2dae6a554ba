#pragma once

// The write log as a table for spreadsheets and laboratory information systems: CSV as RFC 4180
// has it (CRLF line ends, fields with a comma, a quote or a line end quoted, quotes doubled),
// UTF-8 without a byte order mark. A field that begins with '=', '+', '-' or '@' gets a leading
// "'", so that a spreadsheet never runs a serial or a file name as a formula.

#include "write_log.h"

#include <QByteArray>
#include <QByteArrayView>

// The header row: time, serial, vendor, product, source, outcome, verification, cells (their
// count), user, host, run, version, hash (the entry line's own SHA-256).
QByteArray WriteLogCsvHeader();

// The row of `entry`, read from `line`; empty fields where an older line has no such field.
QByteArray WriteLogCsvRow(const WriteLogEntry &entry, QByteArrayView line);

// One field as a row holds it.
QString CsvField(const QString &text);
