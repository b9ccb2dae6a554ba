/*
 * Turns lines of text into points and stops with an error at the first line that does not give two
 * finite numbers. ParseMeasurements takes off comments and blanks, fieldsOf picks the separator
 * for each line on its own, and ParseMeasurement reads each field. Since nothing carries over from
 * one line to the next, one text may mix separators.
 */
#include "measurement_table.h"

#include "base/number_text.h"
#include "model/message_texts.h"

#include <QRegularExpression>

#include <cmath>

namespace {
// The fields of one line (comment and blanks around taken off), and whether a comma in them is a
// decimal comma.
struct Fields {
    QStringList texts;
    bool decimalComma = false;
};

Fields fieldsOf(const QString &line) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression commaOrBlanks(QStringLiteral("\\s*,\\s*|\\s+"));
    static const QRegularExpression tabOrSemicolon(QStringLiteral("\\s*[\\t;]\\s*"));
    // Tested first because the later rules would break such a line at its decimal commas:
    // "0,5;1,2" must give "0,5" and "1,2". Empty parts are kept, so "1;;2" has three fields and is
    // refused.
    if (line.contains(u'\t') || line.contains(u';'))
        return {line.split(tabOrSemicolon), true};
    const QStringList byBlanks = line.split(blanks);
    // "0,5 1,2" falls here and keeps its commas, while "1,2" is a single piece and goes on to be
    // split at the comma into 1 and 2.
    if (!line.contains(u'.') && byBlanks.size() == 2)
        return {byBlanks, true};
    return {line.split(commaOrBlanks), false};
}
} // namespace

std::optional<double> ParseMeasurement(QString text) {
    const std::optional<double> value = ParseTypedDouble(text.trimmed());
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

Result<std::vector<FitPoint>> ParseMeasurements(const QString &text) {
    std::vector<FitPoint> points;
    // CR LF stands first in the pattern so that it counts as one break; as two, it would throw off
    // the line numbers in errors.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QString line = lines[number];
        if (const qsizetype hash = line.indexOf(u'#'); hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const Fields fields = fieldsOf(line);
        auto read = [&](const QString &field) -> std::optional<double> {
            if (!fields.decimalComma && field.contains(u','))
                return std::nullopt;
            return ParseMeasurement(field);
        };
        const std::optional<double> density =
            fields.texts.size() == 2 ? read(fields.texts[0]) : std::nullopt;
        const std::optional<double> value =
            fields.texts.size() == 2 ? read(fields.texts[1]) : std::nullopt;
        if (!density || !value) {
            // Lines passed over are counted too, so the number matches what an editor shows.
            return Error{Messages().rsMeasurementLine.arg(number + 1).arg(lines[number].trimmed())};
        }
        points.push_back({*density, *value});
    }
    if (points.empty())
        return Error{Messages().rsNoMeasurements};
    return points;
}
