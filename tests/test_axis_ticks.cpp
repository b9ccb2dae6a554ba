/*
 * Checks how NiceTicks() picks round ticks for a range and how TickLabel(), AxisLabel() and
 * NumberLabel() write numbers. Tables of worked ranges fix the exact ticks and labels, while
 * sweeps over many spans check rules that hold at any of the sizes tried: the step's leading
 * digit, the number of ticks, labels that differ from their neighbours'. Labels of an axis are
 * made from the AxisTicks returned for it, so a wrong step or number of decimals shows in them as
 * well.
 */
#include "model/axis_ticks.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {
TEST(AxisTicksTest, RoundStepsOverEveryKindOfRange) {
    struct Case {
        const char *name;
        double from;
        double to;
        // An aim, not a count: 0.6 to 2.0 with 5 wanted takes steps of 0.2 and gives 8 ticks.
        int wanted;
        // Within keeps the ticks inside the range, Extend moves the ends out to whole steps:
        // 143.41 to 221.04 in steps of 20 gives 160 to 220 with the first and 140 to 240 with the
        // second.
        TickFit fit;
        // The ticks as decimal literals: each tick must be the double nearest its decimal value.
        std::vector<double> ticks;
        // As many places as the step needs: 1 for 0.2, none for 20, 2 for 0.05.
        int decimals;
        QStringList labels; // empty: not checked
        // Widening was asked for but would leave the doubles: the range is kept as it was.
        bool keptWithin = false;
    };
    // A range without width is widened first, then treated as usual: 5 to 5 becomes 4.5 to 5.5,
    // and Extend moves that out to 4.4 and 5.6 in steps of 0.2.
    const Case cases[] = {
        {"the default density range",
         0.6,
         2.0,
         5,
         TickFit::Within,
         {0.6, 0.8, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0},
         1,
         {"0.6", "0.8", "1.0", "1.2", "1.4", "1.6", "1.8", "2.0"}},
        {"the same range given high to low",
         2.0,
         0.6,
         5,
         TickFit::Within,
         {0.6, 0.8, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0},
         1,
         {}},
        {"values widened to round ends",
         143.41,
         221.04,
         5,
         TickFit::Extend,
         {140, 160, 180, 200, 220, 240},
         0,
         {"140", "160", "180", "200", "220", "240"}},
        {"values kept within their range",
         143.41,
         221.04,
         5,
         TickFit::Within,
         {160, 180, 200, 220},
         0,
         {}},
        {"negative values",
         -3.7,
         -1.2,
         5,
         TickFit::Extend,
         {-4.0, -3.5, -3.0, -2.5, -2.0, -1.5, -1.0},
         1,
         {"-4.0", "-3.5", "-3.0", "-2.5", "-2.0", "-1.5", "-1.0"}},
        {"a range across zero: zero has no sign",
         -0.93,
         0.97,
         4,
         TickFit::Extend,
         {-1.0, -0.5, 0.0, 0.5, 1.0},
         1,
         {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        {"a tiny span far from zero",
         1.000012,
         1.000048,
         4,
         TickFit::Extend,
         {1.00001, 1.00002, 1.00003, 1.00004, 1.00005},
         5,
         {"1.00001", "1.00002", "1.00003", "1.00004", "1.00005"}},
        {"a tiny span at zero",
         0.0,
         3e-9,
         3,
         TickFit::Within,
         {0.0, 1e-9, 2e-9, 3e-9},
         9,
         {"0.000000000", "0.000000001", "0.000000002", "0.000000003"}},
        {"a huge span",
         0.0,
         2.6e12,
         3,
         TickFit::Extend,
         {0.0, 1e12, 2e12, 3e12},
         0,
         {"0", "1000000000000", "2000000000000", "3000000000000"}},
        {"a span as wide as doubles go",
         -1e308,
         1e308,
         4,
         TickFit::Extend,
         {-1e308, -5e307, 0.0, 5e307, 1e308},
         0,
         {}},
        {"widening would pass the largest double: kept within",
         0.0,
         DBL_MAX,
         5,
         TickFit::Extend,
         {0.0, 5e307, 1e308, 1.5e308},
         0,
         {},
         true},
        {"zero span: a tenth either way",
         5.0,
         5.0,
         5,
         TickFit::Extend,
         {4.4, 4.6, 4.8, 5.0, 5.2, 5.4, 5.6},
         1,
         {}},
        {"zero span at zero: one either way",
         0.0,
         0.0,
         2,
         TickFit::Extend,
         {-1.0, 0.0, 1.0},
         0,
         {"-1", "0", "1"}},
        {"a span below what doubles tell apart counts as none",
         5.0,
         std::nextafter(5.0, 6.0),
         5,
         TickFit::Extend,
         {4.4, 4.6, 4.8, 5.0, 5.2, 5.4, 5.6},
         1,
         {}},
        {"no range at all: 0 to 1",
         NAN,
         2.0,
         5,
         TickFit::Extend,
         {0.0, 0.2, 0.4, 0.6, 0.8, 1.0},
         1,
         {}},
        {"at least two ticks are wanted", 0.0, 10.0, 0, TickFit::Within, {0.0, 5.0, 10.0}, 0, {}},
        {"a step of 5 at an end tick a rounding error inside",
         0.15,
         0.35,
         4,
         TickFit::Within,
         {0.15, 0.2, 0.25, 0.3, 0.35},
         2,
         {"0.15", "0.20", "0.25", "0.30", "0.35"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AxisTicks ticks = NiceTicks(c.from, c.to, c.wanted, c.fit);
        // Compared exactly: ticks added up step by step would gather rounding errors, as 0.1 + 0.2
        // gives 0.30000000000000004, and fail here.
        EXPECT_EQ(ticks.values, c.ticks);
        EXPECT_EQ(ticks.decimals, c.decimals);
        if (c.fit == TickFit::Extend && !c.keptWithin) {
            // The axis spans its ticks, and they cover the range asked for.
            EXPECT_EQ(ticks.low, ticks.values.front());
            EXPECT_EQ(ticks.high, ticks.values.back());
        }
        // The last tick is 1.5e308; one step of 5e307 more would be 2e308, past the largest double
        // of about 1.8e308, so the axis ends where the range does.
        if (c.keptWithin) {
            EXPECT_EQ(ticks.low, c.from);
            EXPECT_EQ(ticks.high, c.to);
        }
        // `low` and `high` are the ends of the axis, not of the ticks: with Within the first tick
        // may be 160 while the axis begins at 143.41. A NaN end leaves no range to cover, and min
        // and max allow for the range given high to low.
        if (std::isfinite(c.from) && std::isfinite(c.to) && c.from != c.to) {
            EXPECT_LE(ticks.low, std::min(c.from, c.to));
            EXPECT_GE(ticks.high, std::max(c.from, c.to));
        }
        if (!c.labels.isEmpty()) {
            QStringList labels;
            for (double value : ticks.values)
                labels << TickLabel(value, ticks.decimals);
            EXPECT_EQ(labels, c.labels);
        }
    }
}

TEST(AxisTicksTest, StepIsOneTwoOrFiveTimesAPowerOfTen) {
    // Whatever the span, the step's leading digit is 1, 2 or 5, and the ticks number about as
    // many as wanted.
    for (double span = 1e-7; span < 1e9; span *= 1.37) {
        SCOPED_TRACE(span);
        const AxisTicks ticks = NiceTicks(-span / 3, span, 6, TickFit::Within);
        // Dividing by the power of ten at or below the step leaves its leading digit: 0.05 / 0.01
        // = 5.
        const double leading = ticks.step / std::pow(10.0, std::floor(std::log10(ticks.step)));
        EXPECT_TRUE(std::abs(leading - 1) < 1e-9 || std::abs(leading - 2) < 1e-9 ||
                    std::abs(leading - 5) < 1e-9)
            << leading;
        // The bounds are loose because the step can only jump between 1, 2 and 5, which moves the
        // count well away from the 6 wanted.
        EXPECT_GE(ticks.values.size(), 3u);
        EXPECT_LE(ticks.values.size(), 14u);
        // Neighbouring labels differ.
        for (size_t i = 1; i < ticks.values.size(); ++i)
            EXPECT_NE(TickLabel(ticks.values[i - 1], ticks.decimals),
                      TickLabel(ticks.values[i], ticks.decimals));
    }
}

TEST(AxisTicksTest, LabelsRoundAndNeverShowMinusZero) {
    struct Case {
        double value;
        int decimals;
        const char *label;
    };
    // The sign goes only when the rounded text is zero: -0.004 at 2 decimals is 0.00, but -0.006
    // is -0.01. Negative decimals count as none.
    const Case cases[] = {
        {-0.0, 1, "0.0"}, {-0.004, 2, "0.00"}, {-0.006, 2, "-0.01"}, {1234.6, 0, "1235"},
        {0.26, 1, "0.3"}, {2.0, -1, "2"},      {-15.0, 0, "-15"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TickLabel(c.value, c.decimals), QString::fromLatin1(c.label)) << c.value;
}
} // namespace

namespace {
// An axis that reaches far (extreme coefficients make values of 10^30) or steps finely is
// labelled in the editor's E form, short and each telling its tick from its neighbours; an
// ordinary axis keeps its plain labels.
TEST(AxisTicksTest, FarOrFineAxesAreLabelledInTheEForm) {
    struct Case {
        double from;
        double to;
        QStringList labels;
    };
    // The digits of an E label reach down to the step: steps of 5E+29 need one decimal in 1.0E+30,
    // and steps of 1E+05 need seven at 1E+12. Zero stays a plain 0.
    const Case cases[] = {
        {0.0, 1.0, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {-5e29, 1e30, {"-5E+29", "0", "5E+29", "1.0E+30"}},
        {1e12,
         1.0000004e12,
         {"1.0000000E+12", "1.0000001E+12", "1.0000002E+12", "1.0000003E+12", "1.0000004E+12"}},
        {0.0, 3e-6, {"0", "1E-06", "2E-06", "3E-06"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        // The number of labels expected doubles as the number of ticks wanted.
        const AxisTicks ticks =
            NiceTicks(c.from, c.to, static_cast<int>(c.labels.size()), TickFit::Within);
        QStringList labels;
        for (double value : ticks.values)
            labels << AxisLabel(value, ticks);
        EXPECT_EQ(labels, c.labels);
    }
    // Whatever the reach, no label is long and neighbours differ.
    for (double reach = 1e-12; reach < 1e36; reach *= 7.3) {
        SCOPED_TRACE(reach);
        const AxisTicks ticks = NiceTicks(-reach / 3, reach, 6, TickFit::Within);
        for (size_t i = 0; i < ticks.values.size(); ++i) {
            // This limit suits axes that cross zero, as here. A narrow range far from zero needs
            // more digits: 1.0000001E+12 in the table above has 13 characters.
            EXPECT_LE(AxisLabel(ticks.values[i], ticks).size(), 12);
            if (i > 0) {
                EXPECT_NE(AxisLabel(ticks.values[i - 1], ticks), AxisLabel(ticks.values[i], ticks));
            }
        }
    }
}

TEST(AxisTicksTest, NumberLabels) {
    // These numbers stand alone, with no step to set their decimals, so trailing zeros are left
    // out: 2.0 is 2. The E form is kept for the far ends: 9999999 and 0.00012 stay plain, 1e-7
    // does not.
    const std::pair<double, const char *> cases[] = {
        {0.6, "0.6"},           {2.0, "2"},           {0.0, "0"},
        {-1234.5, "-1234.5"},   {1.5e30, "1.5E+30"},  {1e-7, "1E-07"},
        {9999999.0, "9999999"}, {0.00012, "0.00012"},
    };
    for (const auto &[value, label] : cases)
        EXPECT_EQ(NumberLabel(value), QString::fromLatin1(label)) << value;
}
} // namespace
