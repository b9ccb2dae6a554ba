#include "polynomial_fit.h"

#include "base/number_text.h"
#include "measurand.h"
#include "message_texts.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
using Real = long double;
constexpr int kTerms = Measurand::kCoefCount;

// The densities mapped onto [-1, 1]: t = (ρ − centre) / halfWidth. On t the powers are far from
// alike, so the least-squares problem is well conditioned however narrow the density range.
struct Scaling {
    Real centre = 0;
    Real halfWidth = 1;
    Real operator()(double density) const {
        return (static_cast<Real>(density) - centre) / halfWidth;
    }
};

Scaling scalingOf(const std::vector<FitPoint> &points) {
    const auto [low, high] =
        std::minmax_element(points.begin(), points.end(), [](const FitPoint &a, const FitPoint &b) {
            return a.density < b.density;
        });
    Scaling scaling;
    scaling.centre = (static_cast<Real>(low->density) + static_cast<Real>(high->density)) / 2;
    const Real half = (static_cast<Real>(high->density) - static_cast<Real>(low->density)) / 2;
    if (half > 0)
        scaling.halfWidth = half;
    return scaling;
}

// The least-squares coefficients of t⁰…t^degree for the values `y`, by Householder QR of the
// matrix of powers of t, in extended precision.
std::vector<Real> leastSquares(const std::vector<Real> &t, std::vector<Real> y, int degree) {
    const size_t rows = t.size();
    const size_t columns = static_cast<size_t>(degree) + 1;
    std::vector<std::vector<Real>> a(columns, std::vector<Real>(rows)); // a[column][row]
    for (size_t i = 0; i < rows; ++i) {
        Real power = 1;
        for (size_t j = 0; j < columns; ++j, power *= t[i])
            a[j][i] = power;
    }
    for (size_t k = 0; k < columns; ++k) {
        Real norm = 0;
        for (size_t i = k; i < rows; ++i)
            norm += a[k][i] * a[k][i];
        norm = std::sqrt(norm);
        if (norm == 0)
            continue;
        const Real alpha = a[k][k] > 0 ? -norm : norm;
        std::vector<Real> v(a[k].begin() + static_cast<std::ptrdiff_t>(k), a[k].end());
        v[0] -= alpha;
        const Real vv = std::inner_product(v.begin(), v.end(), v.begin(), Real(0));
        if (vv == 0)
            continue;
        auto reflect = [&](std::vector<Real> &column) {
            Real s = 0;
            for (size_t i = k; i < rows; ++i)
                s += v[i - k] * column[i];
            const Real f = 2 * s / vv;
            for (size_t i = k; i < rows; ++i)
                column[i] -= f * v[i - k];
        };
        for (size_t j = k; j < columns; ++j)
            reflect(a[j]);
        reflect(y);
    }
    std::vector<Real> x(columns);
    for (size_t i = columns; i-- > 0;) {
        Real s = y[i];
        for (size_t j = i + 1; j < columns; ++j)
            s -= a[j][i] * x[j];
        x[i] = s / a[i][i];
    }
    return x;
}

// The coefficients of ρ⁰…ρ^n of the polynomial Σ a_k t^k with t = (ρ − centre) / halfWidth.
std::vector<Real> monomial(const std::vector<Real> &a, const Scaling &scaling) {
    const size_t n = a.size();
    std::vector<Real> b(n, 0);
    for (size_t k = 0; k < n; ++k) {
        // a_k ((ρ − c) / h)^k = a_k / h^k · Σ_j C(k, j) ρ^j (−c)^(k−j)
        const Real factor = a[k] / std::pow(scaling.halfWidth, static_cast<Real>(k));
        Real binomial = 1; // C(k, j), j from k down
        Real power = 1;    // (−c)^(k−j)
        for (size_t j = k + 1; j-- > 0;) {
            b[j] += factor * binomial * power;
            power *= -scaling.centre;
            binomial = binomial * static_cast<Real>(j) / static_cast<Real>(k - j + 1);
        }
    }
    return b;
}

// The monomial coefficients of the least-squares polynomial of `degree` for the values less the
// terms already held above that degree.
std::vector<Real> fitBelow(const std::vector<FitPoint> &points, const Scaling &scaling, int degree,
                           const Measurand::Coefficients &held) {
    std::vector<Real> t;
    std::vector<Real> y;
    for (const FitPoint &point : points) {
        t.push_back(scaling(point.density));
        Real rest = static_cast<Real>(point.value);
        for (int m = degree + 1; m < kTerms; ++m)
            rest -= static_cast<Real>(held[static_cast<size_t>(m)]) *
                    std::pow(static_cast<Real>(point.density), static_cast<Real>(m));
        y.push_back(rest);
    }
    return monomial(leastSquares(t, y, degree), scaling);
}

double largestResidual(const std::vector<FitPoint> &points, const Measurand::Coefficients &c) {
    double largest = 0;
    for (const FitPoint &point : points) {
        const double residual = EvalCoefficients(c, point.density) - point.value;
        largest = std::isfinite(residual) ? std::max(largest, std::fabs(residual))
                                          : std::numeric_limits<double>::infinity();
    }
    return largest;
}

Result<void> check(const std::vector<FitPoint> &points, int degree) {
    if (degree < 0 || degree > PolynomialFit::kMaxDegree)
        return Error{Messages().rsFitDegreeRange.arg(degree)};
    for (size_t i = 0; i < points.size(); ++i) {
        if (!std::isfinite(points[i].density) || !std::isfinite(points[i].value)) {
            return Error{Messages().rsFitNotFinite.arg(i + 1)};
        }
    }
    if (points.size() < static_cast<size_t>(degree) + 1) {
        return Error{Messages().rsFitTooFewPoints.arg(degree).arg(degree + 1).arg(points.size())};
    }
    std::vector<size_t> order(points.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return points[a].density < points[b].density; });
    for (size_t i = 1; i < order.size(); ++i) {
        const size_t a = std::min(order[i - 1], order[i]);
        const size_t b = std::max(order[i - 1], order[i]);
        if (points[a].density == points[b].density) {
            return Error{Messages().rsFitSameDensity.arg(a + 1).arg(b + 1).arg(
                QString::fromLatin1(ShortestNumber(points[a].density)))};
        }
    }
    return {};
}
} // namespace

float InstrumentCoefficient(long double value) {
    float held = static_cast<float>(value);
    // The cell stores a single; a write sends its 8-digit text, which the instrument reads back
    // as a single. Where that differs, the value sent next time is the one read: after a step
    // or two it no longer moves.
    for (int step = 0; step < 4 && std::isfinite(held); ++step) {
        const std::optional<float> read = ParseSingle(FormatCoef(held));
        if (!read || SameBits(*read, held))
            break;
        held = *read;
    }
    return held;
}

Result<PolynomialFit> FitPolynomial(const std::vector<FitPoint> &points, int degree) {
    if (const Result<void> valid = check(points, degree); !valid)
        return Error{valid.error()};
    const Scaling scaling = scalingOf(points);

    // The exact least-squares polynomial, and how far it lies from the values.
    std::vector<Real> t;
    std::vector<Real> y;
    for (const FitPoint &point : points) {
        t.push_back(scaling(point.density));
        y.push_back(static_cast<Real>(point.value));
    }
    const std::vector<Real> exact = leastSquares(t, y, degree);
    PolynomialFit fit;
    fit.degree = degree;
    for (size_t i = 0; i < points.size(); ++i) {
        Real sum = 0;
        for (size_t k = exact.size(); k-- > 0;)
            sum = sum * t[i] + exact[k];
        fit.exactMaxResidual =
            std::max(fit.exactMaxResidual, static_cast<double>(std::fabs(sum - y[i])));
    }

    // Every coefficient rounded to what the instrument holds at once; and rounded one at a time
    // from the highest power down, the lower ones fitted again to what the held ones leave.
    Measurand::Coefficients plain{};
    const std::vector<Real> b = monomial(exact, scaling);
    std::copy(b.begin(), b.end(), fit.exactCoefficients.begin());
    for (int k = 0; k <= degree; ++k)
        plain[static_cast<size_t>(k)] = InstrumentCoefficient(b[static_cast<size_t>(k)]);
    Measurand::Coefficients stepwise{};
    for (int k = degree; k >= 0; --k) {
        const std::vector<Real> rest = fitBelow(points, scaling, k, stepwise);
        stepwise[static_cast<size_t>(k)] = InstrumentCoefficient(rest[static_cast<size_t>(k)]);
    }
    for (const auto &candidate : {plain, stepwise}) {
        for (const float c : candidate) {
            if (!std::isfinite(c)) {
                return Error{Messages().rsFitBeyond.arg(degree)};
            }
        }
    }
    const double plainLargest = largestResidual(points, plain);
    const double stepwiseLargest = largestResidual(points, stepwise);
    fit.coefficients = stepwiseLargest < plainLargest ? stepwise : plain;
    fit.maxResidual = std::min(plainLargest, stepwiseLargest);

    double scale = 0;
    for (const FitPoint &point : points) {
        const double fitted = EvalCoefficients(fit.coefficients, point.density);
        fit.fitted.push_back(fitted);
        fit.residuals.push_back(fitted - point.value);
        scale = std::max(scale, std::fabs(point.value));
    }
    // Much worse: beyond four times the exact fit's residual and beyond a millionth of the
    // values, well above what single precision costs a curve whose terms do not cancel.
    fit.roundingHurts = fit.maxResidual > 4 * fit.exactMaxResidual + 1e-6 * scale;
    return fit;
}

Result<FitsByDegree> FitEveryDegree(const std::vector<FitPoint> &points) {
    FitsByDegree all;
    double best = std::numeric_limits<double>::infinity();
    for (int degree = 0; degree <= PolynomialFit::kMaxDegree; ++degree) {
        if (points.size() < static_cast<size_t>(degree) + 1)
            break;
        Result<PolynomialFit> fit = FitPolynomial(points, degree);
        if (!fit) {
            all.problems[static_cast<size_t>(degree)] = fit.error();
            continue;
        }
        if (fit->maxResidual < best) {
            best = fit->maxResidual;
            all.bestDegree = degree;
        }
        all.fits[static_cast<size_t>(degree)] = std::move(fit).value();
    }
    if (std::none_of(all.fits.begin(), all.fits.end(),
                     [](const auto &fit) { return fit.has_value(); })) {
        const auto failed = std::find_if(all.problems.begin(), all.problems.end(),
                                         [](const QString &problem) { return !problem.isEmpty(); });
        return Error{failed != all.problems.end() ? *failed : Messages().rsFitNoPoints};
    }
    return all;
}
