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

// Two lists are the same when they hold as many cells and each field of each cell is the same as
// the instrument holds it, taking each field's text as a write sends it:
// - a number field (coefficients, temperatures): the two texts give the same single-precision
//   value, as the instrument reads them ("1E-04" and "9.9999997E-05" are the same value), so a
//   coefficient that differs only beyond the eight digits sent is the same too;
// - a text field: the texts without the blanks and tabs at their ends, which a reply line cannot
//   carry back;
// - large and prec: the texts.
// The differences in cell order, fields in write order.
std::vector<CellDifference> CompareCells(const Measurand_list &a, const Measurand_list &b);

// What comparing a list with the instrument's cells found.
enum class Verification {
    NotAsked,  // nothing was compared
    Same,      // the instrument holds the list
    Different, // it holds something else: the differences say what
    NotRead,   // its cells could not all be read
};
struct VerifiedCells {
    Verification verification = Verification::NotAsked;
    std::vector<CellDifference> differences; // the list (a) against the instrument's cells (b)
};

// The list `expected` against the cells a read of the instrument gave. `readComplete` is false
// when the read's list ended in silence rather than at a refusal or at the cells the instrument
// holds: it may hold further cells, so the answer is NotRead, never Same.
VerifiedCells VerifyCells(const Measurand_list &expected, const Measurand_list &read,
                          bool readComplete);

// "cell K FIELD: A-TEXT | B-TEXT", or "cell K: only in NAME" with the name of the side that
// holds it.
QString DifferenceLine(const CellDifference &difference, const QString &aName,
                       const QString &bName);
