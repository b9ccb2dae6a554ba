// Fitting a cell's polynomial to measurements: exact recovery, agreement with an independent
// least-squares solution, the coefficients the instrument can hold, and the table reader.

#include "base/number_text.h"
#include "files/measurement_table.h"
#include "model/measurand.h"
#include "model/polynomial_fit.h"
#include "support.h"

#include <cmath>

namespace {
// Spaces `count` densities evenly, both ends included: 15 points from 0.6 to 2.0 stand 0.1 apart.
// `count` must be at least 2, since the step divides by `count - 1`.
std::vector<FitPoint> sampled(const std::vector<double> &coefficients, double from, double to,
                              int count, double noise = 0) {
    std::vector<FitPoint> points;
    uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        const double density = from + (to - from) * i / (count - 1);
        double value = 0;
        // Horner's scheme from the highest power down: {1.5, -2.25, 0.5} gives (0.5 * density -
        // 2.25) * density + 1.5. The test comes before the decrement, so the unsigned `k` still
        // runs the body for 0 and no coefficients leave the value 0.
        for (size_t k = coefficients.size(); k-- > 0;)
            value = value * density + coefficients[k];
        state = state * 1664525u + 1013904223u; // the same noise on every run
        // The upper 24 bits over 2^24 lie in [0, 1), so `noise` is the full width of the band, not
        // its half: 0.05 moves a value by at most 0.025 either way.
        value += noise * (static_cast<double>(state >> 8) / double(1 << 24) - 0.5);
        points.push_back({density, value});
    }
    return points;
}

// The largest residual of the coefficients `c` as the preview computes them.
double largestResidual(const std::vector<FitPoint> &points, const Measurand::Coefficients &c) {
    double largest = 0;
    for (const FitPoint &point : points)
        largest = std::max(largest, std::fabs(EvalCoefficients(c, point.density) - point.value));
    return largest;
}

// The least-squares solution by other means: the normal equations on the powers of ρ, solved by
// Gaussian elimination with pivoting in long double.
std::vector<long double> normalEquations(const std::vector<FitPoint> &points, int degree) {
    // One unknown for each power from 0 to `degree`. Each row of the matrix has one column more,
    // which holds the right-hand side.
    const int n = degree + 1;
    std::vector<std::vector<long double>> m(n, std::vector<long double>(n + 1, 0));
    for (const FitPoint &point : points) {
        // The matrix needs powers up to 2n - 2: for degree 2, n is 3 and row 2, column 2 sums the
        // fourth powers.
        std::vector<long double> powers(2 * n, 1);
        for (int k = 1; k < 2 * n; ++k)
            powers[k] = powers[k - 1] * point.density;
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c)
                m[r][c] += powers[r + c];
            m[r][n] += powers[r] * point.value;
        }
    }
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
                pivot = r;
        // The right-hand side is part of the row, so the swap carries it along and the unknowns
        // keep their order.
        std::swap(m[col], m[pivot]);
        // Clears the column above the pivot as well as below it. Only the diagonal is left at the
        // end, so each unknown is one division and no back substitution is needed.
        for (int r = 0; r < n; ++r) {
            if (r == col)
                continue;
            // Taken before the inner loop, whose first step overwrites m[r][col].
            const long double f = m[r][col] / m[col][col];
            for (int c = col; c <= n; ++c)
                m[r][c] -= f * m[col][c];
        }
    }
    std::vector<long double> x(n);
    for (int r = 0; r < n; ++r)
        x[r] = m[r][n] / m[r][r];
    return x;
}

TEST(PolynomialFitTest, RecoversAKnownPolynomialOfEachDegree) {
    // Coefficients a single holds exactly, over the instrument's usual density range: rounding
    // costs nothing, the coefficients come back as they were and the values nearly exactly.
    const std::vector<double> known = {1.5, -2.25, 0.5, 0.125, -0.0625};
    for (int degree = 0; degree <= 4; ++degree) {
        SCOPED_TRACE(degree);
        const std::vector<double> c(known.begin(), known.begin() + degree + 1);
        const std::vector<FitPoint> points = sampled(c, 0.6, 2.0, 15);
        const Result<PolynomialFit> fit = FitPolynomial(points, degree);
        ASSERT_TRUE(Succeeded(fit));
        // Runs to 4 whatever the degree: the coefficients above the fitted degree must be exactly
        // 0, since evaluation below uses all five.
        for (int k = 0; k <= 4; ++k)
            EXPECT_EQ(fit->coefficients[k], k <= degree ? static_cast<float>(c[k]) : 0.0f) << k;
        EXPECT_LT(fit->maxResidual, 1e-12);
        EXPECT_LT(fit->exactMaxResidual, 1e-12);
        EXPECT_FALSE(fit->roundingHurts);
        // Fitted values and residuals are those of the held coefficients, point by point.
        const double d[5] = {fit->coefficients[0], fit->coefficients[1], fit->coefficients[2],
                             fit->coefficients[3], fit->coefficients[4]};
        for (size_t i = 0; i < points.size(); ++i) {
            // Exact equality holds only if the fit evaluates the same widened coefficients with
            // the same function. The next check also fixes the sign of a residual: fitted minus
            // measured.
            EXPECT_EQ(fit->fitted[i], EvalPolynomial(d, 5, points[i].density));
            EXPECT_EQ(fit->residuals[i], fit->fitted[i] - points[i].value);
        }
    }
}

TEST(PolynomialFitTest, NoisyDataAgreeWithTheNormalEquations) {
    // Tolerance: the exact fit's coefficients within 1e-9 relative of the normal equations' (both
    // in extended precision on a well-conditioned range); the held ones within 1e-6 relative, a
    // few single-precision steps.
    struct Case {
        std::vector<double> coefficients;
        double from, to, noise;
        // The degree asked of the fit, which may be lower than that of the sampled polynomial. The
        // first case puts a line through a parabola, so its residuals stay well above the noise
        // and the least-squares choice itself is tested.
        int degree;
    };
    const Case cases[] = {
        {{-2.5, 1.25, 0.3}, 0.6, 2.0, 0.05, 1},
        {{-2.5, 1.25, 0.3}, 0.6, 2.0, 0.05, 2},
        {{10, -20, 15, -3}, 0.7, 1.6, 0.01, 3},
        {{60, -250, 310, -120, 15}, 0.8, 1.3, 0.001, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.degree);
        const std::vector<FitPoint> points = sampled(c.coefficients, c.from, c.to, 25, c.noise);
        const Result<PolynomialFit> fit = FitPolynomial(points, c.degree);
        ASSERT_TRUE(Succeeded(fit));
        const std::vector<long double> reference = normalEquations(points, c.degree);
        for (int k = 0; k <= c.degree; ++k) {
            // Relative above 1, absolute below: near -250 the held coefficient may be off by about
            // 2.5e-4, near 0.3 by 1e-6. Without the floor, a coefficient close to 0 would demand
            // an error close to 0.
            const long double scale = std::max<long double>(1, std::fabs(reference[k]));
            EXPECT_LT(std::fabs(fit->exactCoefficients[k] - reference[k]) / scale, 1e-9) << k;
            EXPECT_LT(std::fabs(fit->coefficients[k] - reference[k]) / scale, 1e-6) << k;
        }
        EXPECT_FALSE(fit->roundingHurts);
        EXPECT_EQ(fit->maxResidual, largestResidual(points, fit->coefficients));
    }
}

TEST(PolynomialFitTest, NarrowRangeIsToldAndALowerDegreeNamed) {
    // Densities from 0.995 to 1.005: the monomial coefficients of degree 4 grow huge and cancel;
    // held in single precision, they cannot draw the curve.
    std::vector<FitPoint> points;
    for (int i = 0; i <= 20; ++i) {
        const double x = 0.995 + 0.0005 * i;
        // The polynomial is written in the distance from 1, at most 0.005, where its terms stay
        // small. Multiplied out in powers of x, the coefficient of x² is about 1.215e7, where
        // neighbouring singles are 1 apart, while the values themselves are near 12.
        const double u = x - 1;
        points.push_back(
            {x, 11.87 + 352.3 * u + 4012.7 * u * u + 9.13e4 * u * u * u + 2.07e6 * u * u * u * u});
    }
    const Result<PolynomialFit> fit = FitPolynomial(points, 4);
    ASSERT_TRUE(Succeeded(fit));
    EXPECT_TRUE(fit->roundingHurts);
    EXPECT_GT(fit->maxResidual, 100 * fit->exactMaxResidual);
    const Result<FitsByDegree> all = FitEveryDegree(points);
    ASSERT_TRUE(Succeeded(all));
    EXPECT_LT(all->bestDegree, 4);
    // Compares the residuals of the held coefficients, so the lower degree must win as the
    // instrument would draw it, not merely in extended precision.
    EXPECT_LT(all->fits[all->bestDegree]->maxResidual, fit->maxResidual);
}

TEST(PolynomialFitTest, HeldCoefficientsNeverWorseThanPlainRounding) {
    struct Case {
        double from, to, noise;
        int degree;
    };
    const Case cases[] = {{0.6, 2.0, 0.0, 4},
                          {0.99, 1.01, 0.0, 4},
                          {0.995, 1.005, 1e-4, 3},
                          {0.7, 0.75, 1e-3, 4},
                          {1.0, 1.002, 0.0, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        const std::vector<FitPoint> points =
            sampled({3, -7.1, 5.3, -1.2, 0.4}, c.from, c.to, 30, c.noise);
        const Result<PolynomialFit> fit = FitPolynomial(points, c.degree);
        ASSERT_TRUE(Succeeded(fit));
        // Starts at zero, so the powers above the degree add nothing when the residual is
        // computed.
        Measurand::Coefficients plain{};
        for (int k = 0; k <= c.degree; ++k)
            plain[k] = InstrumentCoefficient(fit->exactCoefficients[k]);
        // The yardstick rounds each exact coefficient on its own. Equality is allowed, for where
        // nothing better than plain rounding is found.
        EXPECT_LE(fit->maxResidual, largestResidual(points, plain));
    }
}

TEST(PolynomialFitTest, HeldCoefficientSurvivesAnotherWrite) {
    // The values span the range of a single, up to near its limit of about 3.4028e38. Several are
    // not singles themselves: around 123456789 neighbours are 8 apart.
    for (long double value : {1.0L, 0.1L, -2.5L, 9.99999995L, 1.00000005e-7L, 123456789.0L,
                              -3.4028e38L, 9.8765432e12L, 7.7777777e-30L}) {
        const float held = InstrumentCoefficient(value);
        // The trip through text must give back the very same single, or writing a coefficient that
        // was read would change it.
        const std::optional<float> read = ParseSingle(FormatCoef(held));
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(SameBits(*read, held)) << static_cast<double>(value);
    }
}

TEST(PolynomialFitTest, Errors) {
    const std::vector<FitPoint> three = {{1.0, 1}, {1.1, 2}, {1.2, 4}};
    struct Case {
        std::vector<FitPoint> points;
        int degree;
        // A part of the message is enough, so the wording around it may change.
        const char *error;
    };
    const double nan = std::nan("");
    // Points are counted from 1 in the messages. One point suffices for degree 0, so the last case
    // gets past the count, and 1e300, finite as a double, fails only for exceeding a single.
    const Case cases[] = {
        {three, 5, "degree must be 0 to 4"},
        {three, -1, "degree must be 0 to 4"},
        {three, 3, "degree 3 needs at least 4 points; there are 3"},
        {{}, 0, "at least 1 points; there are 0"},
        {{{1.0, 1}, {1.1, 2}, {1.0, 3}}, 1, "points 1 and 3 have the same density 1"},
        {{{1.0, 1}, {nan, 2}, {1.2, 3}}, 1, "point 2: the density and the value must be finite"},
        {{{1.0, 1}, {1.1, HUGE_VAL}}, 1, "point 2"},
        {{{1.0, 1e300}}, 0, "beyond the instrument's numbers"},
    };
    for (const Case &c : cases) {
        const Result<PolynomialFit> fit = FitPolynomial(c.points, c.degree);
        ASSERT_FALSE(fit) << c.error;
        EXPECT_TRUE(fit.error().contains(QLatin1String(c.error))) << fit.error().toStdString();
    }
    // With no points not even degree 0 can be fitted, so the whole call fails instead of returning
    // an empty set of fits.
    EXPECT_FALSE(FitEveryDegree({}));
}

TEST(MeasurementTableTest, SeparatorsDecimalCommasAndComments) {
    struct Case {
        const char *text;
        std::vector<FitPoint> points; // empty: an error
        const char *error;
    };
    // A comma is read by its surroundings: in "0.9982,0.5" it separates two numbers, in "0,9982
    // 0,5" it is the decimal sign. Lines are counted from 1, and a text with only comments and
    // blank lines is an error too.
    const Case cases[] = {
        {"0.9982 0.5\n1.0400\t10.2\n", {{0.9982, 0.5}, {1.04, 10.2}}, ""},
        {"# rho; Brix\n0,9982;0,5\r\n\r\n1,04\t10,2 # sample B\n",
         {{0.9982, 0.5}, {1.04, 10.2}},
         ""},
        {"0.9982,0.5\n1.04 , 10.2\n", {{0.9982, 0.5}, {1.04, 10.2}}, ""},
        {"0,9982 0,5\n", {{0.9982, 0.5}}, ""},
        {"1e0 2.5E-1\n", {{1.0, 0.25}}, ""},
        {"0.9982 0.5\nrho value\n",
         {},
         "line 2: a density and a value expected, not \"rho value\""},
        {"0.9982 0.5 7\n", {}, "line 1"},
        {"0.99,82 0.5\n", {}, "line 1"},
        {"0.9982\n", {}, "line 1"},
        {"1 inf\n", {}, "line 1"},
        {"# nothing\n\n", {}, "no measurements"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Result<std::vector<FitPoint>> points = ParseMeasurements(QString::fromUtf8(c.text));
        if (c.points.empty()) {
            ASSERT_FALSE(points);
            EXPECT_TRUE(points.error().contains(QLatin1String(c.error)))
                << points.error().toStdString();
            continue;
        }
        ASSERT_TRUE(Succeeded(points));
        // Stops the test on a wrong count, since the loop below indexes the parsed points by the
        // expected ones.
        ASSERT_EQ(points->size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            // No tolerance: the parsed number must be the same double as the literal, whether
            // written 1.0400 or 1,04.
            EXPECT_EQ((*points)[i].density, c.points[i].density);
            EXPECT_EQ((*points)[i].value, c.points[i].value);
        }
    }
}
} // namespace
