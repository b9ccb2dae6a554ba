/*
 * Checks a cell's setters and defaults, the polynomial evaluator, the list of cells and the
 * sampling of a curve. Text rules are driven from one table of setter and getter pairs, and
 * numbers are compared exactly, so a change in the last bit shows. The default texts of a cell
 * come from the messages installed for the whole process, so the tests need the English ones in
 * place, and a test that swaps them has to put them back. The curve test takes its expected values
 * from the evaluator that the tests before it check.
 */
#include "model/curve.h"
#include "model/message_texts.h"
#include "model/mlist.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
QString repeated(QChar c, int count) {
    return QString(count, c);
}

// A row names its setter and getter by member pointer, so one loop can drive the menu text, the
// caption and the unit. The two pointers must belong to the same text, or the row compares a text
// it never set.
struct TextCase {
    const char *name;
    void (Measurand::*set)(const QString &);
    QString (Measurand::*get)() const;
    QString input;
    QString stored;
};

// The three expected texts hold only while the English messages are installed, since a cell takes
// its defaults from them when it is made.
TEST(MeasurandTest, DefaultCellHoldsTheDefaults) {
    const Measurand cell;
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        EXPECT_EQ(cell.getCoef(i), 0.0f);
    EXPECT_EQ(cell.getMenuCap(), QStringLiteral("user"));
    EXPECT_EQ(cell.getCaption(), QStringLiteral("user data"));
    EXPECT_EQ(cell.getUnit(), QStringLiteral("[no]"));
    EXPECT_EQ(cell.getMinT(), 20.0f);
    EXPECT_EQ(cell.getMaxT(), 20.0f);
    EXPECT_EQ(cell.getLarge(), 0);
    EXPECT_EQ(cell.getPrec(), 2u);
}

// Menu texts and units are cut to 13 characters and captions to 20; control characters become
// spaces one for one. Only the unit is trimmed, and before the cut: two spaces and 14 letters make
// 16 characters, trimming leaves 14 and the cut 13, where cutting first would have left 11. The
// default replaces a text that is empty at the end, so a lone space gives "[no]" as a unit but
// stays as it is in a menu text.
TEST(MeasurandTest, TextSettersCorrectInsteadOfRejecting) {
    const TextCase cases[] = {
        {"menu 14 cut to 13", &Measurand::setMenuCap, &Measurand::getMenuCap,
         QStringLiteral("ABCDEFGHIJKLMN"), QStringLiteral("ABCDEFGHIJKLM")},
        {"menu 13 whole", &Measurand::setMenuCap, &Measurand::getMenuCap,
         QStringLiteral("ABCDEFGHIJKLM"), QStringLiteral("ABCDEFGHIJKLM")},
        {"menu empty", &Measurand::setMenuCap, &Measurand::getMenuCap, QString(),
         QStringLiteral("user")},
        {"menu two spaces kept", &Measurand::setMenuCap, &Measurand::getMenuCap,
         QStringLiteral("  "), QStringLiteral("  ")},
        {"caption 21 cut to 20", &Measurand::setCaption, &Measurand::getCaption, repeated(u'c', 21),
         repeated(u'c', 20)},
        {"caption leading space counts", &Measurand::setCaption, &Measurand::getCaption,
         u' ' + repeated(u'c', 24), u' ' + repeated(u'c', 19)},
        {"caption empty", &Measurand::setCaption, &Measurand::getCaption, QString(),
         QStringLiteral("user data")},
        {"unit trimmed", &Measurand::setUnit, &Measurand::getUnit, QStringLiteral("  kg/m^3  "),
         QStringLiteral("kg/m^3")},
        {"unit control chars trimmed, inner ones spaces", &Measurand::setUnit, &Measurand::getUnit,
         QStringLiteral("\t g \x01m\r\n"), QStringLiteral("g  m")},
        {"unit single space", &Measurand::setUnit, &Measurand::getUnit, QStringLiteral(" "),
         QStringLiteral("[no]")},
        {"unit 14 cut after trimming", &Measurand::setUnit, &Measurand::getUnit,
         QStringLiteral("  ") + repeated(u'u', 14), repeated(u'u', 13)},
        {"menu LF becomes a space", &Measurand::setMenuCap, &Measurand::getMenuCap,
         QStringLiteral("a\nb"), QStringLiteral("a b")},
        {"menu of one LF is a space, not the default", &Measurand::setMenuCap,
         &Measurand::getMenuCap, QStringLiteral("\n"), QStringLiteral(" ")},
        {"caption CR LF becomes two spaces", &Measurand::setCaption, &Measurand::getCaption,
         QStringLiteral("a\r\nb"), QStringLiteral("a  b")},
        {"caption lone CR at the end", &Measurand::setCaption, &Measurand::getCaption,
         QStringLiteral("cut\r"), QStringLiteral("cut ")},
        {"caption tab, other controls and DEL become spaces", &Measurand::setCaption,
         &Measurand::getCaption, QStringLiteral("a\tb\x01\x1F\x7F"), QStringLiteral("a b   ")},
        {"menu NUL and ESC become spaces", &Measurand::setMenuCap, &Measurand::getMenuCap,
         QString(QChar(0)) + QStringLiteral("\x1B[2J"), QStringLiteral("  [2J")},
        {"caption C1 and other letters stay", &Measurand::setCaption, &Measurand::getCaption,
         QStringLiteral("\u009B\u00B3\u2126"), QStringLiteral("\u009B\u00B3\u2126")},
        {"unit inner CR becomes a space", &Measurand::setUnit, &Measurand::getUnit,
         QStringLiteral("kg\rm\n"), QStringLiteral("kg m")},
        {"Cyrillic counts one each", &Measurand::setMenuCap, &Measurand::getMenuCap,
         QStringLiteral("\u041F\u043B\u043E\u0442\u043D\u043E\u0441\u0442\u044C \u0441\u0430\u0445"
                        "\u0430\u0440"),
         QStringLiteral(
             "\u041F\u043B\u043E\u0442\u043D\u043E\u0441\u0442\u044C \u0441\u0430\u0445")},
    };
    // A new cell for each row keeps a text stored by one row from passing for the result of the
    // next.
    for (const TextCase &c : cases) {
        Measurand cell;
        (cell.*c.set)(c.input);
        EXPECT_EQ((cell.*c.get)(), c.stored) << c.name;
    }
}

// The default text has 16 letters, over the menu's 13. A new cell takes it whole, while setting an
// empty text falls back to the same default and then cuts it to "sixteen-lette".
TEST(MeasurandTest, LongDefaultTextIsKeptByTheConstructorButCutByTheSetter) {
    const MessageTexts saved = Messages();
    MessageTexts texts = saved;
    texts.rsUserMenuCap = QStringLiteral("sixteen-letters!");
    SetMessages(texts);
    // Made after SetMessages, because the constructor reads the messages installed at that moment.
    Measurand cell;
    EXPECT_EQ(cell.getMenuCap(), QStringLiteral("sixteen-letters!"));
    cell.setMenuCap(QString());
    EXPECT_EQ(cell.getMenuCap(), QStringLiteral("sixteen-lette"));
    // The messages outlive the test, so leaving the long text installed would break later checks
    // of the default "user". The checks above are EXPECTs, which go on after a failure and so
    // still reach this line.
    SetMessages(saved);
}

TEST(MeasurandTest, NumberSettersKeepTheirLimits) {
    struct Case {
        float input;
        float stored;
    };
    // Both temperatures are held within 10 to 60, ends included. The last row is the largest float
    // below 10, which shows that the limit has no tolerance.
    const Case temperatures[] = {{5.0f, 10.0f},
                                 {75.5f, 60.0f},
                                 {10.0f, 10.0f},
                                 {60.0f, 60.0f},
                                 {37.5f, 37.5f},
                                 {-1.0f, 10.0f},
                                 {std::nextafter(10.0f, 0.0f), 10.0f}};
    for (const Case &c : temperatures) {
        Measurand cell;
        cell.setMinT(c.input);
        cell.setMaxT(c.input);
        EXPECT_EQ(cell.getMinT(), c.stored) << c.input;
        EXPECT_EQ(cell.getMaxT(), c.stored) << c.input;
    }
    Measurand cell;
    cell.setMinT(55.0f); // nothing keeps minT at or below maxT
    EXPECT_EQ(cell.getMinT(), 55.0f);
    EXPECT_EQ(cell.getMaxT(), 20.0f);

    // The precision is unsigned, so -1 arrives as 4294967295 and is held to 6, not to 0.
    const std::pair<uint32_t, uint32_t> precs[] = {
        {7, 6}, {0, 0}, {6, 6}, {static_cast<uint32_t>(-1), 6}};
    for (const auto &[input, stored] : precs) {
        cell.setPrec(input);
        EXPECT_EQ(cell.getPrec(), stored) << input;
    }
}

// The valid indexes are 0 to 4. Outside them a write does nothing and a read gives 0.
TEST(MeasurandTest, CoefficientIndexOutsideRangeIsIgnored) {
    Measurand cell;
    cell.setCoef(4, 2.5f);
    cell.setCoef(5, 1.0f);
    cell.setCoef(-1, 1.0f);
    EXPECT_EQ(cell.getCoef(4), 2.5f);
    EXPECT_EQ(cell.getCoef(5), 0.0f);
    EXPECT_EQ(cell.getCoef(-1), 0.0f);
    // Reading index 5 gives 0 whether the write was dropped or landed elsewhere; comparing with a
    // cell where only index 4 was set can show a stray write.
    EXPECT_EQ(cell, [] {
        Measurand expected;
        expected.setCoef(4, 2.5f);
        return expected;
    }());
}

// The constant term comes first in the array. With five ones at x = 2 the running result is 1, 3,
// 7, 15, 31. A count of 0 reads no coefficient and gives 0.
TEST(EvalPolynomialTest, EvaluatesByHornersRule) {
    const double zero[5] = {0, 0, 0, 0, 0};
    const double one[5] = {1, 0, 0, 0, 0};
    const double line[5] = {1, 2, 0, 0, 0};
    const double quartic[5] = {1, 1, 1, 1, 1};
    EXPECT_EQ(EvalPolynomial(zero, 5, 0.8667), 0.0);
    EXPECT_EQ(EvalPolynomial(one, 5, 123.0), 1.0);
    EXPECT_EQ(EvalPolynomial(line, 5, 0.8667), 1.0 + 2.0 * 0.8667);
    EXPECT_EQ(EvalPolynomial(quartic, 5, 2.0), 31.0);
    EXPECT_EQ(EvalPolynomial(quartic, 0, 2.0), 0.0);
    // Huge coefficients leave the double range: the result is infinite, not a crash.
    const double huge[5] = {0, 0, 0, 0, std::numeric_limits<float>::max()};
    EXPECT_TRUE(std::isinf(EvalPolynomial(huge, 5, 1e100)));
}

TEST(EvalPolynomialTest, IntermediateStepsUseExtendedPrecision) {
    // x*r + c with x*r exact only at extended precision: 1 + 2^-60 rounds to 1 in double, but
    // (1 + 2^-30)^2 - 1 keeps its 2^-30 terms when the product is not rounded to double first.
    const double x = 1.0 + std::ldexp(1.0, -30);
    const double c[2] = {-1.0, x};
    // The product is 1 + 2^-29 + 2^-60, which needs 61 bits. A double has 53 and would lose the
    // last term; after the 1 is taken away, what is left fits a double exactly.
    EXPECT_EQ(EvalPolynomial(c, 2, x), std::ldexp(1.0, -29) + std::ldexp(1.0, -60));
}

// The 10 given to the constructor adds no cells. Each cell carries its number in coefficient 0, so
// that after a removal the test can tell which cells are left and in what order.
TEST(MeasurandListTest, ListOperations) {
    Measurand_list list(10);
    EXPECT_EQ(list.count(), 0u);
    for (int i = 0; i < 3; ++i) {
        list.appendDefault();
        list.item(static_cast<size_t>(i)).setCoef(0, static_cast<float>(i));
    }
    list.removeAt(3); // out of range: nothing
    EXPECT_EQ(list.count(), 3u);
    list.removeAt(0);
    // An ASSERT, since the next two lines would read past the end of a shorter list.
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.item(0).getCoef(0), 1.0f);
    EXPECT_EQ(list.item(1).getCoef(0), 2.0f);

    // A copy has cells of its own: changing one leaves the source as it was.
    Measurand_list copy = list;
    copy.item(0).setCaption(QStringLiteral("changed"));
    EXPECT_EQ(list.item(0).getCaption(), QStringLiteral("user data"));

    Measurand_list seven;
    for (int i = 0; i < 7; ++i)
        seven.append(Measurand());
    Measurand_list empty;
    empty.swap(seven);
    EXPECT_EQ(empty.count(), 7u);
    EXPECT_EQ(seven.count(), 0u);
    // Swapping a list with itself must keep its cells; an exchange that empties one side first
    // would lose them.
    empty.swap(empty);
    EXPECT_EQ(empty.count(), 7u);
    empty.clear();
    EXPECT_EQ(empty.count(), 0u);
}
} // namespace

namespace {
// Eleven points over 0 to 1e80 lie 1e79 apart. Already at the second, 3e38 times (1e79)^4 is about
// 3e354, far over the double limit of about 1.8e308. Such a point stays in the list with its
// density but without a value, so the count is still 11.
TEST(CurveTest, SamplesEvenlyAndLeavesOutWhatIsNotFinite) {
    Measurand cell;
    cell.setCoef(1, 2.0f);
    cell.setCoef(4, 3e38f);
    // From 0 to 1e80 the value overflows a double beyond about 1e67.
    const std::vector<CurvePoint> points = SampleCurve(cell, 0.0, 1e80, 11);
    ASSERT_EQ(points.size(), 11u);
    EXPECT_EQ(points.front().density, 0.0);
    // Exact equality: the last point has to be the given end itself, with no drift from added
    // steps.
    EXPECT_EQ(points.back().density, 1e80);
    // The cell stores its coefficients as floats, so the expected value starts from the float
    // 3e38f widened to double; the double 3e38 is a slightly different number.
    const double coefficients[5] = {0.0, 2.0, 0.0, 0.0, static_cast<double>(3e38f)};
    int finite = 0;
    for (const CurvePoint &point : points) {
        const double value = EvalPolynomial(coefficients, 5, point.density);
        EXPECT_EQ(point.value.has_value(), std::isfinite(value)) << point.density;
        if (point.value) {
            EXPECT_EQ(*point.value, value);
            ++finite;
        }
    }
    EXPECT_EQ(finite, 1);                                 // only density 0
    EXPECT_EQ(SampleCurve(cell, 0.5, 1.5, 1).size(), 2u); // at least both ends
}
} // namespace
