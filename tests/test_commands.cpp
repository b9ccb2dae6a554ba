/*
 * Checks the texts exchanged with the instrument and the comparison of what it holds with a list.
 * The command builders are held to exact lines, a write's reply is judged accepted or not, and a
 * cell is turned into seven field texts and built again from six reply texts. CompareCells and
 * VerifyCells then work on whole lists, where two values count as the same if the instrument would
 * hold the same for both. Nearly all tests are tables of rows run through one loop, which names
 * the failing row by a trace or a streamed message.
 */
#include "base/number_text.h"
#include "base/text_rules.h"
#include "protocol/cell_compare.h"
#include "protocol/cell_fields.h"
#include "protocol/commands.h"
#include "support.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {
// A write of an empty text and a clear differ by one blank: field 7 written empty keeps the space
// after WR, while the clear addresses field 8 and ends in WR and the carriage return at once.
// Cells and fields are both passed counted from 1.
TEST(CommandsTest, CommandLines) {
    const std::pair<QString, const char *> cases[] = {
        {ReadCommand(1, 1), ":00000000 USERDATA.1.1 RD\r"},
        {ReadCommand(10, 6), ":00000000 USERDATA.10.6 RD\r"},
        {WriteCommand(1, 3, QStringLiteral("Brix")), ":00000000 USERDATA.1.3 WR Brix\r"},
        {WriteCommand(10, 1, QStringLiteral("x")), ":00000000 USERDATA.10.1 WR x\r"},
        {WriteCommand(1, 7, QString()), ":00000000 USERDATA.1.7 WR \r"},
        {ClearCommand(2), ":00000000 USERDATA.2.8 WR\r"},
        {StoreCommand(), ":00000000 USERDATA ST\r"},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(line, QString::fromLatin1(expected));
}

// A coefficient is written with at most eight significant digits and no trailing zeros, so zero is
// "0E+00". Every coefficient is followed by a blank, the last one too, which is why field 1 ends
// in a space while the temperatures and the format do not.
TEST(CommandsTest, FieldTextsOfTheSugarCell) {
    const std::array<QString, 7> texts = CellFieldTexts(SugarCell());
    const char *const expected[7] = {"-2.5E+00 1.25E+00 3.0000001E-01 0E+00 0E+00 ",
                                     "15 37.5",
                                     "Brix",
                                     "Sugar content",
                                     "%",
                                     "1 1 1",
                                     ""};
    // The index starts at 0 but fields are counted from 1 in the commands, so the message adds 1.
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], QString::fromLatin1(expected[i])) << "field " << i + 1;

    const std::array<QString, 7> defaults = CellFieldTexts(Measurand());
    EXPECT_EQ(defaults[0], QStringLiteral("0E+00 0E+00 0E+00 0E+00 0E+00 "));
    EXPECT_EQ(defaults[1], QStringLiteral("20 20"));
    // The first word is large and the third is prec, so a default cell has large 0 and prec 2.
    EXPECT_EQ(defaults[5], QStringLiteral("0 1 2"));
}

// The reply counts as accepted when the whole of it, without the blanks and line ends around it,
// reads as the integer 1. So " 01" and " +1" pass, " 1.0" fails although its value is equal, and "
// 1\rxx 0 2" fails because a leading 1 is not enough.
TEST(CommandsTest, WriteAcceptance) {
    const std::pair<const char *, bool> cases[] = {
        {" 1", true},    {"1", true},           {" 01", true},  {" 1 ", true},  {" 1\r\n", true},
        {" 1.0", false}, {" 2", false},         {" -1", false}, {" ok", false}, {"", false},
        {" ", false},    {" 1\rxx 0 2", false}, {" +1", true},
    };
    for (const auto &[reply, accepted] : cases)
        EXPECT_EQ(IsWriteAccepted(QString::fromLatin1(reply)), accepted) << '"' << reply << '"';
}

// Blanks, tabs and line ends in front of a word are skipped, but only a space ends it, and just
// that one space is taken with it. From "\t\r a\tb c" the word is "a\tb" and "c" remains; from "a
// b" the rest is " b", with the second space still there.
TEST(CommandsTest, NextWordTakesSpaceSeparatedWords) {
    struct Case {
        const char *text;
        const char *word;
        const char *rest;
    };
    const Case cases[] = {
        {" a b", "a", "b"},   {"a  b", "a", " b"},          {"  ", "", ""},  {"", "", ""},
        {"word", "word", ""}, {"\t\r a\tb c", "a\tb", "c"}, {"a ", "a", ""},
    };
    for (const Case &c : cases) {
        // NextWord shortens its argument to what is left, so each row needs its own variable,
        // checked after the call.
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(NextWord(text), QString::fromLatin1(c.word)) << '"' << c.text << '"';
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << '"' << c.text << '"';
        // The byte overload must split exactly as the string overload does, so it runs on the same
        // row.
        QByteArray bytes(c.text);
        EXPECT_EQ(NextWord(bytes), QByteArray(c.word));
        EXPECT_EQ(bytes, QByteArray(c.rest));
    }
}

// Lets a test hand over the replies as one braced list, in field order from the coefficients to
// the format. Field 7 is written but has no place here.
Measurand fromReplies(std::array<QString, 6> replies) {
    return CellFromFieldTexts(replies);
}

TEST(DeviceFieldsTest, ReadsTheSugarCell) {
    const Measurand cell = fromReplies({
        QStringLiteral(" -2.5E+00 1.25E+00 3.0000001E-01 0E+00 0E+00"),
        QStringLiteral(" 15 37.5"),
        QStringLiteral(" Brix"),
        QStringLiteral(" Sugar content"),
        QStringLiteral(" %"),
        QStringLiteral(" 1 1 1"),
    });
    EXPECT_EQ(cell, SugarCell());
}

// Odd replies are not refused: each field falls back to a usable value on its own. A row spoils
// one or more fields, and its check looks only at the values that depend on them.
TEST(DeviceFieldsTest, FallbacksAndLimits) {
    struct Case {
        const char *name;
        std::array<const char *, 6> replies;
        // A plain function pointer is enough because the checks capture nothing.
        void (*check)(const Measurand &);
    };
    const Case cases[] = {
        {"three coefficients",
         {" 1 2 3", " 20 20", " m", " c", " u", " 0 1 2"},
         [](const Measurand &m) {
             EXPECT_EQ(m.getCoef(2), 3.0f);
             EXPECT_EQ(m.getCoef(3), 0.0f);
             EXPECT_EQ(m.getCoef(4), 0.0f);
         }},
        {"seven coefficients use the first five",
         {" 1 2 3 4 5 6 7", " 20 20", " m", " c", " u", " 0 1 2"},
         [](const Measurand &m) { EXPECT_EQ(m.getCoef(4), 5.0f); }},
        {"words that are not numbers read as 0",
         {" x 2 1,5 1e39", " 20 20", " m", " c", " u", " 0 1 2"},
         [](const Measurand &m) {
             // "x" is no number, "1,5" has a comma for the decimal point, and 1e39 is beyond the
             // largest single, about 3.4e38. Each gives 0 in its own place, so the 2 between them
             // stays coefficient 1.
             EXPECT_EQ(m.getCoef(0), 0.0f);
             EXPECT_EQ(m.getCoef(1), 2.0f);
             EXPECT_EQ(m.getCoef(2), 0.0f);
             EXPECT_EQ(m.getCoef(3), 0.0f);
         }},
        {"missing maxT raised to 10",
         {" 0", " 25", " m", " c", " u", " 0 1 2"},
         [](const Measurand &m) {
             // Each temperature is limited by itself and not against the other, so minT may end up
             // above maxT, as 25 and 10 do here.
             EXPECT_EQ(m.getMinT(), 25.0f);
             EXPECT_EQ(m.getMaxT(), 10.0f);
         }},
        {"temperatures clamped",
         {" 0", " 5 70", " m", " c", " u", " 0 1 2"},
         [](const Measurand &m) {
             // Both temperatures are held to 10 to 60: 5 goes up to 10 and 70 comes down to 60.
             EXPECT_EQ(m.getMinT(), 10.0f);
             EXPECT_EQ(m.getMaxT(), 60.0f);
         }},
        {"large and prec limited",
         {" 0", " 20 20", " m", " c", " u", " 2 0 9"},
         [](const Measurand &m) {
             EXPECT_EQ(m.getLarge(), 1);
             // 6 is the upper limit of prec. A row below shows that -1 also ends there and not at
             // 0.
             EXPECT_EQ(m.getPrec(), 6u);
         }},
        {"format with one word",
         {" 0", " 20 20", " m", " c", " u", " 0"},
         [](const Measurand &m) {
             EXPECT_EQ(m.getLarge(), 0);
             // A missing word reads as 0, not as the prec of 2 that a default cell has.
             EXPECT_EQ(m.getPrec(), 0u);
         }},
        {"negative prec becomes 6",
         {" 0", " 20 20", " m", " c", " u", " 0 1 -1"},
         [](const Measurand &m) { EXPECT_EQ(m.getPrec(), 6u); }},
        {"empty captions and unit take the defaults",
         {"", "", "", "", "", ""},
         [](const Measurand &m) {
             EXPECT_EQ(m.getMenuCap(), QStringLiteral("user"));
             EXPECT_EQ(m.getCaption(), QStringLiteral("user data"));
             EXPECT_EQ(m.getUnit(), QStringLiteral("[no]"));
             // An empty reply does not leave the default of 20: the missing number is raised to
             // the lower limit, 10.
             EXPECT_EQ(m.getMinT(), 10.0f);
         }},
        {"only the framing space is removed from captions",
         {" 0", " 20 20", "  two", "   three", "  unit  ", " 0 1 2"},
         [](const Measurand &m) {
             // Captions lose one space only, so "  two" keeps its second one, while the unit is
             // trimmed at both ends.
             EXPECT_EQ(m.getMenuCap(), QStringLiteral(" two"));
             EXPECT_EQ(m.getCaption(), QStringLiteral("  three"));
             EXPECT_EQ(m.getUnit(), QStringLiteral("unit"));
         }},
        {"caption of 25 characters keeps 20",
         {" 0", " 20 20", " m", " abcdefghijklmnopqrstuvwxy", " u", " 0 1 2"},
         [](const Measurand &m) {
             // The framing space goes before the text is cut to 20. Cut first, the caption would
             // end at "s" with 19 letters.
             EXPECT_EQ(m.getCaption(), QStringLiteral("abcdefghijklmnopqrst"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::array<QString, 6> replies;
        for (size_t i = 0; i < replies.size(); ++i)
            replies[i] = QString::fromLatin1(c.replies[i]);
        c.check(CellFromFieldTexts(replies));
    }
}

// Captions of 13 and 20 characters must come back whole, which holds only if the framing space is
// not counted in their length.
TEST(DeviceFieldsTest, FullLengthCaptionsSurviveAWriteAndARead) {
    Measurand cell = SugarCell();
    cell.setMenuCap(QStringLiteral("Thirteen-char"));
    cell.setCaption(QStringLiteral("A caption of twenty!"));
    const std::array<QString, 7> written = CellFieldTexts(cell);
    // The reply framing puts one space in front of each field text.
    std::array<QString, 6> replies;
    for (size_t i = 0; i < replies.size(); ++i)
        replies[i] = u' ' + written[i];
    EXPECT_EQ(CellFromFieldTexts(replies), cell);
}
} // namespace

namespace {
// Two adjacent single-precision values whose coefficient texts are the same: they differ only
// beyond the eight digits the instrument receives.
std::pair<float, float> sameToTheInstrument() {
    // From 8 to 16 neighbouring singles lie 2^-20 apart, about 9.5E-07, while the eighth digit of
    // a number from 10 on steps by 1E-06. The values are closer than the texts, so two neighbours
    // soon share one.
    for (float value = 10.0f; value < 16.0f; value = std::nextafter(value, 16.0f)) {
        const float next = std::nextafter(value, 16.0f);
        if (FormatCoef(value) == FormatCoef(next))
            return {value, next};
    }
    // Reached only if no pair is found; the two equal values then fail the caller's ASSERT_NE.
    return {0.0f, 0.0f};
}

// The sugar cell, then `count` default cells.
Measurand_list sugarThenDefaults(int count) {
    Measurand_list cells;
    cells.append(SugarCell());
    for (int i = 0; i < count; ++i)
        cells.append(Measurand());
    return cells;
}

// The single a write of `sent` leaves in the instrument, and another single whose text is that of
// `sent`: 1.00000005e-4 is sent as "1E-04", which the instrument holds as 9.9999997E-05.
std::pair<float, float> heldAndSentOtherwise() {
    const float held = *ParseSingle(u"1E-04");
    return {held, std::nextafter(held, 1.0f)};
}

TEST(CompareTest, ListsAreTheSameWhenTheInstrumentHoldsTheSame) {
    // The rows copy these names with init captures, since a C++17 lambda cannot capture a
    // structured binding by name.
    const auto [close, closest] = sameToTheInstrument();
    ASSERT_NE(close, closest);
    const auto [held, sent] = heldAndSentOtherwise();
    // These two texts differ, yet the row using both values expects no difference. Comparing texts
    // alone would not do: "1E-04" read back as a single is the held value.
    ASSERT_EQ(FormatCoef(sent), QStringLiteral("1E-04"));
    ASSERT_EQ(FormatCoef(held), QStringLiteral("9.9999997E-05"));
    // Makes a list of one sugar cell with one change applied, so that a row differs from the plain
    // list only by what it names.
    auto with = [](auto change) {
        Measurand cell = SugarCell();
        change(cell);
        Measurand_list list;
        list.append(cell);
        return list;
    };
    const Measurand_list one = sugarThenDefaults(0);
    const Measurand_list two = sugarThenDefaults(1);
    struct Case {
        const char *name;
        Measurand_list a;
        Measurand_list b;
        // The expected lines count cells from 1 but coefficients from 0, and put the value from
        // `a` left of the bar.
        QStringList lines;
    };
    const Case cases[] = {
        {"equal", one, one, {}},
        {"a coefficient beyond eight digits",
         with([c = close](Measurand &m) { m.setCoef(2, c); }),
         with([c = closest](Measurand &m) { m.setCoef(2, c); }),
         {}},
        {"a coefficient whose text the instrument holds as another text of the same value",
         with([c = sent](Measurand &m) { m.setCoef(4, c); }),
         with([c = held](Measurand &m) { m.setCoef(4, c); }),
         {}},
        {"the neighbour of that value differs",
         with([c = held](Measurand &m) { m.setCoef(4, c); }),
         with([c = held](Measurand &m) { m.setCoef(4, std::nextafter(c, 0.0f)); }),
         {"cell 1 coef4: 9.9999997E-05 | 9.999999E-05"}},
        {"blanks and a tab at the end of the captions, which a reply cannot carry",
         with([](Measurand &m) {
             m.setMenuCap(QStringLiteral("Brix \t"));
             m.setCaption(QStringLiteral("Sugar content  "));
         }),
         one,
         {}},
        {"blanks in front of a caption are carried, and count",
         with([](Measurand &m) { m.setCaption(QStringLiteral(" Sugar content")); }),
         one,
         {"cell 1 caption:  Sugar content | Sugar content"}},
        {"a caption",
         one,
         with([](Measurand &m) { m.setCaption(QStringLiteral("Sugar")); }),
         {"cell 1 caption: Sugar content | Sugar"}},
        {"a unit",
         one,
         with([](Measurand &m) { m.setUnit(QStringLiteral("g/l")); }),
         {"cell 1 unit: % | g/l"}},
        {"prec and large",
         one,
         with([](Measurand &m) {
             // The setters run in the other order than the expected lines, which list large before
             // prec.
             m.setPrec(3);
             m.setLarge(0);
         }),
         {"cell 1 large: 1 | 0", "cell 1 prec: 1 | 3"}},
        {"a coefficient",
         one,
         with([](Measurand &m) { m.setCoef(0, 2.5f); }),
         {"cell 1 coef0: -2.5E+00 | 2.5E+00"}},
        {"a cell only in the file", two, one, {"cell 2: only in file.ucd"}},
        {"a cell only in the instrument", one, two, {"cell 2: only in instrument"}},
        {"two empty lists", Measurand_list(), Measurand_list(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        for (const CellDifference &difference : CompareCells(c.a, c.b))
            lines << DifferenceLine(difference, QStringLiteral("file.ucd"),
                                    QStringLiteral("instrument"));
        EXPECT_EQ(lines, c.lines);
    }
}

// Compared with what a read gave: a list that ended in silence may go on in the instrument, so it
// is never the same, even where the cells read match.
TEST(CompareTest, ReadThatEndedInSilenceIsNotRead) {
    const Measurand_list one = sugarThenDefaults(0);
    const Measurand_list two = sugarThenDefaults(1);
    struct Case {
        const char *name;
        Measurand_list expected;
        Measurand_list read;
        bool complete;
        Verification verification;
        // Stays 0 for a list that ended in silence, even when cells are missing: two against one
        // gives one difference if the read was complete and none if it was not, as the second cell
        // may just not have been read.
        size_t differences;
    };
    const Case cases[] = {
        {"the same, complete", one, one, true, Verification::Same, 0},
        {"the same cells, ended in silence", one, one, false, Verification::NotRead, 0},
        {"fewer cells, ended in silence", two, one, false, Verification::NotRead, 0},
        {"fewer cells, complete", two, one, true, Verification::Different, 1},
        {"two empty lists, ended in silence", Measurand_list(), Measurand_list(), false,
         Verification::NotRead, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VerifiedCells verified = VerifyCells(c.expected, c.read, c.complete);
        EXPECT_EQ(verified.verification, c.verification);
        EXPECT_EQ(verified.differences.size(), c.differences);
    }
}
} // namespace
