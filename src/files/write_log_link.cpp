// What the chain of entries needs of a log line, read fast: each line of a log of any size is
// looked at once by every chain check, so the line is scanned byte by byte without building a
// value, its cells passed over. It takes exactly what the JSON reader takes (the same grammar,
// blanks, escapes, UTF-8 and nesting limit), so a line is an entry here when it is one there.

#include "base/text_rules.h"
#include "write_log.h"
#include "write_log_words.h"

#include <QStringDecoder>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// The same limit as the JSON reader's.
constexpr int kMostDepth = 256;

class LinkScanner {
public:
    explicit LinkScanner(QByteArrayView line)
        : at(reinterpret_cast<const unsigned char *>(line.data())), end(at + line.size()) {}

    LogLink scan() {
        LogLink link;
        blanks();
        if (!take('{'))
            return link;
        bool outcome = false;
        QString kind; // a text that is no string counts as none, as the entry's reader takes it
        blanks();
        if (!take('}')) {
            for (;;) {
                blanks();
                const unsigned char *keyStart = at;
                if (!string())
                    return link;
                const QByteArrayView key(keyStart + 1, at - keyStart - 2);
                blanks();
                if (!take(':'))
                    return link;
                blanks();
                const unsigned char *valueStart = at;
                const bool isString = at < end && *at == '"';
                if (!value(1))
                    return link;
                const QByteArrayView rawValue(valueStart, at - valueStart);
                if (named(key, "outcome"))
                    outcome = isString && OutcomeOfText(text(rawValue)).has_value();
                else if (named(key, "kind"))
                    kind = isString ? text(rawValue) : QString();
                else if (named(key, "prev"))
                    // A link that is no text is a link to no line: it matches no hash.
                    link.prev = isString ? text(rawValue) : QStringLiteral("?");
                blanks();
                if (take('}'))
                    break;
                if (!take(','))
                    return link;
            }
        }
        blanks();
        // A write has an outcome word; a line of another kind is an entry when it is an approval.
        link.entry = at == end && (kind.isEmpty() ? outcome : kind == kApprovalKind);
        return link;
    }

private:
    bool take(char c) {
        if (at < end && *at == static_cast<unsigned char>(c)) {
            ++at;
            return true;
        }
        return false;
    }

    void blanks() {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r'))
            ++at;
    }

    bool value(int depth) {
        if (depth > kMostDepth || at == end)
            return false;
        switch (*at) {
        case '{':
            return container('}', true, depth);
        case '[':
            return container(']', false, depth);
        case '"':
            return string();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return number();
        }
    }

    bool container(char close, bool members, int depth) {
        ++at;
        blanks();
        if (take(close))
            return true;
        for (;;) {
            blanks();
            if (members) {
                if (!string())
                    return false;
                blanks();
                if (!take(':'))
                    return false;
                blanks();
            }
            if (!value(depth + 1))
                return false;
            blanks();
            if (take(close))
                return true;
            if (!take(','))
                return false;
        }
    }

    bool word(const char *expected) {
        for (const char *c = expected; *c; ++c) {
            if (at == end || *at != static_cast<unsigned char>(*c))
                return false;
            ++at;
        }
        return true;
    }

    bool digits() {
        const unsigned char *first = at;
        while (at < end && *at >= '0' && *at <= '9')
            ++at;
        return at != first;
    }

    bool number() {
        take('-');
        if (!take('0') && !digits())
            return false;
        if (take('.') && !digits())
            return false;
        if (at < end && (*at == 'e' || *at == 'E')) {
            ++at;
            if (!take('+'))
                take('-');
            if (!digits())
                return false;
        }
        return true;
    }

    // One UTF-8 sequence of a lead byte above 0x7F, as the JSON reader's rules take it.
    bool utf8() {
        const int length = Utf8SequenceLength(at, end - at);
        at += length;
        return length > 0;
    }

    void plainRun() {
#ifdef __SSE2__
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i space = _mm_set1_epi8(0x20);
        while (end - at >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            // Bytes below 0x20 or from 0x80 on (signed: below 0x20 in both cases), quotes and
            // backslashes end the run.
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                _mm_cmplt_epi8(bytes, space));
            const int mask = _mm_movemask_epi8(special);
            if (mask != 0) {
                at += __builtin_ctz(static_cast<unsigned>(mask));
                return;
            }
            at += 16;
        }
#endif
    }

    bool string() {
        if (!take('"'))
            return false;
        for (;;) {
            // The plain bytes of a string in one tight run: sixteen at a time while none of them
            // is a quote, a backslash, a control character or part of a UTF-8 sequence.
            plainRun();
            while (at < end && *at >= 0x20 && *at < 0x80 && *at != '"' && *at != '\\')
                ++at;
            if (at == end)
                return false;
            const unsigned char c = *at;
            if (c == '"') {
                ++at;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                if (!utf8())
                    return false;
                continue;
            }
            ++at; // the backslash
            if (at == end)
                return false;
            switch (*at++) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                break;
            case 'u':
                if (end - at < 4)
                    return false;
                for (int i = 0; i < 4; ++i) {
                    if (HexDigit(static_cast<char>(*at++)) < 0)
                        return false;
                }
                break;
            default:
                return false;
            }
        }
    }

    // The text of a string already found well formed (quotes included in `raw`).
    static QString text(QByteArrayView raw) {
        const QByteArrayView inner = raw.sliced(1, raw.size() - 2);
        if (!inner.contains('\\'))
            return QString::fromUtf8(inner);
        QString out;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        qsizetype run = 0;
        for (qsizetype i = 0; i < inner.size();) {
            if (inner[i] != '\\') {
                ++i;
                continue;
            }
            out += utf8.decode(inner.sliced(run, i - run));
            const char escaped = inner[i + 1];
            i += 2;
            switch (escaped) {
            case 'b':
                out += u'\b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'u': {
                int code = 0;
                for (int k = 0; k < 4; ++k)
                    code = code * 16 + HexDigit(inner[i + k]);
                out += QChar(static_cast<char16_t>(code));
                i += 4;
                break;
            }
            default: // '"', '\\', '/'
                out += QLatin1Char(escaped);
                break;
            }
            run = i;
        }
        out += utf8.decode(inner.sliced(run));
        return out;
    }

    // A member's name (the bytes between its quotes) is `expected`, escaped or not.
    static bool named(QByteArrayView key, const char *expected) {
        if (!key.contains('\\'))
            return key == QByteArrayView(expected);
        const QByteArray quoted = '"' + key.toByteArray() + '"';
        return text(quoted) == QLatin1String(expected);
    }

    const unsigned char *at;
    const unsigned char *const end;
};
} // namespace

LogLink WriteLogLinkOf(QByteArrayView line) {
    return LinkScanner(line).scan();
}
