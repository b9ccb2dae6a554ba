#pragma once

// The texts of a cell's fields as the instrument takes and gives them, both ways: fields 1 to 7 as
// a write sends them, and the cell that the six texts a read returns describe.

#include "model/measurand.h"

#include <QString>

#include <array>

// The texts of fields 1 to 7 of a cell, index 0 holding field 1, built from the stored values:
// the coefficients in the coefficient form each followed by a space, "minT maxT" in the
// temperature form, the three captions as stored, "large 1 prec", and the empty field 7.
std::array<QString, 7> CellFieldTexts(const Measurand &cell);

// The cell that the reply texts of fields 1 to 6 describe, index 0 holding field 1. Every value
// goes through its setter; a word that does not read as a number gives 0, a missing one too.
Measurand CellFromFieldTexts(const std::array<QString, 6> &texts);

// The values of a cell one by one, each by its name (coef0 ... coef4 for the coefficients of
// rho^0 ... rho^4, menuCap, caption, minT, maxT, large, unit, prec) with its text as a write
// sends it and what kind of value the text stands for: the parts that make up CellFieldTexts.
struct NamedFieldText {
    enum class Kind { Number, Text, Integer };
    const char *name;
    QString text;
    Kind kind;
};
using NamedFieldTexts = std::array<NamedFieldText, 12>;
NamedFieldTexts CellNamedTexts(const Measurand &cell);
