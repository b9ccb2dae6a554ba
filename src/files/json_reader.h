#pragma once

// JSON as the program reads it: the text of every number is kept as it was written, so that the
// program converts it by its own rule for number texts (as for a .ucd file), never through a
// double first. A double can fall exactly halfway between two single-precision values where the
// written number does not, and then round the other way.
//
// A document is read front to back by a JsonStream, which keeps only the values its caller takes:
// the caller walks the arrays and objects it expects and reads or skips each value, so that the
// memory a file takes follows what is kept of it, not the file's size or shape.

#include "base/result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    // Made where the type is complete (json_reader.cpp): made here, `members` would need the
    // vector of pairs of a type not yet complete, which clang refuses in C++20.
    JsonValue();

    Kind kind = Kind::Null;
    bool boolean = false;
    QString text; // a string's characters, or a number as it was written
    std::vector<JsonValue> items;
    std::vector<std::pair<QString, JsonValue>> members; // in the order written

    // The member `key` of an object (the last one, where the name is given twice), or nullptr.
    const JsonValue *member(QStringView key) const;
};

// A cursor over one JSON document (RFC 8259; UTF-8). Every call checks what it passes over; after
// the first failure every call fails, and error() gives the reason.
//
//     JsonStream json(bytes);
//     if (json.beginArray())
//         while (json.nextItem())
//             json.skip();
//     json.end();
class JsonStream {
public:
    explicit JsonStream(QByteArrayView json);

    // The kind of the value that comes next, by its first character (blanks passed over); Null
    // also where none can begin.
    JsonValue::Kind peek();

    // Enters the array or object that comes next; false when something else comes.
    bool beginArray();
    bool beginObject();
    // In the array entered last: true when another item follows (then read or skip it); false at
    // its end, which is passed, or on a failure.
    bool nextItem();
    // In the object entered last: true when another member follows, with its name read into
    // `name` (then read or skip its value); false at its end, which is passed, or on a failure.
    bool nextMember(QString &name);

    // The next value whole, into `value`.
    bool read(JsonValue &value);
    // The next value checked and passed over, keeping nothing of it.
    bool skip();
    // Nothing but blanks follows the document.
    bool end();

    bool failed() const { return !problem.isEmpty(); }
    // Why it failed: "not valid JSON (REASON at offset N)", or the reason a caller gave.
    QString error() const;
    // Fails with `why`, a caller's own reason (a value of the wrong kind); false.
    bool fail(const QString &why);

private:
    bool failWith(const char *why);
    // Past the opening bracket of the array or object that comes next.
    bool enter(JsonValue::Kind kind);
    bool atEnd() const { return at >= json.size(); }
    char current() const { return atEnd() ? '\0' : json[at]; }
    void skipBlanks();
    bool literal(const char *word);
    // `value` may be nullptr: the value is checked and passed over.
    bool value(JsonValue *value, int depth);
    bool object(JsonValue *value, int depth);
    bool array(JsonValue *value, int depth);
    bool string(QString *out);
    bool number(QString *out);
    // Past the ',' or the closing `close` of the container entered last.
    bool another(char close);

    QByteArrayView json;
    qsizetype at = 0;
    QString problem;
    // For each container entered by beginArray/beginObject: whether its first item is still to
    // come.
    std::vector<bool> entered;
};

// Reads one JSON document whole.
Result<JsonValue> ParseJson(QByteArrayView json);
