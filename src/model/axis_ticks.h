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
    // The decimals a tick label needs to tell two neighbouring ticks apart (0 for whole steps).
    int decimals = 1;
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
