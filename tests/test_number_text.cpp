/*
 * Checks the ways between binary numbers and their texts: exact decimal expansion and rounding,
 * the written forms of coefficients, temperatures, densities and preview values, the parsers, and
 * the shared notation of a column. Most tests are tables that compare whole strings or exact
 * values. Two tests draw random numbers from fixed seeds and compare the result with a second
 * route to the same value. Several tables choose their numbers just beside a rounding or range
 * limit, so changing a digit in them can remove the point of the row.
 */
#include "base/exact_decimal.h"
#include "base/number_column.h"
#include "base/number_text.h"
#include "base/platform.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {
// The digits are read as a fraction times a power of ten: 0.digits x 10^pointPos. Zeros at the end
// are dropped, so 1e22 is "1" with pointPos 23. exponent() is that of scientific notation, one
// less than pointPos. The smallest double, 2^-1074, needs 751 digits, so a buffer of fixed size
// has to allow for that.
TEST(ExactDecimalTest, ExpandsBinaryValuesExactly) {
    const DecimalDigits tenth = ExactDecimal(0.1f);
    EXPECT_EQ(tenth.digits, "100000001490116119384765625");
    EXPECT_EQ(tenth.pointPos, 0);
    const DecimalDigits big = ExactDecimal(1e22);
    EXPECT_EQ(big.digits, "1");
    EXPECT_EQ(big.pointPos, 23);
    const DecimalDigits tiny = ExactDecimal(std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(tiny.exponent(), -324);
    EXPECT_EQ(tiny.digits.size(), 751u);
    EXPECT_TRUE(ExactDecimal(-0.0).isZero());
}

// The second number is how many significant digits to keep, counted from the first digit and not
// from the point. A carry may lengthen the number: 9.96 kept to 2 becomes 10, held as "1" with
// pointPos 2. Keeping 0 digits lets the first digit decide, so 0.6 becomes 1 and 0.4 becomes zero;
// with -1 the rounding place lies beyond the first digit and nothing is left. Zero is an empty
// text with pointPos 0. The sign is not part of the digits.
TEST(ExactDecimalTest, RoundsHalfAwayFromZero) {
    struct Case {
        double value;
        int keep;
        const char *digits;
        int pointPos;
    };
    const Case cases[] = {
        {2.5, 1, "3", 1},    {-2.5, 1, "3", 1},    {0.125, 2, "13", 0}, {9.96, 2, "1", 2},
        {0.6, 0, "1", 1},    {0.4, 0, "", 0},      {0.5, -1, "", 0},    {999.5, 3, "1", 4},
        {1.25, 5, "125", 1}, {0.0625, 1, "6", -1},
    };
    for (const Case &c : cases) {
        // Not const, because the rounding works in place.
        DecimalDigits d = ExactDecimal(c.value);
        RoundHalfAway(d, c.keep);
        EXPECT_EQ(d.digits, c.digits) << c.value << " keep " << c.keep;
        EXPECT_EQ(d.pointPos, c.pointPos) << c.value << " keep " << c.keep;
    }
}

// Eight significant digits, with zeros at the end dropped and at least two digits in the exponent.
// The float 0.3f is 0.30000001192..., so its eighth digit shows as 3.0000001E-01, while 0.1f is
// 0.10000000149..., whose first eight digits end in zeros and leave 1E-01. Minus zero loses its
// sign.
TEST(NumberTextTest, CoefficientForm) {
    const std::pair<float, const char *> cases[] = {
        {0.0f, "0E+00"},
        {0.5f, "5E-01"},
        {1.25f, "1.25E+00"},
        {-2.5f, "-2.5E+00"},
        {1000.0f, "1E+03"},
        {-0.0125f, "-1.25E-02"},
        {0.3f, "3.0000001E-01"},
        {998.2f, "9.9820001E+02"},
        {1.0f, "1E+00"},
        {0.001234f, "1.234E-03"},
        {1234.5f, "1.2345E+03"},
        {0.1f, "1E-01"},
        {1.0f / 3.0f, "3.3333334E-01"},
        {FLT_MAX, "3.4028235E+38"},
        {std::numeric_limits<float>::denorm_min(), "1.4012985E-45"},
        {99999999.0f, "1E+08"}, // 99999999 is stored as 100000000
        {-0.0f, "0E+00"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(FormatCoef(value), QString::fromLatin1(text)) << value;
}

// At most two decimals, without zeros at the end and without a zero before the point, so 0.5 is
// ".5". A value that rounds to zero gives an empty text: both 0 and 0.004 do. Whoever reads such a
// text back has to expect that.
TEST(NumberTextTest, TemperatureForm) {
    const std::pair<float, const char *> cases[] = {
        {20.0f, "20"},   {37.5f, "37.5"},   {15.25f, "15.25"}, {12.345f, "12.35"},
        {25.5f, "25.5"}, {10.25f, "10.25"}, {0.5f, ".5"},      {0.0f, ""},
        {0.004f, ""},    {-12.5f, "-12.5"}, {59.999f, "60"},   {10.005f, "10.01"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(FormatTemp(value), QString::fromLatin1(text)) << value;
}

// Five decimals, kept even when they are zeros. The sign is dropped once the rounded value is
// zero, as for -0.000001.
TEST(NumberTextTest, DensityForm) {
    const std::pair<double, const char *> cases[] = {
        {0.8667, "0.86670"},   {1.0, "1.00000"},          {0.123456, "0.12346"},
        {0.0, "0.00000"},      {-0.5, "-0.50000"},        {-0.000001, "0.00000"},
        {0.000005, "0.00001"}, {123.456789, "123.45679"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(FormatDensity(value), QString::fromLatin1(text)) << value;
}

// The value is first rounded to ten significant digits, then written with the asked decimals,
// filled up with zeros: 123456.789012 becomes 123456.7890 and then 123456.789000. More than ten
// digits before the point turn it to scientific form, judged after rounding: 9999999999.4 stays
// fixed, but 9999999999.6 rounds up to 1E10. In that form the precision sets no decimals; at 3 and
// 4 it widens the exponent to that many digits, as in E012 and E0012, while 0, 1, 2 and 6 give
// two.
TEST(NumberTextTest, PreviewValueForm) {
    struct Case {
        double value;
        uint32_t prec;
        const char *text;
    };
    const Case cases[] = {
        {2.7334, 2, "2.73"},
        {0.0, 2, "0.00"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {123456.789012, 6, "123456.789000"},
        {1.5e12, 2, "1.5E12"},
        {1.5e12, 3, "1.5E012"},
        {1.5e12, 6, "1.5E12"},
        {1.5e12, 0, "1.5E12"},
        {1.5e12, 1, "1.5E12"},
        {-1.5e12, 4, "-1.5E0012"},
        {1.2345678901234e15, 2, "1.23456789E15"},
        {9999999999.4, 2, "9999999999.00"},
        {9999999999.6, 2, "1E10"},
        {1234567890.5, 0, "1234567891"},
        {-0.001, 2, "0.00"},
        {0.005, 2, "0.01"},
        {1e-20, 6, "0.000000"},
        {1.0 + 2.0 * 0.8667, 2, "2.73"},
        {866.7, 1, "866.7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatValue(c.value, c.prec), QString::fromLatin1(c.text))
            << c.value << " prec " << c.prec;
}

// Spaces around the number are allowed, tabs are not, and an exponent mark needs digits after it.
// The two ends of the range differ: too large a number does not convert, while one too small
// converts to 0.
TEST(NumberTextTest, DecimalNumberConversion) {
    struct Case {
        const char *text;
        bool converts;
        double value;
    };
    const Case cases[] = {
        {"37.5", true, 37.5},
        {"  -2.5E+00  ", true, -2.5},
        {"+1e-3", true, 0.001},
        {".5", true, 0.5},
        {"5.", true, 5.0},
        {"1E5", true, 1e5},
        {"0", true, 0.0},
        {"", false, 0},
        {"   ", false, 0},
        {"1,5", false, 0},
        {"1.2.3", false, 0},
        {"abc", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {".", false, 0},
        {"\t1", false, 0},
        {"1\t", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"0x10", false, 0},
        {"1 2", false, 0},
        {"--1", false, 0},
        {"1e99999999999999999999", false, 0},
        {"1e-99999", true, 0.0},
    };
    for (const Case &c : cases) {
        const std::optional<double> value = ParseDouble(QString::fromLatin1(c.text));
        EXPECT_EQ(value.has_value(), c.converts) << '"' << c.text << '"';
        // Guards the read of an empty optional; a row where only one side converts has already
        // failed on the line above.
        if (value && c.converts) {
            EXPECT_EQ(*value, c.value) << '"' << c.text << '"';
        }
    }
    // Full-width digits are not decimal digits.
    EXPECT_FALSE(ParseDouble(QStringLiteral("\uFF11")).has_value());
}

// A typed number: a decimal comma is the point; the rest of the rule is the decimal-number one.
TEST(NumberTextTest, TypedNumberTakesADecimalComma) {
    // An empty pair of braces means that the text does not convert. The comma counts as a point,
    // so "1.5,2" has two points and fails, and "1 000,5" fails on its inner space.
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"1211,5", 1211.5}, {"1211.5", 1211.5}, {" -1,25E+01 ", -12.5},
        {",5", 0.5},        {"1,2,3", {}},      {"1.5,2", {}},
        {"12a", {}},        {"", {}},           {"1 000,5", {}},
        {"1e999999", {}},
    };
    for (const auto &[text, value] : cases) {
        EXPECT_EQ(ParseTypedDouble(QString::fromLatin1(text)), value) << text;
        // Only whether it converts is compared, which works because the numbers in the table that
        // convert also fit a float.
        const std::optional<float> single = ParseTypedSingle(QString::fromLatin1(text));
        EXPECT_EQ(single.has_value(), value.has_value()) << text;
    }
    EXPECT_FALSE(ParseTypedSingle(u"1e39").has_value()); // beyond single precision
}

// The texts 3.0000001E-01 and 9.9820001E+02 are those FormatCoef gives for 0.3f and 998.2f, so
// this also shows that a written coefficient reads back to the same float.
TEST(NumberTextTest, SinglePrecisionRangeAndRounding) {
    EXPECT_EQ(ParseSingle(QStringLiteral("0.3")), 0.3f);
    EXPECT_EQ(ParseSingle(QStringLiteral("3.0000001E-01")), 0.3f);
    EXPECT_EQ(ParseSingle(QStringLiteral("9.9820001E+02")), 998.2f);
    // This decimal lies slightly above the largest float and rounds down to it, so the range has
    // to be judged after rounding. A plain comparison with FLT_MAX beforehand would refuse it.
    EXPECT_EQ(ParseSingle(QStringLiteral("3.4028235e38")), FLT_MAX);
    // Beyond single precision counts as not a number; within double it still converts.
    EXPECT_FALSE(ParseSingle(QStringLiteral("1e39")).has_value());
    EXPECT_FALSE(ParseSingle(QStringLiteral("-3.5e38")).has_value());
    EXPECT_EQ(ParseDouble(QStringLiteral("1e39")), 1e39);
    EXPECT_FALSE(ParseDouble(QStringLiteral("1e309")).has_value());
    // Far below the smallest float, about 1.4e-45, a number becomes 0 and still counts as
    // converted.
    EXPECT_EQ(ParseSingle(QStringLiteral("1e-50")), 0.0f);
    // A text that does not fit gives back the second argument in place of an empty result.
    EXPECT_EQ(TextToSingle(QStringLiteral("1e39"), 7.0f), 7.0f);
}

// Spaces may come before the number but not after it, unlike in the decimal parser. The limits are
// not symmetric: 2147483648 fits only with a minus. The row of twenty nines is larger than even a
// 64-bit integer holds, so it catches a parser that wraps round before it checks the range.
TEST(NumberTextTest, IntegerConversion) {
    struct Case {
        const char *text;
        bool converts;
        int32_t value;
    };
    const Case cases[] = {
        {"1", true, 1},
        {" 01", true, 1},
        {"-1", true, -1},
        {"+7", true, 7},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"1.0", false, 0},
        {"1 ", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {" ", false, 0},
        {"$10", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
    };
    for (const Case &c : cases) {
        const std::optional<int32_t> value = ParseInteger(QString::fromLatin1(c.text));
        EXPECT_EQ(value.has_value(), c.converts) << '"' << c.text << '"';
        if (value && c.converts) {
            EXPECT_EQ(*value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(NumberColumnTest, OneNotationAndDigitCountPerColumn) {
    struct Case {
        const char *name;
        std::vector<double> values;
        QStringList texts;
    };
    const Case cases[] = {
        {"fitted values: the decimals the finest one needs",
         {1.5, 1.25, 0.5, -0.75},
         {"1.50", "1.25", "0.50", "-0.75"}},
        {"an exact fit: every residual zero", {0.0, 0.0, 0.0}, {"0", "0", "0"}},
        {"small residuals that fixed notation shows readably",
         {0.0125, -0.003, 0.0},
         {"0.0125", "-0.0030", "0.0000"}},
        {"residuals of widely different size: all scientific",
         {-3.76603e-05, 0.0012, 2.5e-6},
         {"-3.76603e-05", "1.20000e-03", "2.50000e-06"}},
        {"six significant digits, the whole numbers as they are",
         {1.0 / 3.0, 2.0},
         {"0.333333", "2.000000"}},
        {"large values beside ones with decimals",
         {143.41, 221.04, 1234567.8},
         {"143.41", "221.04", "1234567.80"}},
        {"too many digits before the point: scientific", {1e12, 1.0}, {"1e+12", "1e+00"}},
        {"rounding to six digits carries into the next power", {9.9999996}, {"10"}},
        {"no minus zero", {-0.0, 0.25}, {"0.00", "0.25"}},
        {"values that are not finite",
         {NAN, 1.5, INFINITY, -INFINITY},
         {"nan", "1.5", "inf", "-inf"}},
        {"no values", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColumnNumbers(c.values), c.texts);
    }
}

TEST(NumberColumnTest, EveryValueReadsBackToItsSignificantDigits) {
    // Whatever the mix of sizes, each text reads back to the value rounded to six significant
    // digits: one notation per column never drops a digit a row needs.
    std::mt19937 random(7);
    // The standard fixes the numbers of the generator but not how a distribution uses them, so
    // another standard library may draw other values from the same seed.
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-9, 9);
    for (int round = 0; round < 200; ++round) {
        std::vector<double> values;
        for (int i = 0; i < 5; ++i)
            values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
        const QStringList texts = ColumnNumbers(values);
        ASSERT_EQ(texts.size(), 5);
        // The first text decides the notation that the rows after it must share. The values are
        // finite, so an "e" can only come from an exponent.
        const bool scientific = texts.front().contains(u'e');
        for (size_t i = 0; i < values.size(); ++i) {
            const QString &text = texts[static_cast<qsizetype>(i)];
            EXPECT_EQ(text.contains(u'e'), scientific) << text.toStdString();
            // One digit before the point and five after it make six significant digits. The text
            // goes through the same rounding below, because a fixed form may carry more than six.
            const double rounded = QString::number(values[i], 'e', 5).toDouble();
            EXPECT_DOUBLE_EQ(QString::number(text.toDouble(), 'e', 5).toDouble(), rounded)
                << text.toStdString() << " for " << values[i];
        }
    }
}
} // namespace

namespace {
TEST(NumberTextTest, FastConversionAgreesWithTheFullOne) {
    // Short numbers take a fast path; it must give the value the full conversion gives.
    std::mt19937 random(866);
    for (int i = 0; i < 50000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        // Up to 22 digits, more than a 64-bit integer can hold, so the texts include both short
        // numbers and ones too long to gather in such an integer.
        const int digits = 1 + static_cast<int>(random() % 22);
        // The point may stand before the first digit, as in ".25"; when the draw equals the number
        // of digits, the loop never meets it and the text has no point.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 2)
            text += "e" + std::to_string(static_cast<int>(random() % 80) - 40);
        const std::optional<long double> fast = ParseExtended(QString::fromStdString(text));
        ASSERT_TRUE(fast.has_value()) << text;
        // Exact equality in long double: being close is not enough, since the result must not
        // depend on which path a text takes.
        EXPECT_EQ(*fast, Platform::DecimalToLongDouble(text.c_str(), nullptr)) << text;
    }
}
} // namespace
