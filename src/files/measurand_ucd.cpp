// A cell's twelve field lines in a .ucd file.

#include "model/measurand.h"

#include "protocol/number_text.h"
#include "ucd_stream.h"

Measurand::Measurand(UcdReader &stream) : Measurand() {
    // Each field takes one line while the stream has not failed, also the empty line of the very
    // read that fails; once it has failed, the remaining fields keep their defaults.
    auto field = [&stream](auto &&apply) {
        if (!stream.failed())
            apply(stream.readText());
    };
    auto number = [](const QString &text) { return TextToSingle(text, 0.0f); };
    auto integer = [](const QString &text) { return TextToInteger(text, 0); };

    for (int i = 0; i < kCoefCount; ++i)
        field([&](const QString &text) { setCoef(i, number(text)); });
    field([&](const QString &text) { setMenuCap(text); });
    field([&](const QString &text) { setCaption(text); });
    field([&](const QString &text) { setMinT(number(text)); });
    field([&](const QString &text) { setMaxT(number(text)); });
    field([&](const QString &text) { setLarge(integer(text) != 0 ? 1 : 0); });
    field([&](const QString &text) { setUnit(text); });
    field([&](const QString &text) { setPrec(static_cast<uint32_t>(integer(text))); });
}

void Measurand::writeTo(UcdWriter &stream) const {
    auto number = [&stream](float value) {
        const QByteArray text = FormatUcdNumber(value);
        stream.writeAscii(text.constData(), text.size());
    };
    for (int i = 0; i < kCoefCount; ++i)
        number(getCoef(i));
    stream.writeLine(getMenuCap());
    stream.writeLine(getCaption());
    number(getMinT());
    number(getMaxT());
    stream.writeAscii(getLarge() != 0 ? "1" : "0", 1);
    stream.writeLine(getUnit());
    const QByteArray digits = QByteArray::number(getPrec());
    stream.writeAscii(digits.constData(), digits.size());
}
