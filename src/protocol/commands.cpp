#include "commands.h"

#include "model/text_rules.h"
#include "number_text.h"

namespace {
const QString kPrefix = QStringLiteral(":00000000 USERDATA");

QString cellField(uint32_t cell, uint32_t field) {
    return kPrefix + u'.' + QString::number(cell) + u'.' + QString::number(field);
}

unsigned codeOf(QChar c) {
    return c.unicode();
}
unsigned codeOf(char c) {
    return static_cast<unsigned char>(c);
}

template <typename Text> Text nextWord(Text &text) {
    qsizetype start = 0;
    while (start < text.size() && codeOf(text.at(start)) <= 0x20)
        ++start;
    text.remove(0, start);
    const qsizetype space = text.indexOf(typename Text::value_type(u' '));
    if (space >= 0) {
        Text word = text.left(space);
        text.remove(0, space + 1);
        return word;
    }
    Text word = text;
    text.clear();
    return word;
}
} // namespace

QString ReadCommand(uint32_t cell, uint32_t field) {
    return cellField(cell, field) + QStringLiteral(" RD\r");
}

QString WriteCommand(uint32_t cell, uint32_t field, const QString &text) {
    return cellField(cell, field) + QStringLiteral(" WR ") + text + u'\r';
}

QString ClearCommand(uint32_t cell) {
    return cellField(cell, 8) + QStringLiteral(" WR\r");
}

QString StoreCommand() {
    return kPrefix + QStringLiteral(" ST\r");
}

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

bool IsWriteAccepted(const QString &reply) {
    return TextToInteger(TrimBlanks(reply), 0) == 1;
}

QString NextWord(QString &text) {
    return nextWord(text);
}

QByteArray NextWord(QByteArray &bytes) {
    return nextWord(bytes);
}
