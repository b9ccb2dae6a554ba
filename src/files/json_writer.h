#pragma once

// JSON as the program writes it, for cell files and the write log alike: members in the order
// written, strings in UTF-8 with '"', '\' and each control character below U+0020 escaped
// ("\u001b"), numbers as the texts given (so that a single-precision value keeps its shortest
// text). One writer, so that what the log's readers look for (a serial as the writer escapes it)
// is written one way.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <vector>

class JsonWriter {
public:
    // Compact: nothing between the parts ({"a":1,"b":[1,2]}); Spaced: ", " and ": " between them
    // ({"a": 1, "b": [1, 2]}), as a cell file is written for people to read.
    enum class Style { Compact, Spaced };
    explicit JsonWriter(Style style = Style::Compact) : style(style) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The name of the object's next member; its value follows.
    void key(QStringView name);
    void string(QStringView text);
    void number(QByteArrayView text);
    void boolean(bool value);
    void null();

    const QByteArray &bytes() const { return out; }

    // `text` as a JSON string, quotes included.
    static QByteArray quoted(QStringView text);

private:
    // Before a value: the separator from the one before it in the same array or object.
    void beforeValue();

    Style style;
    QByteArray out;
    // For each array or object entered: whether nothing stands in it yet.
    std::vector<bool> empty;
    bool afterKey = false;
};
