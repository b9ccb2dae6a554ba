#pragma once

// What a write changed in the instrument: what it held before against the cells written, field
// by field, with the cells it added and those it cleared. History, `log --changes` and the
// records on paper all take it from here.

#include "files/write_log.h"
#include "protocol/cell_compare.h"

#include <QStringList>

#include <optional>
#include <vector>

// The differences from what the instrument held (a) to the cells written (b), in cell order;
// nothing for an entry that holds no `before` (it could not be read, or the line is older than
// that field) and for a line that is no write.
std::optional<std::vector<CellDifference>> EntryChanges(const WriteLogEntry &entry);

// "cell K FIELD: BEFORE | WRITTEN", "cell K: only in before" (cleared), "cell K: only in written"
// (added).
QString ChangeLine(const CellDifference &change);

// Each of EntryChanges as ChangeLine words it, in cell order: what the records on paper list;
// nothing where EntryChanges gives nothing.
std::optional<QStringList> EntryChangeLines(const WriteLogEntry &entry);
