#pragma once

// Whether two lists of cells are the same to the instrument, and where they differ: the rule of
// verify after write, of comparing with the instrument and of diff.

#include "model/mlist.h"

#include <QString>

#include <vector>

// One difference between two lists: a field of a cell whose texts differ, or a cell that only
// one list holds.
struct CellDifference {
    enum class Kind { Field, OnlyInA, OnlyInB };
    Kind kind = Kind::Field;
    uint32_t cell = 0; // from 1
    QString field;     // coef0 ... coef4, menuCap, caption, minT, maxT, large, unit, prec
    QString a;         // the field's texts as a write sends them
    QString b;
};

// Two lists are the same when they hold as many cells and each field of each cell has the same
// text as a write sends it (so a coefficient that differs only beyond the eight digits the
// instrument receives is the same). The differences in cell order, fields in write order.
std::vector<CellDifference> CompareCells(const Measurand_list &a, const Measurand_list &b);

// "cell K FIELD: A-TEXT | B-TEXT", or "cell K: only in NAME" with the name of the side that
// holds it.
QString DifferenceLine(const CellDifference &difference, const QString &aName,
                       const QString &bName);
