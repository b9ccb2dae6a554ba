#include "json_cells.h"

#include "base/number_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

// A number, or a text that reads as one; the fallback for anything else and for values beyond
// single precision.
float singleOf(const QJsonValue &value, float fallback) {
    if (value.isDouble())
        return SingleOf(value.toDouble()).value_or(fallback);
    if (value.isString())
        return TextToSingle(value.toString(), fallback);
    return fallback;
}

int32_t integerOf(const QJsonValue &value) {
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isString())
        return TextToInteger(value.toString(), 0);
    return IntegerOf(value.toDouble(0.0)).value_or(0);
}

Measurand cellOf(const QJsonObject &object) {
    Measurand cell;
    const QJsonArray coef = object.value(QLatin1String("coef")).toArray();
    for (int i = 0; i < Measurand::kCoefCount && i < coef.size(); ++i)
        cell.setCoef(i, singleOf(coef.at(i), 0.0f));
    if (object.contains(QLatin1String("menuCap")))
        cell.setMenuCap(object.value(QLatin1String("menuCap")).toString());
    if (object.contains(QLatin1String("caption")))
        cell.setCaption(object.value(QLatin1String("caption")).toString());
    if (object.contains(QLatin1String("minT")))
        cell.setMinT(singleOf(object.value(QLatin1String("minT")), 0.0f));
    if (object.contains(QLatin1String("maxT")))
        cell.setMaxT(singleOf(object.value(QLatin1String("maxT")), 0.0f));
    if (object.contains(QLatin1String("large")))
        cell.setLarge(integerOf(object.value(QLatin1String("large"))) != 0 ? 1 : 0);
    if (object.contains(QLatin1String("unit")))
        cell.setUnit(object.value(QLatin1String("unit")).toString());
    if (object.contains(QLatin1String("prec")))
        cell.setPrec(static_cast<uint32_t>(integerOf(object.value(QLatin1String("prec")))));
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

Result<Measurand_list> CellsFromJson(const QByteArray &json) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return Error{QStringLiteral("not valid JSON (%1 at offset %2)")
                         .arg(parseError.errorString())
                         .arg(parseError.offset)};
    }
    if (!document.isArray())
        return Error{QStringLiteral("expected a JSON array of cell objects")};
    const QJsonArray array = document.array();
    Measurand_list cells(static_cast<size_t>(array.size()));
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            return Error{QStringLiteral("element %1 of the array is not a cell object").arg(i + 1)};
        cells.append(cellOf(array.at(i).toObject()));
    }
    return cells;
}
