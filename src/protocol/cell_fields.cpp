/*
 * Turns a cell into the texts of its fields and such texts back into a cell. CellNamedTexts
 * formats the single values, and CellFieldTexts joins them into the seven texts of a write,
 * picking them by index. CellFromFieldTexts goes the other way, taking the words off the front of
 * each text in the order they were joined.
 */
#include "cell_fields.h"

#include "base/number_text.h"
#include "base/text_rules.h"

namespace {
// The reply framing puts one space in front of every reply text; the captions are taken without
// it, so that a caption of full length survives a write and a read whole.
QString withoutFramingSpace(const QString &text) {
    // One space at most is removed, so a caption that itself begins with a space keeps it: "  AB"
    // becomes " AB".
    return text.startsWith(u' ') ? text.mid(1) : text;
}
} // namespace

NamedFieldTexts CellNamedTexts(const Measurand &cell) {
    using Kind = NamedFieldText::Kind;
    // CellFieldTexts relies on these positions: moving or inserting an entry means changing its
    // indexes too.
    return {{{"coef0", FormatCoef(cell.getCoef(0)), Kind::Number},
             {"coef1", FormatCoef(cell.getCoef(1)), Kind::Number},
             {"coef2", FormatCoef(cell.getCoef(2)), Kind::Number},
             {"coef3", FormatCoef(cell.getCoef(3)), Kind::Number},
             {"coef4", FormatCoef(cell.getCoef(4)), Kind::Number},
             {"menuCap", cell.getMenuCap(), Kind::Text},
             {"caption", cell.getCaption(), Kind::Text},
             {"minT", FormatTemp(cell.getMinT()), Kind::Number},
             {"maxT", FormatTemp(cell.getMaxT()), Kind::Number},
             {"large", QString::number(cell.getLarge()), Kind::Integer},
             {"unit", cell.getUnit(), Kind::Text},
             {"prec", QString::number(cell.getPrec()), Kind::Integer}}};
}

std::array<QString, 7> CellFieldTexts(const Measurand &cell) {
    const NamedFieldTexts named = CellNamedTexts(cell);
    auto text = [&named](size_t index) { return named[index].text; };
    // Entry 6 is never assigned and so stays the empty text of field 7.
    std::array<QString, 7> texts;
    for (size_t i = 0; i < Measurand::kCoefCount; ++i)
        texts[0] += text(i) + u' ';
    texts[1] = text(7) + u' ' + text(8);
    texts[2] = text(5);
    texts[3] = text(6);
    texts[4] = text(10);
    // With large 1 and prec 3 this gives "1 1 3".
    texts[5] = text(9) + QStringLiteral(" 1 ") + text(11);
    return texts;
}

Measurand CellFromFieldTexts(const std::array<QString, 6> &texts) {
    Measurand cell;
    QString coefficients = texts[0] + u' ';
    // Each NextWord call takes the next coefficient, so the order of the calls assigns the powers.
    // The loop ends early once the text is used up.
    for (int i = 0; i < Measurand::kCoefCount && !coefficients.isEmpty(); ++i)
        cell.setCoef(i, TextToSingle(NextWord(coefficients), 0.0f));

    QString temperatures = texts[1] + u' ';
    cell.setMinT(TextToSingle(NextWord(temperatures), 0.0f));
    cell.setMaxT(TextToSingle(NextWord(temperatures), 0.0f));

    cell.setMenuCap(withoutFramingSpace(texts[2]));
    cell.setCaption(withoutFramingSpace(texts[3]));
    cell.setUnit(texts[4]);

    QString format = texts[5] + u' ';
    // Any number other than 0 becomes 1. From "1 1 3" the three calls take 1, 1 and 3, so the
    // middle one must stay for prec to get the 3.
    cell.setLarge(TextToInteger(NextWord(format), 0) != 0 ? 1 : 0);
    NextWord(format); // always 1; not used
    cell.setPrec(static_cast<uint32_t>(TextToInteger(NextWord(format), 0)));
    return cell;
}
