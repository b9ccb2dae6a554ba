#pragma once

// Cells the tests write, read and compare: shared by the core, transfer and window tests.

#include "model/mlist.h"

#include <QString>

// The cell the tests write and read most: Brix, "Sugar content", 15..37.5, large, %, 1 decimal.
inline Measurand SugarCell() {
    Measurand cell;
    cell.setCoef(0, -2.5f);
    cell.setCoef(1, 1.25f);
    cell.setCoef(2, 0.3f);
    cell.setMenuCap(QStringLiteral("Brix"));
    cell.setCaption(QStringLiteral("Sugar content"));
    cell.setMinT(15.0f);
    cell.setMaxT(37.5f);
    cell.setLarge(1);
    cell.setUnit(QStringLiteral("%"));
    cell.setPrec(1);
    return cell;
}

// `count` sugar cells numbered `first`, `first` + 1, ...: each cell's number is in its menu
// caption ("Menu caption3", 13 characters), in its caption ("Display caption nr.3", 20) and in
// its ρ³ coefficient, so no two cells are alike, and lists numbered apart differ cell by cell.
// Numbers below 10 keep the captions at their full length.
inline Measurand_list distinctCells(int count, int first = 0) {
    Measurand_list cells;
    for (int number = first; number < first + count; ++number) {
        Measurand cell = SugarCell();
        cell.setCoef(3, static_cast<float>(number) + 0.125f);
        cell.setMenuCap(QStringLiteral("Menu caption%1").arg(number));
        cell.setCaption(QStringLiteral("Display caption nr.%1").arg(number));
        cells.append(cell);
    }
    return cells;
}

// What the simulated instrument holds before a write in the CLI's tests: `count` sugar cells
// captioned "held 1", "held 2", ...
inline Measurand_list heldCells(int count = 3) {
    Measurand_list cells;
    for (int i = 0; i < count; ++i) {
        Measurand cell = SugarCell();
        cell.setCaption(QStringLiteral("held %1").arg(i + 1));
        cells.append(cell);
    }
    return cells;
}

// What the CLI's tests write over heldCells(): a sugar cell, and one that shows g/l.
inline Measurand_list writtenCells() {
    Measurand_list cells;
    cells.append(SugarCell());
    Measurand other = SugarCell();
    other.setUnit(QStringLiteral("g/l"));
    cells.append(other);
    return cells;
}
