/*
 * Writes cells as JSON text and reads them back. Writing sends a cell's getters to a JsonWriter in
 * one fixed key order. Reading takes two steps for an array element: readMembers gathers the
 * object's members in whatever order they come, and buildCell then hands them to a CellReading in
 * field order and takes the finished cell from it. Refusals are recorded in the JsonStream, so the
 * functions in between just return false until CellsFromJson turns the reason into an Error.
 */
#include "json_cells.h"

#include "base/number_text.h"

#include "json_reader.h"
#include "json_writer.h"

#include <cmath>
#include <limits>

namespace {
// The members of a cell object, each by its field; the last of a name given twice counts.
struct CellMembers {
    // Once coefGiven is true all of these are set, as readMembers refuses any other count;
    // buildCell relies on that when it dereferences them.
    std::optional<JsonValue> coef[Measurand::kCoefCount];
    std::optional<JsonValue> fields[7]; // menuCap … prec, in the order of CellField
    bool coefGiven = false;
};

// The order must match the run of CellField values that starts at MenuCap, since fieldAt adds an
// index of this table to it. CellMembers::fields needs one place for each name here.
const char *const kFieldMembers[] = {"menuCap", "caption", "minT", "maxT", "large", "unit", "prec"};

CellField fieldAt(size_t index) {
    return static_cast<CellField>(static_cast<size_t>(CellField::MenuCap) + index);
}

// Fails the stream, naming the cell and the field: "cell 2 minT: not a number".
bool refuse(JsonStream &json, size_t cell, const QString &field, const QString &why) {
    return json.fail(QStringLiteral("cell %1 %2: %3").arg(cell).arg(field, why));
}

// One cell object's members; the coefficients read one by one, so that a coef of any length is
// refused without being kept.
bool readMembers(JsonStream &json, size_t cell, CellMembers &members) {
    if (json.peek() != JsonValue::Kind::Object)
        return json.fail(QStringLiteral("element %1 of the array is not a cell object").arg(cell));
    json.beginObject();
    QString name;
    while (json.nextMember(name)) {
        if (name == u"coef") {
            const QString notFive = QStringLiteral("not five numbers");
            if (json.peek() != JsonValue::Kind::Array)
                return refuse(json, cell, name, notFive);
            json.beginArray();
            size_t count = 0;
            while (json.nextItem()) {
                // Tested before the item is read, so that count never indexes past the end of
                // coef.
                if (count == Measurand::kCoefCount)
                    return refuse(json, cell, name, notFive);
                JsonValue item;
                if (!json.read(item))
                    return false;
                members.coef[count++] = std::move(item);
            }
            // nextItem gives false both at the closing bracket and on a failure; the two are told
            // apart before the count is judged.
            if (json.failed())
                return false;
            if (count != Measurand::kCoefCount)
                return refuse(json, cell, name, notFive);
            members.coefGiven = true;
            continue;
        }
        size_t index = 0;
        while (index < std::size(kFieldMembers) && name != QLatin1String(kFieldMembers[index]))
            ++index;
        if (index == std::size(kFieldMembers)) {
            // The result can be dropped: after bad JSON the stream stays failed, nextMember gives
            // false and the return below the loop reports it.
            json.skip(); // a member of another name: not a cell's
            continue;
        }
        // The kind is left for buildCell to check. A null is kept as a value too, so it is refused
        // there and not taken for a missing field.
        JsonValue value;
        if (!json.read(value))
            return false;
        members.fields[index] = std::move(value);
    }
    return !json.failed();
}

// The whole number a JSON number stands for, saturated to 64 bits; nothing when it has a
// fraction.
std::optional<int64_t> wholeNumber(const QString &text) {
    const std::optional<long double> value = ParseExtended(text);
    // A fraction of zero is allowed: 2.0 gives 2, while 2.5 gives nothing.
    if (!value || std::trunc(*value) != *value)
        return std::nullopt;
    // The limits are tested before the cast, which is undefined for a value outside int64_t. Where
    // long double is no wider than double, this limit rounds up to 2^63, so the test has to be >=
    // and not >.
    constexpr auto kMost = static_cast<long double>(std::numeric_limits<int64_t>::max());
    if (*value >= kMost)
        return std::numeric_limits<int64_t>::max();
    if (*value <= -kMost)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(*value);
}

// The cell the members describe, through the setters; false (the stream failed, naming the cell
// and field) for a value of the wrong kind.
bool buildCell(JsonStream &json, size_t cell, const CellMembers &members, FieldNotes *notes,
               Measurand &built) {
    CellReading reading(cell, notes);
    auto refuseField = [&](CellField field, const QString &why) {
        return refuse(json, cell, CellFieldName(field), why);
    };
    auto number = [&](CellField field, const JsonValue &value) {
        if (value.kind != JsonValue::Kind::Number)
            return refuseField(field, QStringLiteral("not a number"));
        // A number such as 1e50 is refused here, not brought within the field's limits: that is
        // for values a single can hold.
        const std::optional<float> single = ParseSingle(value.text);
        if (!single)
            return refuseField(field,
                               QStringLiteral("%1 lies beyond single precision").arg(value.text));
        reading.number(field, value.text, single);
        return true;
    };
    // The coefficients go first and the rest follow in table order, whatever the order in the
    // text; of several wrong values, the first in this order is the one reported.
    if (members.coefGiven) {
        for (int i = 0; i < Measurand::kCoefCount; ++i) {
            const auto field = static_cast<CellField>(static_cast<int>(CellField::Coef0) + i);
            if (!number(field, *members.coef[static_cast<size_t>(i)]))
                return false;
        }
    }
    for (size_t index = 0; index < std::size(members.fields); ++index) {
        if (!members.fields[index])
            continue;
        const JsonValue &value = *members.fields[index];
        const CellField field = fieldAt(index);
        switch (field) {
        case CellField::MenuCap:
        case CellField::Caption:
        case CellField::Unit:
            if (value.kind != JsonValue::Kind::String)
                return refuseField(field, QStringLiteral("not a text"));
            reading.text(field, value.text);
            break;
        case CellField::Large:
        case CellField::Prec: {
            if (value.kind != JsonValue::Kind::Number)
                return refuseField(field, QStringLiteral("not a number"));
            // A number like 1e30 arrives saturated, so it goes on to the reading as a very large
            // value and is not refused.
            const std::optional<int64_t> whole = wholeNumber(value.text);
            if (!whole)
                return refuseField(field,
                                   QStringLiteral("%1 is not a whole number").arg(value.text));
            reading.integer(field, value.text, whole);
            break;
        }
        default:
            // Of the names in kFieldMembers, minT and maxT are the ones that get here.
            if (!number(field, value))
                return false;
            break;
        }
    }
    // Set once all fields have passed, so a refused cell leaves `built` untouched.
    built = reading.cell();
    return true;
}
} // namespace

void WriteJsonCell(JsonWriter &json, const Measurand &cell) {
    json.beginObject();
    json.key(u"coef");
    json.beginArray();
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        json.number(ShortestNumber(cell.getCoef(i)));
    json.endArray();
    json.key(u"menuCap");
    json.string(cell.getMenuCap());
    json.key(u"caption");
    json.string(cell.getCaption());
    json.key(u"minT");
    json.number(ShortestNumber(cell.getMinT()));
    json.key(u"maxT");
    json.number(ShortestNumber(cell.getMaxT()));
    json.key(u"large");
    json.number(cell.getLarge() != 0 ? "1" : "0");
    json.key(u"unit");
    json.string(cell.getUnit());
    json.key(u"prec");
    json.number(QByteArray::number(cell.getPrec()));
    json.endObject();
}

QByteArray CellsToJson(const Measurand_list &cells, JsonLayout layout) {
    if (layout == JsonLayout::OneLine) {
        JsonWriter json(JsonWriter::Style::Spaced);
        json.beginArray();
        for (const Measurand &cell : cells)
            WriteJsonCell(json, cell);
        json.endArray();
        return json.bytes();
    }
    // A cell on each line, for people and for line-oriented tools.
    QByteArray out = "[";
    // Goes before each cell, so that no comma follows the last: the first cell gets a line break
    // alone, later ones a comma and a line break. An empty list gives [] and a line end.
    const char *separator = "\n  ";
    for (const Measurand &cell : cells) {
        // A new writer has no container open and so puts no separator of its own before the
        // object.
        JsonWriter json(JsonWriter::Style::Spaced);
        WriteJsonCell(json, cell);
        out += separator + json.bytes();
        separator = ",\n  ";
    }
    out += cells.count() ? "\n]\n" : "]\n";
    return out;
}

// On a failure the cells before the bad one stay in `cells`, so a caller has to go by the return
// value.
bool ReadJsonCells(JsonStream &json, Measurand_list &cells, FieldNotes *notes) {
    if (json.peek() != JsonValue::Kind::Array)
        return json.fail(QStringLiteral("expected a JSON array of cell objects"));
    json.beginArray();
    while (json.nextItem()) {
        const size_t number = cells.count() + 1;
        CellMembers members;
        Measurand cell;
        if (!readMembers(json, number, members) || !buildCell(json, number, members, notes, cell))
            return false;
        cells.append(cell);
    }
    return !json.failed();
}

Result<Measurand_list> CellsFromJson(const QByteArray &json, FieldNotes *notes) {
    JsonStream stream(json);
    Measurand_list cells;
    if (!ReadJsonCells(stream, cells, notes) || !stream.end())
        return Error{stream.error()};
    return cells;
}
