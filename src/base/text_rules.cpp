/*
 * Trims, splits, checks and escapes texts by fixed code ranges, so no result depends on the
 * locale. Trimming and word splitting are templates that read each unit through codeOf, which lets
 * one body serve QString and QByteArray; the public overloads pass straight to them. Both escaping
 * functions write their codes through hexEscape, so an escape looks the same wherever it is shown.
 */
#include "text_rules.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {
unsigned codeOf(QChar c) {
    return c.unicode();
}
// Without the cast a signed char holding 0xE9 would widen to 0xFFFFFFE9 instead of 0xE9.
unsigned codeOf(char c) {
    return static_cast<unsigned char>(c);
}

// A character or byte as an escape: \xHH, at least two hexadecimal digits.
QString hexEscape(unsigned code) {
    // Only the digits are upper-cased, the x stays small: 10 gives \x0A.
    return QStringLiteral("\\x") + QString::number(code, 16).rightJustified(2, u'0').toUpper();
}

template <typename Text> Text trimBlanks(const Text &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && codeOf(text.at(begin)) <= 0x20)
        ++begin;
    // Stops at `begin`, so a text of blanks alone ends as an empty one.
    while (end > begin && codeOf(text.at(end - 1)) <= 0x20)
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

template <typename Text> Text nextWord(Text &text) {
    qsizetype start = 0;
    while (start < text.size() && codeOf(text.at(start)) <= 0x20)
        ++start;
    text.remove(0, start);
    // The leading blanks are gone by now, so a space found here ends a word of at least one
    // character. "  w 10  5" gives "w" and leaves "10  5"; the next call gives "10" and leaves "
    // 5".
    const qsizetype space = text.indexOf(typename Text::value_type(u' '));
    if (space >= 0) {
        Text word = text.left(space);
        text.remove(0, space + 1);
        return word;
    }
    // The last word empties the text, which lets a caller loop until nothing is left; a blank text
    // gives an empty word.
    Text word = text;
    text.clear();
    return word;
}
} // namespace

QString TrimBlanks(const QString &text) {
    return trimBlanks(text);
}

QByteArray TrimBlanks(const QByteArray &bytes) {
    return trimBlanks(bytes);
}

QString WithoutControls(const QString &text) {
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return IsControl(c.unicode()); }))
        return text;
    QString result = text;
    for (QChar &c : result) {
        if (IsControl(c.unicode()))
            c = u' ';
    }
    return result;
}

QString EscapeControls(const QString &text) {
    auto escaped = [](QChar c) {
        return IsControl(c.unicode()) || (c.unicode() >= 0x80 && c.unicode() <= 0x9F);
    };
    if (std::none_of(text.begin(), text.end(), escaped))
        return text;
    QString shown;
    // An escape takes four characters in place of one, so this leaves room for two of them; with
    // more the string grows by itself.
    shown.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (escaped(c))
            shown += hexEscape(c.unicode());
        else
            shown += c;
    }
    return shown;
}

bool IsUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes); // decoding happens when the text is taken
    return !decoder.hasError();
}

int Utf8SequenceLength(const unsigned char *at, qsizetype left) {
    if (left <= 0)
        return 0;
    const unsigned char lead = *at;
    if (lead < 0x80)
        return 1;
    int follow = 0;
    // `low` and `high` bound the second byte only. They shut out what the lead byte alone cannot:
    // E0 9F BF would be an overlong U+07FF, ED A0 80 the surrogate U+D800, and F4 90 80 80 would
    // be U+110000.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // `left` counts the lead byte too, so a sequence of follow + 1 bytes needs left > follow; this
    // also keeps the loop below from reading past the end.
    if (left <= follow)
        return 0;
    for (int k = 1; k <= follow; ++k) {
        if (at[k] < (k == 1 ? low : 0x80) || at[k] > (k == 1 ? high : 0xBF))
            return 0;
    }
    return follow + 1;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString EscapeBytes(QByteArrayView bytes) {
    QString shown;
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7F)
            shown += QLatin1Char(byte);
        else
            shown += hexEscape(code);
    }
    return shown;
}

QString NonUtf8Argument(int argc, const char *const argv[]) {
    // An empty argument is valid UTF-8, so whatever is returned from here has text in it and an
    // empty result can only mean that all passed.
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i], static_cast<qsizetype>(std::strlen(argv[i])));
        if (!IsUtf8(argument))
            return EscapeBytes(argument);
    }
    return QString();
}

QString UpperAscii(const QString &text) {
    QString result = text;
    for (QChar &c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return result;
}

namespace {
QChar upperAscii(QChar c) {
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c;
}
} // namespace

bool SameIgnoringAsciiCase(QStringView a, QStringView b) {
    // Also keeps b[i] below within its bounds.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    }
    return true;
}

QString AsciiCaseForms(QChar c) {
    const QChar upper = upperAscii(c);
    // Testing the upper-cased form covers both cases at once: k and K each give "Kk".
    if (upper >= u'A' && upper <= u'Z')
        return QString(upper) + QChar(upper.unicode() - u'A' + u'a');
    return QString(c);
}

QString NextWord(QString &text) {
    return nextWord(text);
}

QByteArray NextWord(QByteArray &bytes) {
    return nextWord(bytes);
}
