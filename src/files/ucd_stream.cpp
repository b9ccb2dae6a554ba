#include "ucd_stream.h"

#include "protocol/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr qsizetype kChunkBytes = 64 * 1024;
} // namespace

UcdReader::UcdReader(QIODevice &device, CodePage page) : device(device), page(std::move(page)) {}

bool UcdReader::refill() {
    if (ended)
        return false;
    buffer.resize(kChunkBytes);
    const qint64 got = device.read(buffer.data(), kChunkBytes);
    if (got < 0)
        error = device.errorString();
    if (got <= 0) {
        buffer.clear();
        ended = true;
        position = 0;
        return false;
    }
    buffer.resize(got);
    position = 0;
    anyBytes = true;
    return true;
}

bool UcdReader::readLine(QByteArray &line) {
    line.resize(0);
    if (fail)
        return false;
    qsizetype total = 0; // bytes of the line, also those beyond the kept part
    char last = 0;
    for (;;) {
        if (position >= buffer.size() && !refill()) {
            if (total == 0) {
                fail = true;
                return false;
            }
            break;
        }
        const char *begin = buffer.constData() + position;
        const qsizetype available = buffer.size() - position;
        const void *found = std::memchr(begin, '\n', static_cast<size_t>(available));
        const qsizetype length = found ? static_cast<const char *>(found) - begin : available;
        if (length > 0) {
            const qsizetype room = kMaxLineBytes - line.size();
            line.append(begin, std::min(length, room));
            last = begin[length - 1];
            total += length;
        }
        position += length;
        if (found) {
            ++position; // the LF
            ++total;    // a line of only LF still counts as read
            if (last == '\r' && total - 1 == line.size())
                line.chop(1);
            return true;
        }
    }
    return true;
}

QString UcdReader::readText() {
    readLine(scratch);
    return page.toUnicode(scratch);
}

void UcdWriter::writeLine(const QString &text) {
    out += page.fromUnicode(text);
    out += "\r\n";
}

void UcdWriter::writeAscii(const char *text, qsizetype length) {
    out.append(text, length);
    out += "\r\n";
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
            out += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                   digits.substr(static_cast<size_t>(exponent + 1));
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
    return back && std::memcmp(&*back, &value, sizeof value) == 0;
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
