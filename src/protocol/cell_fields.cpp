#include "cell_fields.h"

#include "base/number_text.h"
#include "base/text_rules.h"

namespace {
// The reply framing puts one space in front of every reply text; the captions are taken without
// it, so that a caption of full length survives a write and a read whole.
QString withoutFramingSpace(const QString &text) {
    return text.startsWith(u' ') ? text.mid(1) : text;
}
} // namespace

std::array<QString, 7> CellFieldTexts(const Measurand &cell) {
    std::array<QString, 7> texts;
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        texts[0] += FormatCoef(cell.getCoef(i)) + u' ';
    texts[1] = FormatTemp(cell.getMinT()) + u' ' + FormatTemp(cell.getMaxT());
    texts[2] = cell.getMenuCap();
    texts[3] = cell.getCaption();
    texts[4] = cell.getUnit();
    texts[5] =
        QString::number(cell.getLarge()) + QStringLiteral(" 1 ") + QString::number(cell.getPrec());
    return texts;
}

Measurand CellFromFieldTexts(const std::array<QString, 6> &texts) {
    Measurand cell;
    QString coefficients = texts[0] + u' ';
    for (int i = 0; i < Measurand::kCoefCount && !coefficients.isEmpty(); ++i)
        cell.setCoef(i, TextToSingle(NextWord(coefficients), 0.0f));

    QString temperatures = texts[1] + u' ';
    cell.setMinT(TextToSingle(NextWord(temperatures), 0.0f));
    cell.setMaxT(TextToSingle(NextWord(temperatures), 0.0f));

    cell.setMenuCap(withoutFramingSpace(texts[2]));
    cell.setCaption(withoutFramingSpace(texts[3]));
    cell.setUnit(texts[4]);

    QString format = texts[5] + u' ';
    cell.setLarge(TextToInteger(NextWord(format), 0) != 0 ? 1 : 0);
    NextWord(format); // always 1; not used
    cell.setPrec(static_cast<uint32_t>(TextToInteger(NextWord(format), 0)));
    return cell;
}
