// The cell an instrument describes with the six texts it returns for fields 1 to 6.

#include "model/measurand.h"

#include "commands.h"
#include "number_text.h"

namespace {
// The reply framing puts one space in front of every reply text; the captions are taken without
// it, so that a caption of full length survives a write and a read whole.
QString withoutFramingSpace(const QString &text) {
    return text.startsWith(u' ') ? text.mid(1) : text;
}
} // namespace

Measurand::Measurand(const std::array<QString, 6> &deviceFields) : Measurand() {
    QString coefficients = deviceFields[0] + u' ';
    for (int i = 0; i < kCoefCount && !coefficients.isEmpty(); ++i)
        setCoef(i, TextToSingle(NextWord(coefficients), 0.0f));

    QString temperatures = deviceFields[1] + u' ';
    setMinT(TextToSingle(NextWord(temperatures), 0.0f));
    setMaxT(TextToSingle(NextWord(temperatures), 0.0f));

    setMenuCap(withoutFramingSpace(deviceFields[2]));
    setCaption(withoutFramingSpace(deviceFields[3]));
    setUnit(deviceFields[4]);

    QString format = deviceFields[5] + u' ';
    setLarge(TextToInteger(NextWord(format), 0) != 0 ? 1 : 0);
    NextWord(format);
    setPrec(static_cast<uint32_t>(TextToInteger(NextWord(format), 0)));
}
