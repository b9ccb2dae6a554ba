// report: a PDF record of a cell file, or of the newest write-log entry for a serial, made
// without a display.

#include "cell_files.h"
#include "cli_commands.h"
#include "drawing/pdf_record.h"
#include "files/ini_file.h"
#include "files/write_log_reader.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace {
// The newest entry of the log at `path` for `serial`, and its line's hash.
Result<std::optional<std::pair<WriteLogEntry, QString>>> newestEntryFor(const QString &path,
                                                                        const QString &serial) {
    // From the end; a line without the serial's bytes is passed by unparsed.
    std::optional<std::pair<WriteLogEntry, QString>> found;
    const QByteArray serialBytes = WriteLogSerialBytes(serial);
    const Result<LogLinesRead> read = ReadLogLinesBackward(path, [&](QByteArrayView line, qint64) {
        if (!line.contains(serialBytes))
            return true;
        std::optional<WriteLogEntry> entry = WriteLogEntryOf(line);
        if (!entry || entry->serial != serial)
            return true;
        found.emplace(std::move(*entry), LogLineHash(line));
        return false;
    });
    if (!read)
        return Error{read.error()};
    return found;
}

Result<void> run(const CliContext &context) {
    using namespace cli_option;
    // A PDF is drawn with fonts, which a GUI application gives (main makes one for this
    // command, on the offscreen platform unless another is chosen).
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Error{QStringLiteral("a report needs the program's GUI libraries; run it as "
                                    "kesta9-uc-cli")};
    const std::optional<QString> serial = context.args.value(kSerial);
    const QStringList &files = context.args.positional;
    if (serial ? !files.isEmpty() : files.size() != 1)
        throw UsageError("'report' takes IN or --serial S (the newest entry for S)");
    const QString out = context.args.value(kOut).value_or(QString());
    if (out.isEmpty())
        throw UsageError("'report' needs -o OUT.pdf");

    PdfRecord record;
    if (serial) {
        const Result<QString> log = context.writeLogFile();
        if (!log)
            return Error{log.error()};
        if (log->isEmpty())
            return Error{QStringLiteral("the write log is turned off ([Log] Enabled=0)")};
        const auto found = newestEntryFor(*log, *serial);
        if (!found)
            return Error{found.error()};
        if (!*found)
            return Error{QStringLiteral("%1: no entry for serial %2").arg(*log, *serial)};
        record.entry = (*found)->first;
        record.entryHash = (*found)->second;
        record.cells = record.entry->cells;
        record.source = record.entry->source;
    } else {
        record.cells = context.cells(files.first());
        if (!IsStandardInputName(files.first()))
            record.source = QFileInfo(files.first()).absoluteFilePath();
    }
    record.plotFrom = context.settings.plotMin;
    record.plotTo = context.settings.plotMax;
    const LanguageTexts texts =
        LoadLanguageTexts(IniFile::load(context.languageFile, context.page));
    return WritePdfRecord(out, record, texts);
}
} // namespace

const CliCommand &ReportCommand() {
    using namespace cli_option;
    static const CliCommand command{
        "report",
        {QStringLiteral("IN")},
        "a PDF record of IN's cells, or with --serial S (and no IN) of the newest write-log entry "
        "for S: who wrote what, when, the outcome, the entry's hash and each cell with its plot",
        {&kSerial, &kOut, &kLog},
        {&kOut},
        run};
    return command;
}
