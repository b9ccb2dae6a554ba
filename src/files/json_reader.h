#pragma once

// JSON as the program reads it: the text of every number is kept as it was written, so that the
// program converts it by its own rule for number texts (as for a .ucd file), never through a
// double first. A double can fall exactly halfway between two single-precision values where the
// written number does not, and then round the other way.

#include "base/result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    QString text; // a string's characters, or a number as it was written
    std::vector<JsonValue> items;
    std::vector<std::pair<QString, JsonValue>> members; // in the order written

    // The member `key` of an object (the last one, where the name is given twice), or nullptr.
    const JsonValue *member(QStringView key) const;
};

// Reads one JSON document (RFC 8259; UTF-8). The error gives the reason and the byte offset.
Result<JsonValue> ParseJson(QByteArrayView json);
