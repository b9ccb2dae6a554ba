/*
 * Holds a cell's values within their limits and evaluates its polynomial. The text setters clean
 * the input first and then share one helper for default and length, while the numeric ones clamp.
 * Evaluation widens the stored singles to double and runs Horner's scheme. The defaults come from
 * the message texts, so these must be installed before a cell is built or a text set.
 */
#include "measurand.h"

#include "base/number_text.h"
#include "base/text_rules.h"
#include "message_texts.h"

namespace {
// An empty text becomes the default; then the text is cut to its limit in UTF-16 code units.
// Control characters were turned into spaces before (a text stands on a line of its own in a file
// and in a command line).
QString limitText(const QString &text, const QString &defaultText, int limit) {
    // The default is chosen before the cut, so a default longer than the limit is shortened too.
    const QString &chosen = text.isEmpty() ? defaultText : text;
    return chosen.size() > limit ? chosen.left(limit) : chosen;
}

float clampTemperature(float value) {
    if (value < Measurand::kMinTemperature)
        return Measurand::kMinTemperature;
    if (value > Measurand::kMaxTemperature)
        return Measurand::kMaxTemperature;
    return value;
}

} // namespace

Measurand::Measurand()
    : menuCap(Messages().rsUserMenuCap), caption(Messages().rsUserCap),
      unit(Messages().rsUserUnit) {}

bool Measurand::KeepsMenuCap(const QString &text) {
    return text.size() <= kMenuCapLimit;
}

bool Measurand::KeepsCaption(const QString &text) {
    return text.size() <= kCaptionLimit;
}

bool Measurand::KeepsUnit(const QString &text) {
    // Measured after trimming, as setUnit cuts after trimming: 13 characters between blanks still
    // fit.
    return TrimBlanks(text).size() <= kUnitLimit;
}

float Measurand::getCoef(int index) const {
    // An index outside 0 to 4 reads as 0, and setCoef ignores it.
    return index >= 0 && index < kCoefCount ? coef[static_cast<size_t>(index)] : 0.0f;
}

void Measurand::setCoef(int index, float value) {
    if (index >= 0 && index < kCoefCount)
        coef[static_cast<size_t>(index)] = value;
}

void Measurand::setMenuCap(const QString &text) {
    menuCap = limitText(WithoutControls(text), Messages().rsUserMenuCap, kMenuCapLimit);
}

void Measurand::setCaption(const QString &text) {
    caption = limitText(WithoutControls(text), Messages().rsUserCap, kCaptionLimit);
}

void Measurand::setMinT(float value) {
    minT = clampTemperature(value);
}

void Measurand::setMaxT(float value) {
    maxT = clampTemperature(value);
}

void Measurand::setUnit(const QString &text) {
    // Controls become spaces before the trim, so one at either end goes too; a unit of blanks
    // alone ends as the default.
    unit = limitText(TrimBlanks(WithoutControls(text)), Messages().rsUserUnit, kUnitLimit);
}

void Measurand::setPrec(uint32_t digits) {
    prec = digits > kMaxPrec ? kMaxPrec : digits;
}

double Measurand::valueAt(double density) const {
    return EvalCoefficients(coef, density);
}

double EvalCoefficients(const Measurand::Coefficients &c, double x) {
    double coefficients[Measurand::kCoefCount];
    for (size_t i = 0; i < c.size(); ++i)
        coefficients[i] = static_cast<double>(c[i]);
    return EvalPolynomial(coefficients, Measurand::kCoefCount, x);
}

bool operator==(const Measurand &a, const Measurand &b) {
    for (size_t i = 0; i < a.coef.size(); ++i) {
        // With == a NaN coefficient would make a cell unequal to its own copy.
        if (!SameBits(a.coef[i], b.coef[i]))
            return false;
    }
    return a.menuCap == b.menuCap && a.caption == b.caption && SameBits(a.minT, b.minT) &&
           SameBits(a.maxT, b.maxT) && a.large == b.large && a.unit == b.unit && a.prec == b.prec;
}

double EvalPolynomial(const double *c, int n, double x) {
    // Without this, n = 0 would read c[-1] below.
    if (n <= 0)
        return 0.0;
    // For c = {1, 2, 3} and x = 2, r goes 3, then 3 * 2 + 2 = 8, then 8 * 2 + 1 = 17.
    double r = c[n - 1];
    for (int i = n - 2; i >= 0; --i) {
        const long double product = static_cast<long double>(x) * static_cast<long double>(r);
        const long double sum = product + static_cast<long double>(c[i]);
        r = static_cast<double>(sum);
    }
    return r;
}
