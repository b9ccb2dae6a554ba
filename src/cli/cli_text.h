#pragma once

// How the CLI shows cells and differences: a table of cells, the difference list. Every text
// read from outside (a file, the log, the instrument) is shown with its control characters
// escaped, never raw on a terminal.

#include "model/mlist.h"
#include "protocol/cell_compare.h"

#include <QByteArray>
#include <QString>

#include <vector>

// `text` filled with blanks to `width` characters.
QString Padded(const QString &text, int width);
// A text from a file or the instrument between quotes, its control characters escaped.
QString Quoted(const QString &text);
// The cells as a table, one row each, their count last.
QString CellTable(const Measurand_list &cells);
// The difference list, one line each: `aName` the file's side, `bName` the other.
QByteArray DifferenceLines(const std::vector<CellDifference> &differences, const QString &aName,
                           const QString &bName);
