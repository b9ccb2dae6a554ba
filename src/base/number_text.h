#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The number texts of the program. All use '.' as the decimal point whatever the locale, and
// round halves away from zero on the exact decimal digits of the value.

// A coefficient as the editor shows it and the instrument receives it: scientific notation with
// at most 8 significant digits, trailing zeros dropped, an exponent with a sign and at least two
// digits (1000 gives "1E+03", 1234.5 gives "1.2345E+03"); zero gives "0E+00".
QString FormatCoef(float value);
// A temperature: at most two decimals, no trailing zeros, no zero before the point (20 gives
// "20", 0.5 gives ".5"); a value that rounds to zero gives the empty text.
QString FormatTemp(float value);
// A density: five decimals, at least one digit before the point (1 gives "1.00000").
QString FormatDensity(double value);
// The display preview's value: fixed with `prec` decimals and at most 10 significant digits,
// scientific when more than 10 digits would stand before the point. `value` must be finite.
QString FormatValue(double value, uint32_t prec);

// Decimal number: optional spaces, optional sign, digits with at most one '.', an optional
// exponent, optional spaces; nothing else. Read at extended precision; a value beyond the
// extended range does not convert.
std::optional<long double> ParseExtended(QStringView text);
// The same, rounded to single precision; a value beyond the single range does not convert.
std::optional<float> ParseSingle(QStringView text);
// The same, rounded to double precision; a value beyond the double range does not convert.
std::optional<double> ParseDouble(QStringView text);
// A number a person typed (the editor, a measurement table): a decimal comma is read as the decimal
// point, so 1211,5 is 1211.5; otherwise the decimal-number rule above (1,2,3 or 1.5,2 is no
// number).
std::optional<double> ParseTypedDouble(QStringView text);
std::optional<float> ParseTypedSingle(QStringView text);
// Integer: optional spaces, optional sign, decimal digits, nothing after; within 32 bits signed.
std::optional<int32_t> ParseInteger(QStringView text);

// The number forms of files.
// A .ucd number: general notation with six significant digits when that reads back to the same
// single-precision value, otherwise with the fewest of 7, 8 or 9 digits that do.
QByteArray FormatUcdNumber(float value);
// A JSON number: the shortest text that reads back to the same single-precision value.
QByteArray ShortestNumber(float value);
// The shortest text that reads back to the same double-precision value (measurements, residuals).
QByteArray ShortestNumber(double value);
// A number taken as an integer: nothing when it has a fraction or lies beyond 32 bits signed.
std::optional<int32_t> IntegerOf(double value);

// True when two single-precision values have the same bits (so 0 and -0 differ, and a NaN equals
// itself): how the program tells whether a number survived a text unchanged.
bool SameBits(float a, float b);

inline float TextToSingle(QStringView text, float fallback) {
    return ParseSingle(text).value_or(fallback);
}
inline int32_t TextToInteger(QStringView text, int32_t fallback) {
    return ParseInteger(text).value_or(fallback);
}
