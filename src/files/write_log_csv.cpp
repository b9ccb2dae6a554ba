/*
 * Turns write log entries into CSV bytes, one CRLF-ended row per call. The header and the entry
 * rows go through the same helper, which passes each field through CsvField, joins the results
 * with commas and encodes them as UTF-8. Columns match by position alone, so the two lists must
 * keep the same order and length.
 */
#include "write_log_csv.h"

#include "base/text_rules.h"
#include "language_texts.h"
#include "write_log_words.h"

namespace {
QByteArray row(const QStringList &fields, CsvControls controls) {
    QStringList shown;
    // Controls are escaped before CsvField sees the text, so its first-character test and its
    // quoting judge the field as it will be shown.
    for (const QString &field : fields)
        shown << CsvField(controls == CsvControls::Escaped ? EscapeControls(field) : field);
    return shown.join(u',').toUtf8() + "\r\n";
}
} // namespace

QString CsvField(const QString &text) {
    QString field = text;
    // The apostrophe goes in before the quoting below, so it ends up inside the quotes: =A,"B"
    // becomes "'=A,""B""". An empty field has no first character to test and stays empty.
    if (!field.isEmpty() && QStringView(u"=+-@\t\r").contains(field.front()))
        field.prepend(u'\'');
    if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
        field.contains(u'\r'))
        field = u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return field;
}

QByteArray WriteLogCsvHeader() {
    return row(
        {QStringLiteral("time"),         QStringLiteral("serial"),   QStringLiteral("vendor"),
         QStringLiteral("product"),      QStringLiteral("source"),   QStringLiteral("outcome"),
         QStringLiteral("verification"), QStringLiteral("cells"),    QStringLiteral("user"),
         QStringLiteral("host"),         QStringLiteral("run"),      QStringLiteral("version"),
         QStringLiteral("hash"),         QStringLiteral("failure"),  QStringLiteral("simulated"),
         QStringLiteral("reason"),       QStringLiteral("kind"),     QStringLiteral("meaning"),
         QStringLiteral("cellsHash"),    QStringLiteral("restores"), QStringLiteral("tz"),
         QStringLiteral("clock")},
        CsvControls::AsTheyAre);
}

QByteArray WriteLogCsvRow(const WriteLogEntry &entry, QByteArrayView line, CsvControls controls) {
    // The CLI's words: the log's own and, for the failure, the English texts.
    const LanguageTexts &english = EnglishTexts();
    const WriteResult &result = entry.result;
    // Empty when the result holds no failure; only a failure that is set is dereferenced.
    const QString failure =
        result.failure
            ? FailureWords(english, *result.failure, InstrumentNameOf(entry.vendor, entry.product))
            : QString();
    // The hash is taken from the raw line, not from the entry, so the caller must pass the very
    // bytes the entry was read from.
    return row({entry.time,
                entry.serial,
                entry.vendor,
                entry.product,
                entry.source,
                OutcomeText(result.outcome),
                ReadBackText(result.readBack),
                QString::number(entry.cells.count()),
                entry.user,
                entry.host,
                entry.run,
                entry.version,
                LogLineHash(line),
                failure,
                result.simulated ? QStringLiteral("true") : QString(),
                entry.reason,
                entry.kind,
                entry.meaning,
                entry.cellsHash,
                entry.restores,
                entry.tz,
                entry.clock},
               controls);
}
