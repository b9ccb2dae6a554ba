/*
 * Builds JSON text by appending to `out`, putting in the commas and colons itself. Each open
 * container has a flag on the stack `empty`, from which beforeValue decides whether a comma is
 * due. The order of calls is the caller's duty: a key before each value in an object, and an end
 * for each begin.
 */
#include "json_writer.h"

#include <QString>

QByteArray JsonWriter::quoted(QStringView text) {
    QByteArray out = "\"";
    for (const char byte : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += byte;
        } else if (b < 0x20) {
            out += QByteArray("\\u00") + QByteArray::number(b, 16).rightJustified(2, '0');
        } else {
            out += byte;
        }
    }
    return out + '"';
}

void JsonWriter::beforeValue() {
    // The key has already dealt with the comma, so its value takes none.
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (empty.empty())
        return;
    if (!empty.back())
        out += style == Style::Spaced ? ", " : ",";
    empty.back() = false;
}

void JsonWriter::beginObject() {
    beforeValue();
    out += '{';
    empty.push_back(true);
}

void JsonWriter::endObject() {
    out += '}';
    empty.pop_back();
}

void JsonWriter::beginArray() {
    beforeValue();
    out += '[';
    empty.push_back(true);
}

void JsonWriter::endArray() {
    out += ']';
    empty.pop_back();
}

void JsonWriter::key(QStringView name) {
    beforeValue();
    out += quoted(name);
    out += style == Style::Spaced ? ": " : ":";
    afterKey = true;
}

void JsonWriter::string(QStringView text) {
    beforeValue();
    out += quoted(text);
}

void JsonWriter::number(QByteArrayView text) {
    beforeValue();
    out += text;
}

void JsonWriter::boolean(bool value) {
    beforeValue();
    out += value ? "true" : "false";
}

void JsonWriter::null() {
    beforeValue();
    out += "null";
}
