#pragma once

// The points of a cell's polynomial over a range of densities, as the plot draws them.

#include "measurand.h"

#include <optional>
#include <vector>

struct CurvePoint {
    double density;
    // The cell's value there; nothing where it is not finite (the curve is broken there, never
    // drawn as a spike).
    std::optional<double> value;
};

// `count` densities spread evenly from `from` to `to`, both included (at least two), and the
// cell's value at each.
std::vector<CurvePoint> SampleCurve(const Measurand &cell, double from, double to, int count);
