#include "json_cells.h"

#include "base/number_text.h"

#include "json_reader.h"

namespace {
QByteArray jsonString(const QString &text) {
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

// A number (converted from its text as written, by the rule of every number text), or a string
// that reads as one; the fallback for anything else and for values beyond single precision.
float singleOf(const JsonValue *value, float fallback) {
    if (value && (value->kind == JsonValue::Kind::Number || value->kind == JsonValue::Kind::String))
        return TextToSingle(value->text, fallback);
    return fallback;
}

int32_t integerOf(const JsonValue &value) {
    switch (value.kind) {
    case JsonValue::Kind::Bool:
        return value.boolean ? 1 : 0;
    case JsonValue::Kind::String:
        return TextToInteger(value.text, 0);
    case JsonValue::Kind::Number: {
        // A whole number written with a fraction or an exponent (1.0, 1e0) is that number.
        const std::optional<double> number = ParseDouble(value.text);
        return number ? IntegerOf(*number).value_or(0) : 0;
    }
    default:
        return 0;
    }
}

// A text field: a string's characters; anything else gives the empty text (the default).
QString textOf(const JsonValue &value) {
    return value.kind == JsonValue::Kind::String ? value.text : QString();
}

Measurand cellOf(const JsonValue &object) {
    Measurand cell;
    if (const JsonValue *coef = object.member(u"coef");
        coef && coef->kind == JsonValue::Kind::Array) {
        for (int i = 0; i < Measurand::kCoefCount && static_cast<size_t>(i) < coef->items.size();
             ++i)
            cell.setCoef(i, singleOf(&coef->items[static_cast<size_t>(i)], 0.0f));
    }
    if (const JsonValue *menuCap = object.member(u"menuCap"))
        cell.setMenuCap(textOf(*menuCap));
    if (const JsonValue *caption = object.member(u"caption"))
        cell.setCaption(textOf(*caption));
    if (const JsonValue *minT = object.member(u"minT"))
        cell.setMinT(singleOf(minT, 0.0f));
    if (const JsonValue *maxT = object.member(u"maxT"))
        cell.setMaxT(singleOf(maxT, 0.0f));
    if (const JsonValue *large = object.member(u"large"))
        cell.setLarge(integerOf(*large) != 0 ? 1 : 0);
    if (const JsonValue *unit = object.member(u"unit"))
        cell.setUnit(textOf(*unit));
    if (const JsonValue *prec = object.member(u"prec"))
        cell.setPrec(static_cast<uint32_t>(integerOf(*prec)));
    return cell;
}
} // namespace

QByteArray CellsToJson(const Measurand_list &cells, JsonLayout layout) {
    const bool lines = layout == JsonLayout::CellPerLine;
    QByteArray out = "[";
    const char *separator = lines ? "\n  " : "";
    for (const Measurand &cell : cells) {
        out += separator;
        separator = lines ? ",\n  " : ", ";
        out += "{\"coef\": [";
        for (int i = 0; i < Measurand::kCoefCount; ++i)
            out += (i ? ", " : "") + ShortestNumber(cell.getCoef(i));
        out += "], \"menuCap\": " + jsonString(cell.getMenuCap());
        out += ", \"caption\": " + jsonString(cell.getCaption());
        out += ", \"minT\": " + ShortestNumber(cell.getMinT());
        out += ", \"maxT\": " + ShortestNumber(cell.getMaxT());
        out += ", \"large\": " + QByteArray(cell.getLarge() != 0 ? "1" : "0");
        out += ", \"unit\": " + jsonString(cell.getUnit());
        out += ", \"prec\": " + QByteArray::number(cell.getPrec()) + "}";
    }
    if (!lines)
        return out + ']';
    out += cells.count() ? "\n]\n" : "]\n";
    return out;
}

Measurand_list CellsOfJsonArray(const JsonValue &array) {
    Measurand_list cells(array.items.size());
    for (const JsonValue &item : array.items)
        cells.append(cellOf(item));
    return cells;
}

Result<Measurand_list> CellsFromJson(const QByteArray &json) {
    const Result<JsonValue> document = ParseJson(json);
    if (!document)
        return Error{QStringLiteral("not valid JSON (%1)").arg(document.error())};
    if (document->kind != JsonValue::Kind::Array)
        return Error{QStringLiteral("expected a JSON array of cell objects")};
    const std::vector<JsonValue> &array = document->items;
    Measurand_list cells(array.size());
    for (size_t i = 0; i < array.size(); ++i) {
        if (array[i].kind != JsonValue::Kind::Object)
            return Error{QStringLiteral("element %1 of the array is not a cell object").arg(i + 1)};
        cells.append(cellOf(array[i]));
    }
    return cells;
}
