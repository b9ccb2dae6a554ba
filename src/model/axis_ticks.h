#pragma once

// Round ticks for the axes of a plot: a step of 1, 2 or 5 times a power of ten, and the labels
// that show each tick with as many decimals as the step needs and no more.

#include <QString>

#include <vector>

struct AxisTicks {
    // The axis runs from `low` to `high`: the range asked for, or that range widened to the
    // ticks around it.
    double low = 0.0;
    double high = 1.0;
    double step = 0.2;
    // The decimals a tick label needs to tell two neighbouring ticks apart (0 for whole steps),
    // and the step's power of ten.
    int decimals = 1;
    int exponent = -1;
    // The ticks from low to high, each the decimal value it stands for (0.3, not 3 × 0.1).
    std::vector<double> values;
};

// How the axis meets its ticks.
enum class TickFit {
    Within, // the axis keeps the range asked for; the ticks are those inside it
    Extend, // the axis widens to the nearest tick at or beyond each end
};

// About `wanted` round ticks (at least two) over `from`..`to` (either order). A range of zero
// span, or a span too small for the values' precision, is taken as a range around its value; a
// range that is not finite gives the ticks of 0..1.
AxisTicks NiceTicks(double from, double to, int wanted, TickFit fit);

// A tick's label: fixed with `decimals` decimals and a '.' as the point; zero never shows a
// minus sign.
QString TickLabel(double value, int decimals);

// The label of one of `ticks`: as TickLabel where that stays short, else (an axis that reaches
// 10^7, or steps below 10^-4) in the E form the editor shows numbers in, with the digits the step
// needs ("2.5E+30", "1E-07"), so that no label grows to dozens of digits whatever a cell's
// coefficients make of the curve.
QString AxisLabel(double value, const AxisTicks &ticks);

// A number as a record shows a range: up to seven significant digits, fixed from 10^-4 to below
// 10^7, else in the E form ("0.6", "2", "1.5E+30").
QString NumberLabel(double value);
