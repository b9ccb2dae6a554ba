#include "number_text.h"

#include "exact_decimal.h"
#include "platform.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
QString toQString(const std::string &text) {
    return QString::fromLatin1(text);
}

// The digits standing for the powers from `high` down to `low`.
std::string digitRun(const DecimalDigits &value, int high, int low) {
    std::string out;
    for (int power = high; power >= low; --power)
        out += value.digitAt(power);
    return out;
}

std::string integerPart(const DecimalDigits &value) {
    return value.pointPos >= 1 ? digitRun(value, value.pointPos - 1, 0) : std::string();
}

std::string exponentText(int exponent, bool alwaysSign, int minDigits) {
    std::string magnitude = std::to_string(std::abs(exponent));
    if (static_cast<int>(magnitude.size()) < minDigits)
        magnitude.insert(0, static_cast<size_t>(minDigits) - magnitude.size(), '0');
    if (exponent < 0)
        return "-" + magnitude;
    return alwaysSign ? "+" + magnitude : magnitude;
}

// First digit, then the point and the further significant digits if any.
std::string mantissaText(const DecimalDigits &value) {
    std::string out(1, value.digits[0]);
    if (value.digits.size() > 1)
        out += "." + value.digits.substr(1);
    return out;
}

std::string signOf(const DecimalDigits &value) {
    return value.negative && !value.isZero() ? "-" : "";
}

// Fixed notation with exactly `decimals` digits after the point and at least one before it.
std::string fixedText(DecimalDigits value, int decimals) {
    RoundHalfAway(value, value.pointPos + decimals);
    std::string whole = integerPart(value);
    if (whole.empty())
        whole = "0";
    std::string out = signOf(value) + whole;
    if (decimals > 0)
        out += "." + digitRun(value, -1, -decimals);
    return out;
}

// A decimal number whose syntax has been checked.
struct DecimalNumber {
    std::string text;       // without the surrounding spaces, for strtold
    uint64_t mantissa = 0;  // the significant digits, while there are at most 19
    int significant = 0;    // count of significant digits (leading zeros not counted)
    long long exponent = 0; // value = mantissa * 10^exponent while significant <= 19
    bool negative = false;
};

// Checks the decimal-number syntax and collects what the conversion needs.
std::optional<DecimalNumber> decimalSyntax(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    DecimalNumber number;
    number.text.reserve(static_cast<size_t>(end - begin));
    qsizetype i = begin;
    auto isDigit = [&](qsizetype at) { return at < end && text[at] >= u'0' && text[at] <= u'9'; };
    auto take = [&] { number.text += static_cast<char>(text[i++].unicode()); };
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        number.negative = text[i] == u'-';
        take();
    }
    int digits = 0;
    bool point = false;
    for (; i < end; take()) {
        if (isDigit(i)) {
            ++digits;
            const unsigned digit = text[i].unicode() - u'0';
            if (number.significant > 0 || digit != 0) {
                if (++number.significant <= 19)
                    number.mantissa = number.mantissa * 10 + digit;
                else if (!point)
                    ++number.exponent; // a dropped digit before the point scales the rest
            }
            if (point && number.significant <= 19)
                --number.exponent;
        } else if (text[i] == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        take();
        bool negativeExponent = false;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            take();
        }
        if (!isDigit(i))
            return std::nullopt;
        long long value = 0;
        while (isDigit(i)) {
            value = std::min(value * 10 + (text[i].unicode() - u'0'), 1000000000LL);
            take();
        }
        number.exponent += negativeExponent ? -value : value;
    }
    if (i != end)
        return std::nullopt;
    return number;
}

// Powers of ten that a long double holds exactly (5^27 < 2^64).
long double exactPowerOfTen(int power) {
    long double value = 1.0L;
    for (int k = 0; k < power; ++k)
        value *= 10.0L;
    return value;
}
} // namespace

QString FormatCoef(float value) {
    DecimalDigits d = ExactDecimal(value);
    if (d.isZero())
        return QStringLiteral("0E+00");
    RoundHalfAway(d, 8);
    return toQString(signOf(d) + mantissaText(d) + "E" + exponentText(d.exponent(), true, 2));
}

QString FormatTemp(float value) {
    DecimalDigits d = ExactDecimal(value);
    RoundHalfAway(d, d.pointPos + 2);
    if (d.isZero())
        return QString();
    std::string fraction = digitRun(d, -1, -2);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string out = signOf(d) + integerPart(d);
    if (!fraction.empty())
        out += "." + fraction;
    return toQString(out);
}

QString FormatDensity(double value) {
    return toQString(fixedText(ExactDecimal(value), 5));
}

QString FormatValue(double value, uint32_t prec) {
    const DecimalDigits exact = ExactDecimal(value);
    DecimalDigits tenDigits = exact;
    RoundHalfAway(tenDigits, 10);
    if (tenDigits.pointPos > 10) {
        const int padding = prec >= 1 && prec <= 4 ? static_cast<int>(prec) : 0;
        return toQString(signOf(tenDigits) + mantissaText(tenDigits) + "E" +
                         exponentText(tenDigits.exponent(), false, padding));
    }
    // One rounding, at the coarser of the two positions: `prec` decimals or 10 digits.
    DecimalDigits rounded = exact;
    RoundHalfAway(rounded, std::min(10, exact.pointPos + static_cast<int>(prec)));
    return toQString(fixedText(rounded, static_cast<int>(prec)));
}

std::optional<long double> ParseExtended(QStringView text) {
    const std::optional<DecimalNumber> number = decimalSyntax(text);
    if (!number)
        return std::nullopt;
    // Up to 19 digits times an exact power of ten: one correctly rounded operation gives the
    // same value as the full conversion, much faster.
    if (number->significant <= 19 && number->exponent >= -27 && number->exponent <= 27) {
        static const auto powers = [] {
            std::array<long double, 28> table{};
            for (int k = 0; k < 28; ++k)
                table[static_cast<size_t>(k)] = exactPowerOfTen(k);
            return table;
        }();
        const long double mantissa = static_cast<long double>(number->mantissa);
        const long double scaled = number->exponent >= 0
                                       ? mantissa * powers[static_cast<size_t>(number->exponent)]
                                       : mantissa / powers[static_cast<size_t>(-number->exponent)];
        return number->negative ? -scaled : scaled;
    }
    const long double value = Platform::DecimalToLongDouble(number->text.c_str(), nullptr);
    if (std::isinf(value))
        return std::nullopt;
    return value;
}

namespace {
// A value rounded to a narrower type; nothing when it lies beyond that type's range.
template <typename Narrow, typename Wide> std::optional<Narrow> narrowed(Wide value) {
    const auto rounded = static_cast<Narrow>(value);
    return std::isfinite(rounded) ? std::optional<Narrow>(rounded) : std::nullopt;
}
} // namespace

std::optional<float> ParseSingle(QStringView text) {
    const std::optional<long double> value = ParseExtended(text);
    return value ? narrowed<float>(*value) : std::nullopt;
}

std::optional<double> ParseDouble(QStringView text) {
    const std::optional<long double> value = ParseExtended(text);
    return value ? narrowed<double>(*value) : std::nullopt;
}

namespace {
// The typed text with a decimal comma as the point.
QString withDecimalPoint(QStringView text) {
    QString pointed = text.toString();
    pointed.replace(u',', u'.');
    return pointed;
}
} // namespace

std::optional<double> ParseTypedDouble(QStringView text) {
    return ParseDouble(withDecimalPoint(text));
}

std::optional<float> ParseTypedSingle(QStringView text) {
    return ParseSingle(withDecimalPoint(text));
}

std::optional<int32_t> ParseInteger(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return std::nullopt;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i].unicode() - u'0');
        if (magnitude > int64_t{1} << 31)
            return std::nullopt;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

namespace {
// General notation of P significant digits `digits` (at most P of them, no trailing zeros) whose
// first digit stands for 10^exponent: plain when -4 <= exponent < P, else d.ddde+XX.
QByteArray generalNotation(bool negative, const std::string &digits, int exponent, int precision) {
    std::string out = negative ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent >= -4 && exponent < precision) {
        if (exponent < 0) {
            out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else if (count <= exponent + 1) {
            out += digits + std::string(static_cast<size_t>(exponent + 1 - count), '0');
        } else {
            const size_t integerDigits = static_cast<size_t>(exponent) + 1;
            out += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
        }
    } else {
        out += digits.substr(0, 1);
        if (count > 1)
            out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10)
            out += '0';
        out += std::to_string(magnitude);
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

bool readsBackAs(const QByteArray &text, float value) {
    const std::optional<float> back = ParseSingle(QString::fromLatin1(text));
    return back && SameBits(*back, value);
}

// The rule itself: for P = 6 to 9, the value rounded to P digits, the first that reads back.
QByteArray verifiedNotation(float value) {
    char text[48];
    for (int digits = 6;; ++digits) {
        const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                          std::chars_format::general, digits);
        const QByteArray candidate(text, result.ptr - text);
        if (digits == 9 || readsBackAs(candidate, value))
            return candidate;
    }
}
} // namespace

QByteArray FormatUcdNumber(float value) {
    // Quick path: the shortest digits that identify the float are, padded to six digits, the
    // value rounded to six digits when there are at most six of them, and the value rounded to
    // their own count otherwise. That holds because a float's neighbours lie closer than half a
    // unit of the sixth digit; it fails for subnormals (wider spacing) and next to a power of two
    // (uneven spacing), which take the rule itself, as does any text the reader does not confirm.
    char text[48];
    const auto shortest =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    *shortest.ptr = '\0'; // for atoi below
    const char *const end = shortest.ptr;
    const char *exponentMark = std::find(static_cast<const char *>(text), end, 'e');
    std::string digits;
    for (const char *c = text; c != exponentMark; ++c) {
        if (*c >= '0' && *c <= '9')
            digits += *c;
    }
    const int exponent = std::atoi(exponentMark + 1);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool powerOfTwo = (bits & 0x7FFFFFu) == 0;
    const bool subnormal = (bits & 0x7F800000u) == 0 && (bits & 0x7FFFFFu) != 0;
    if (!subnormal && (!powerOfTwo || digits.size() <= 6)) {
        const int precision = std::max(6, static_cast<int>(digits.size()));
        const QByteArray candidate = generalNotation(text[0] == '-', digits, exponent, precision);
        if (precision == 6 || readsBackAs(candidate, value))
            return candidate;
    }
    return verifiedNotation(value);
}

namespace {
template <typename Number> QByteArray shortestText(Number value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QByteArray(text, result.ptr - text);
}
} // namespace

QByteArray ShortestNumber(float value) {
    return shortestText(value);
}

QByteArray ShortestNumber(double value) {
    return shortestText(value);
}

std::optional<int32_t> IntegerOf(double value) {
    if (value != std::floor(value) || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

bool SameBits(float a, float b) {
    uint32_t aBits = 0;
    uint32_t bBits = 0;
    std::memcpy(&aBits, &a, sizeof a);
    std::memcpy(&bBits, &b, sizeof b);
    return aBits == bBits;
}
