#include "write_log_csv.h"

namespace {
QByteArray row(const QStringList &fields) {
    QStringList shown;
    for (const QString &field : fields)
        shown << CsvField(field);
    return shown.join(u',').toUtf8() + "\r\n";
}
} // namespace

QString CsvField(const QString &text) {
    QString field = text;
    if (!field.isEmpty() && QStringView(u"=+-@").contains(field.front()))
        field.prepend(u'\'');
    if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
        field.contains(u'\r'))
        field = u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return field;
}

QByteArray WriteLogCsvHeader() {
    return row({QStringLiteral("time"), QStringLiteral("serial"), QStringLiteral("vendor"),
                QStringLiteral("product"), QStringLiteral("source"), QStringLiteral("outcome"),
                QStringLiteral("verification"), QStringLiteral("cells"), QStringLiteral("user"),
                QStringLiteral("host"), QStringLiteral("run"), QStringLiteral("version"),
                QStringLiteral("hash")});
}

QByteArray WriteLogCsvRow(const WriteLogEntry &entry, QByteArrayView line) {
    const QString verification = !entry.verified   ? QStringLiteral("not read")
                                 : *entry.verified ? QStringLiteral("same")
                                                   : QStringLiteral("different");
    return row({entry.time, entry.serial, entry.vendor, entry.product, entry.source,
                WriteOutcomeText(entry.outcome), verification, QString::number(entry.cells.count()),
                entry.user, entry.host, entry.run, entry.version, LogLineHash(line)});
}
