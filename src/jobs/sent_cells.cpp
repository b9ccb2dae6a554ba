/*
 * Runs the three texts of each cell through the code page and back, so that what the page cannot
 * carry shows as a difference from the typed list.
 */
#include "sent_cells.h"

Measurand_list CellsAsSent(const Measurand_list &cells, const CodePage &page) {
    auto carried = [&page](const QString &text) { return page.toUnicode(page.fromUnicode(text)); };
    Measurand_list sent(cells.count());
    for (const Measurand &cell : cells) {
        Measurand copy = cell;
        copy.setMenuCap(carried(cell.getMenuCap()));
        copy.setCaption(carried(cell.getCaption()));
        copy.setUnit(carried(cell.getUnit()));
        sent.append(copy);
    }
    return sent;
}

std::vector<CellDifference> TextsChangedOnTheWay(const Measurand_list &cells,
                                                 const CodePage &page) {
    // The typed list goes in first and the converted one second, because TextChangedLine words `a`
    // as the text typed and `b` as the text stored.
    return CompareCells(cells, CellsAsSent(cells, page));
}

QString TextChangedLine(const CellDifference &change, const CodePage &page) {
    return QStringLiteral("cell %1 %2: '%3' will be stored as '%4' (%5)")
        .arg(QString::number(change.cell), change.field, change.a, change.b, page.name());
}
