#include "entry_changes.h"

std::optional<std::vector<CellDifference>> EntryChanges(const WriteLogEntry &entry) {
    if (!entry.before || !entry.kind.isEmpty())
        return std::nullopt;
    return CompareCells(*entry.before, entry.cells);
}

QString ChangeLine(const CellDifference &change) {
    return DifferenceLine(change, QStringLiteral("before"), QStringLiteral("written"));
}
