#include "json_reader.h"

#include <QStringDecoder>

namespace {
// Deeper nesting than any cell file needs is refused rather than followed down the stack.
constexpr int kMostDepth = 256;

class Parser {
public:
    explicit Parser(QByteArrayView json) : json(json) {}

    Result<JsonValue> document() {
        JsonValue value;
        skipBlanks();
        if (!parseValue(value, 0))
            return failure();
        skipBlanks();
        if (at < json.size()) {
            problem = QStringLiteral("garbage after the value");
            return failure();
        }
        return value;
    }

private:
    Error failure() const { return Error{QStringLiteral("%1 at offset %2").arg(problem).arg(at)}; }
    bool fail(const char *why) {
        problem = QString::fromLatin1(why);
        return false;
    }
    bool atEnd() const { return at >= json.size(); }
    char peek() const { return atEnd() ? '\0' : json[at]; }
    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at;
    }
    bool literal(const char *word) {
        const QByteArrayView expected(word);
        if (json.sliced(at).startsWith(expected)) {
            at += expected.size();
            return true;
        }
        return fail("illegal value");
    }

    bool parseValue(JsonValue &value, int depth) {
        if (depth > kMostDepth)
            return fail("too deeply nested");
        switch (peek()) {
        case '{':
            return parseObject(value, depth);
        case '[':
            return parseArray(value, depth);
        case '"':
            value.kind = JsonValue::Kind::String;
            return parseString(value.text);
        case 't':
            value.kind = JsonValue::Kind::Bool;
            value.boolean = true;
            return literal("true");
        case 'f':
            value.kind = JsonValue::Kind::Bool;
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return parseNumber(value);
        }
    }

    bool parseObject(JsonValue &value, int depth) {
        value.kind = JsonValue::Kind::Object;
        ++at; // {
        skipBlanks();
        if (peek() == '}') {
            ++at;
            return true;
        }
        for (;;) {
            skipBlanks();
            if (peek() != '"')
                return fail("a member name was expected");
            QString name;
            if (!parseString(name))
                return false;
            skipBlanks();
            if (peek() != ':')
                return fail("':' was expected");
            ++at;
            skipBlanks();
            JsonValue member;
            if (!parseValue(member, depth + 1))
                return false;
            value.members.emplace_back(std::move(name), std::move(member));
            skipBlanks();
            if (peek() == '}') {
                ++at;
                return true;
            }
            if (peek() != ',')
                return fail(atEnd() ? "unterminated object" : "',' or '}' was expected");
            ++at;
        }
    }

    bool parseArray(JsonValue &value, int depth) {
        value.kind = JsonValue::Kind::Array;
        ++at; // [
        skipBlanks();
        if (peek() == ']') {
            ++at;
            return true;
        }
        for (;;) {
            skipBlanks();
            JsonValue item;
            if (!parseValue(item, depth + 1))
                return false;
            value.items.push_back(std::move(item));
            skipBlanks();
            if (peek() == ']') {
                ++at;
                return true;
            }
            if (peek() != ',')
                return fail(atEnd() ? "unterminated array" : "',' or ']' was expected");
            ++at;
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool parseString(QString &out) {
        ++at; // the opening quote
        // Runs of plain bytes are decoded as UTF-8 in one go; escapes are added as they come.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        qsizetype run = at;
        auto flush = [&] {
            out += utf8.decode(json.sliced(run, at - run));
            return !utf8.hasError();
        };
        for (;;) {
            if (atEnd())
                return fail("unterminated string");
            const auto c = static_cast<unsigned char>(json[at]);
            if (c == '"') {
                if (!flush())
                    return fail("a string that is not UTF-8");
                ++at;
                return true;
            }
            if (c < 0x20)
                return fail("a control character in a string");
            if (c != '\\') {
                ++at;
                continue;
            }
            if (!flush())
                return fail("a string that is not UTF-8");
            ++at; // the backslash
            const char escaped = peek();
            ++at;
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out += QLatin1Char(escaped);
                break;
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
                if (at + 4 > json.size())
                    return fail("unterminated string");
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexDigit(json[at + i]);
                    if (digit < 0)
                        return fail("an illegal \\u escape");
                    code = code * 16 + digit;
                }
                at += 4;
                out += QChar(static_cast<char16_t>(code));
                break;
            }
            default:
                --at;
                return fail("an illegal escape");
            }
            run = at;
        }
    }

    bool parseNumber(JsonValue &value) {
        const qsizetype start = at;
        auto digits = [this] {
            const qsizetype first = at;
            while (!atEnd() && peek() >= '0' && peek() <= '9')
                ++at;
            return at - first;
        };
        if (peek() == '-')
            ++at;
        if (peek() == '0')
            ++at;
        else if (digits() == 0)
            return fail(at == start ? "illegal value" : "illegal number");
        if (peek() == '.') {
            ++at;
            if (digits() == 0)
                return fail("illegal number");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at;
            if (peek() == '+' || peek() == '-')
                ++at;
            if (digits() == 0)
                return fail("illegal number");
        }
        value.kind = JsonValue::Kind::Number;
        value.text = QString::fromLatin1(json.sliced(start, at - start));
        return true;
    }

    QByteArrayView json;
    qsizetype at = 0;
    QString problem;
};
} // namespace

const JsonValue *JsonValue::member(QStringView key) const {
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->first == key)
            return &it->second;
    }
    return nullptr;
}

Result<JsonValue> ParseJson(QByteArrayView json) {
    return Parser(json).document();
}
