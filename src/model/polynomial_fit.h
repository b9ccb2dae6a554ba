#pragma once

// A cell's polynomial fitted to measurements: densities of reference samples and the values they
// stand for. The fit is least squares; the coefficients it gives are those the instrument will
// hold (each sent as an 8-significant-digit text and stored in single precision), chosen so that
// the largest residual with them is as small as the instrument's numbers allow, and every fitted
// value and residual is computed with exactly those coefficients, as the preview computes them.

#include "base/result.h"
#include "measurand.h"

#include <array>
#include <optional>
#include <vector>

struct FitPoint {
    double density;
    double value;
};

struct PolynomialFit {
    static constexpr int kMaxDegree = Measurand::kCoefCount - 1;
    int degree = 0;
    // The coefficients of ρ⁰…ρ⁴ as the instrument holds them; 0 above the degree.
    Measurand::Coefficients coefficients{};
    // Per point, in the order given: f(ρ) with those coefficients, and f(ρ) − value.
    std::vector<double> fitted;
    std::vector<double> residuals;
    // The exact least-squares polynomial's coefficients of ρ⁰…ρ⁴, before any rounding.
    std::array<long double, Measurand::kCoefCount> exactCoefficients{};
    // The largest |residual| with the coefficients the instrument holds, and with the exact
    // least-squares polynomial before any rounding.
    double maxResidual = 0.0;
    double exactMaxResidual = 0.0;
    // Rounding to the instrument's numbers makes the fit much worse than the exact one: over a
    // narrow density range the coefficients grow huge and single precision cannot hold the curve.
    bool roundingHurts = false;
};

// The fit of the given degree (0 to 4). Errors: a degree outside 0…4, fewer points than
// degree + 1, two points of the same density, a density or value that is not finite.
Result<PolynomialFit> FitPolynomial(const std::vector<FitPoint> &points, int degree);

// The fits of every degree the points allow (index = degree; none where there are too few
// points), and the degree whose coefficients, as the instrument holds them, fit best. A degree that
// cannot be fitted (its coefficients lie beyond the instrument's numbers) says why and leaves the
// others as they are. Fails only when no degree can be fitted.
struct FitsByDegree {
    std::array<std::optional<PolynomialFit>, Measurand::kCoefCount> fits;
    std::array<QString, Measurand::kCoefCount> problems; // where a degree failed
    int bestDegree = 0;
};
Result<FitsByDegree> FitEveryDegree(const std::vector<FitPoint> &points);

// The single-precision value the instrument holds for a coefficient `value`: the value stored in
// a cell and sent as its 8-digit text, read back by the instrument. Sending it again gives the
// same value.
float InstrumentCoefficient(long double value);
