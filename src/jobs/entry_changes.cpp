/*
 * Compares what a write found in the instrument with the cells it wrote, and words each difference
 * as a line.
 */
#include "entry_changes.h"

std::optional<std::vector<CellDifference>> EntryChanges(const WriteLogEntry &entry) {
    // An entry with a kind, such as an approval, is no write.
    if (!entry.before || !entry.kind.isEmpty())
        return std::nullopt;
    return CompareCells(*entry.before, entry.cells);
}

QString ChangeLine(const CellDifference &change) {
    return DifferenceLine(change, QStringLiteral("before"), QStringLiteral("written"));
}

std::optional<QStringList> EntryChangeLines(const WriteLogEntry &entry) {
    const std::optional<std::vector<CellDifference>> changes = EntryChanges(entry);
    if (!changes)
        return std::nullopt;
    // Stays empty when the write changed nothing, which differs from nothing to compare.
    QStringList lines;
    for (const CellDifference &change : *changes)
        lines << ChangeLine(change);
    return lines;
}
