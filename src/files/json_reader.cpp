/*
 * Reads JSON in one forward pass, with `at` as the position that the parsing methods share and
 * move. A caller opens containers through enter and steps through them with another, which keeps
 * its state on the stack `entered`; a value taken by read or skip goes through value, object and
 * array instead, which recurse to its end. Given a null target, these make the same checks and
 * keep nothing. A failure is held in `problem` and makes later steps and reads return false, so a
 * caller can test for it after a loop.
 */
#include "json_reader.h"

#include "base/text_rules.h"

#include <QStringDecoder>

namespace {
// Deeper nesting than any cell file needs is refused rather than followed down the stack.
constexpr int kMostDepth = 256;

// Whether `bytes` are well-formed UTF-8, as the decoder that reads a kept string requires.
bool wellFormedUtf8(QByteArrayView bytes) {
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype left = bytes.size(); left > 0;) {
        const int length = Utf8SequenceLength(at, left);
        // A length of 0 means that no sequence starts here; it has to end the loop, which would
        // otherwise stand still.
        if (length == 0)
            return false;
        at += length;
        left -= length;
    }
    return true;
}
} // namespace

JsonStream::JsonStream(QByteArrayView json) : json(json) {}

QString JsonStream::error() const {
    return problem;
}

// The first reason stays, since later ones may just follow from it. `why` must not be empty:
// failed() knows a failure by its text.
bool JsonStream::fail(const QString &why) {
    if (problem.isEmpty())
        problem = why;
    return false;
}

// The offset counts bytes from 0 and is taken from `at` as it stands, so a caller should fail
// before it moves past the offending byte.
bool JsonStream::failWith(const char *why) {
    return fail(QStringLiteral("not valid JSON (%1 at offset %2)").arg(QLatin1String(why)).arg(at));
}

void JsonStream::skipBlanks() {
    while (!atEnd() &&
           (current() == ' ' || current() == '\t' || current() == '\n' || current() == '\r'))
        ++at;
}

JsonValue::Kind JsonStream::peek() {
    skipBlanks();
    switch (current()) {
    case '{':
        return JsonValue::Kind::Object;
    case '[':
        return JsonValue::Kind::Array;
    case '"':
        return JsonValue::Kind::String;
    case 't':
    case 'f':
        return JsonValue::Kind::Bool;
    case '-':
        return JsonValue::Kind::Number;
    default:
        return current() >= '0' && current() <= '9' ? JsonValue::Kind::Number
                                                    : JsonValue::Kind::Null;
    }
}

bool JsonStream::enter(JsonValue::Kind kind) {
    if (failed())
        return false;
    if (peek() != kind)
        return failWith(kind == JsonValue::Kind::Array ? "an array was expected"
                                                       : "an object was expected");
    // Tested before the push: with 256 containers open one more is let in, with 257 it is refused.
    // value() draws the same line, as read and skip start its depth at the number of open
    // containers.
    if (entered.size() > kMostDepth)
        return failWith("too deeply nested");
    ++at;
    entered.push_back(true);
    return true;
}

bool JsonStream::beginArray() {
    return enter(JsonValue::Kind::Array);
}

bool JsonStream::beginObject() {
    return enter(JsonValue::Kind::Object);
}

// The caller must take one value between two calls. If it does not, the next call finds that value
// where a ',' is due and fails.
bool JsonStream::another(char close) {
    if (failed() || entered.empty())
        return false;
    skipBlanks();
    // Looked for before the first-item flag, so that an empty container ends at once.
    if (current() == close) {
        ++at;
        entered.pop_back();
        return false;
    }
    if (entered.back()) {
        entered.back() = false;
        return true;
    }
    if (current() != ',') {
        if (atEnd())
            return failWith(close == ']' ? "unterminated array" : "unterminated object");
        return failWith(close == ']' ? "',' or ']' was expected" : "',' or '}' was expected");
    }
    // For [1,] this returns true with `at` on the bracket, and the read that follows fails there;
    // in an object, nextMember finds no name.
    ++at;
    skipBlanks();
    return true;
}

bool JsonStream::nextItem() {
    return another(']');
}

bool JsonStream::nextMember(QString &name) {
    if (!another('}'))
        return false;
    if (current() != '"')
        return failWith("a member name was expected");
    // string() appends to its target, so the previous member's name has to go first.
    name.clear();
    if (!string(&name))
        return false;
    skipBlanks();
    if (current() != ':')
        return failWith("':' was expected");
    ++at;
    return true;
}

// `out` should be a new JsonValue: characters and items are added to what it already holds, and a
// null leaves its kind as it was.
bool JsonStream::read(JsonValue &out) {
    if (failed())
        return false;
    skipBlanks();
    return value(&out, static_cast<int>(entered.size()));
}

bool JsonStream::skip() {
    if (failed())
        return false;
    skipBlanks();
    return value(nullptr, static_cast<int>(entered.size()));
}

bool JsonStream::end() {
    if (failed())
        return false;
    skipBlanks();
    if (!atEnd())
        return failWith("garbage after the value");
    return true;
}

// Just the word's own bytes are compared. In truex the x is left over and fails where a separator,
// a closing bracket or the end is looked for.
bool JsonStream::literal(const char *word) {
    const QByteArrayView expected(word);
    if (json.sliced(at).startsWith(expected)) {
        at += expected.size();
        return true;
    }
    return failWith("illegal value");
}

bool JsonStream::value(JsonValue *out, int depth) {
    if (depth > kMostDepth)
        return failWith("too deeply nested");
    // Lets the cases below set kind and boolean without asking whether there is a target.
    JsonValue ignored;
    JsonValue &value = out ? *out : ignored;
    switch (current()) {
    case '{':
        return object(out, depth);
    case '[':
        return array(out, depth);
    case '"':
        value.kind = JsonValue::Kind::String;
        return string(out ? &value.text : nullptr);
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
        value.kind = JsonValue::Kind::Number;
        return number(out ? &value.text : nullptr);
    }
}

bool JsonStream::object(JsonValue *out, int depth) {
    if (out)
        out->kind = JsonValue::Kind::Object;
    ++at; // {
    skipBlanks();
    // Handled apart so that the loop can demand a name each time round; {"a":1,} therefore fails
    // at its closing brace.
    if (current() == '}') {
        ++at;
        return true;
    }
    for (;;) {
        skipBlanks();
        if (current() != '"')
            return failWith("a member name was expected");
        QString name;
        if (!string(out ? &name : nullptr))
            return false;
        skipBlanks();
        if (current() != ':')
            return failWith("':' was expected");
        ++at;
        skipBlanks();
        if (out) {
            JsonValue member;
            if (!value(&member, depth + 1))
                return false;
            out->members.emplace_back(std::move(name), std::move(member));
        } else if (!value(nullptr, depth + 1)) {
            return false;
        }
        skipBlanks();
        if (current() == '}') {
            ++at;
            return true;
        }
        if (current() != ',')
            return failWith(atEnd() ? "unterminated object" : "',' or '}' was expected");
        ++at;
    }
}

bool JsonStream::array(JsonValue *out, int depth) {
    if (out)
        out->kind = JsonValue::Kind::Array;
    ++at; // [
    skipBlanks();
    // Without this test an empty array would reach value() at its bracket and fail as an illegal
    // value.
    if (current() == ']') {
        ++at;
        return true;
    }
    for (;;) {
        skipBlanks();
        if (out) {
            JsonValue item;
            if (!value(&item, depth + 1))
                return false;
            out->items.push_back(std::move(item));
        } else if (!value(nullptr, depth + 1)) {
            return false;
        }
        skipBlanks();
        if (current() == ']') {
            ++at;
            return true;
        }
        if (current() != ',')
            return failWith(atEnd() ? "unterminated array" : "',' or ']' was expected");
        ++at;
    }
}

bool JsonStream::string(QString *out) {
    ++at; // the opening quote
    // Runs of plain bytes are decoded as UTF-8 in one go (or only checked, for a string passed
    // over); escapes are added as they come.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Start of the plain bytes not yet flushed. With ab, an escape and cd, the flush at the
    // backslash takes ab, the escaped character is added, and the flush at the closing quote takes
    // cd.
    qsizetype run = at;
    auto flush = [&] {
        const QByteArrayView bytes = json.sliced(run, at - run);
        if (!out)
            return wellFormedUtf8(bytes);
        // The bytes are decoded as append takes the result, so hasError has to be asked
        // afterwards.
        out->append(utf8.decode(bytes));
        return !utf8.hasError();
    };
    for (;;) {
        if (atEnd())
            return failWith("unterminated string");
        const auto c = static_cast<unsigned char>(json[at]);
        if (c == '"') {
            if (!flush())
                return failWith("a string that is not UTF-8");
            ++at;
            return true;
        }
        if (c < 0x20)
            return failWith("a control character in a string");
        // Bytes from 0x80 up pass here and are judged by flush. No byte of a longer UTF-8 sequence
        // equals a quote or a backslash, so the search cannot stop inside a character.
        if (c != '\\') {
            ++at;
            continue;
        }
        if (!flush())
            return failWith("a string that is not UTF-8");
        ++at; // the backslash
        const char escaped = current();
        ++at;
        QChar character;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            character = QLatin1Char(escaped);
            break;
        case 'b':
            character = u'\b';
            break;
        case 'f':
            character = u'\f';
            break;
        case 'n':
            character = u'\n';
            break;
        case 'r':
            character = u'\r';
            break;
        case 't':
            character = u'\t';
            break;
        case 'u': {
            if (at + 4 > json.size())
                return failWith("unterminated string");
            // For the digits 00e9 the code goes 0, 0, 14 and then 14 * 16 + 9 = 233.
            int code = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = HexDigit(json[at + i]);
                if (digit < 0)
                    return failWith("an illegal \\u escape");
                code = code * 16 + digit;
            }
            at += 4;
            character = QChar(static_cast<char16_t>(code));
            break;
        }
        default:
            // Back onto the character after the backslash, so that the reported offset points at
            // it.
            --at;
            return failWith("an illegal escape");
        }
        if (out)
            out->append(character);
        // Without this the next flush would add the escape's own bytes as well.
        run = at;
    }
}

bool JsonStream::number(QString *out) {
    const qsizetype start = at;
    auto digits = [this] {
        const qsizetype first = at;
        while (!atEnd() && current() >= '0' && current() <= '9')
            ++at;
        return at - first;
    };
    if (current() == '-')
        ++at;
    // A leading 0 stands alone: in 012 the number ends after the 0, and the 1 fails where a
    // separator or the end is due.
    if (current() == '0')
        ++at;
    else if (digits() == 0)
        return failWith(at == start ? "illegal value" : "illegal number");
    if (current() == '.') {
        ++at;
        if (digits() == 0)
            return failWith("illegal number");
    }
    if (current() == 'e' || current() == 'E') {
        ++at;
        if (current() == '+' || current() == '-')
            ++at;
        if (digits() == 0)
            return failWith("illegal number");
    }
    if (out)
        *out = QString::fromLatin1(json.sliced(start, at - start));
    return true;
}

JsonValue::JsonValue() = default;

// The pointer leads into `members`, so it holds while this value lives and its members are not
// changed.
const JsonValue *JsonValue::member(QStringView key) const {
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->first == key)
            return &it->second;
    }
    return nullptr;
}

Result<JsonValue> ParseJson(QByteArrayView json) {
    JsonStream stream(json);
    JsonValue value;
    // read stops right after the first value; it is end that refuses a text such as 1 2.
    if (!stream.read(value) || !stream.end())
        return Error{stream.error()};
    return value;
}
