#include "curve.h"

#include <algorithm>
#include <cmath>

std::vector<CurvePoint> SampleCurve(const Measurand &cell, double from, double to, int count) {
    count = std::max(count, 2);
    std::vector<CurvePoint> points;
    points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The last density is `to` itself, not a sum of rounded steps.
        const double density = i == count - 1 ? to : from + (to - from) * i / (count - 1);
        const double value = cell.valueAt(density);
        points.push_back(
            {density, std::isfinite(value) ? std::optional<double>(value) : std::nullopt});
    }
    return points;
}
