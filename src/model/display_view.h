#pragma once

// What the instrument's display shows for a cell at a test density: its caption, value, unit and
// menu caption as texts.

#include "model/measurand.h"

#include <QString>

// What the display preview shows for a cell at a test density typed as text.
struct DisplayTexts {
    QString caption;
    QString menuCap;
    QString unit;        // every "^3" shown as "³"
    QString densityText; // the density edit's text after the refresh
    QString value;       // the polynomial's value; "overflow" when it is not finite
    bool large = false;
};

// The density used when the density text does not read as a number.
inline constexpr double kDefaultDensity = 0.8667;

DisplayTexts ComputeDisplayView(const Measurand &cell, const QString &densityText);

// The unit with every "^3", from the left, replaced by "³".
QString DisplayUnit(const QString &unit);
