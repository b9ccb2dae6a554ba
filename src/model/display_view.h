#pragma once

// What the instrument's display shows for a cell at a test density: its caption, value, unit and
// menu caption as texts.

#include "model/measurand.h"

#include <QString>
#include <QStringView>

#include <optional>

// What the display preview shows for a cell at a test density typed as text.
struct DisplayTexts {
    QString caption;
    QString menuCap;
    QString unit;        // every "^3" shown as "³"
    QString densityText; // the density edit's text after the refresh
    QString value;       // the polynomial's value; "overflow" when it is not finite
    bool large = false;
    // The density text read as a number (a decimal comma as the point); else the fallback was
    // used.
    bool densityRead = false;
    double density = 0.0; // the density the value was computed at
};

// The density used when the density text does not read as a number.
inline constexpr double kDefaultDensity = 0.8667;

// The density a text gives the preview, the plot and eval alike: a typed number (1,1 is 1.1);
// nothing for a text that is no number, which the window marks (keeping the density taken last)
// and eval refuses.
std::optional<double> DensityOf(QStringView text);

// The density text is read as a typed number (1,1 is 1.1); a text that is no number gives
// `fallback`.
DisplayTexts ComputeDisplayView(const Measurand &cell, const QString &densityText,
                                double fallback = kDefaultDensity);

// The power `power` (0 to 4) of the density as the window names it: "ρ⁰" … "ρ⁴".
QString RhoPower(int power);

// The unit with every "^3", from the left, replaced by "³".
QString DisplayUnit(const QString &unit);
