// report: a PDF record of a cell file, or of the newest write-log entry for a serial, made
// without a display.

#include "cell_files.h"
#include "cli_commands.h"
#include "drawing/pdf_record.h"
#include "files/ini_file.h"
#include "files/write_log_chain.h"
#include "files/write_log_words.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace {
// The newest entry for a serial, as a record of it needs it: the entry and its line's hash, what
// the chain says of it, and newer lines holding the serial that are no entry.
struct NewestEntry {
    std::optional<WriteLogEntry> entry;
    QString hash;
    EntryChain chain;
    std::vector<qint64> newerDamaged;
};

// Reads the log at `path` once, checking its chain as it goes: the newest entry for `serial`,
// and what the chain says of it.
Result<NewestEntry> newestEntryFor(const QString &path, const QString &serial) {
    NewestEntry found;
    qint64 offset = -1;
    qint64 nextOffset = -1; // of the line after the entry found
    const QByteArray serialBytes = WriteLogSerialBytes(serial);
    LogChainChecker checker;
    const Result<LogChainChecker::Reading> read =
        checker.readOn(path, {}, [&](QByteArrayView line, qint64 number, qint64 lineOffset) {
            if (offset >= 0 && nextOffset < 0)
                nextOffset = lineOffset;
            // A line without the serial's bytes, as the writer escapes them, is no entry for it.
            if (!line.contains(serialBytes))
                return;
            std::optional<WriteLogEntry> entry = WriteLogEntryOf(line);
            if (!entry) {
                found.newerDamaged.push_back(number);
            } else if (entry->serial == serial) {
                found.entry = std::move(entry);
                found.hash = LogLineHash(line);
                found.newerDamaged.clear();
                offset = lineOffset;
                nextOffset = -1;
            }
        });
    if (!read)
        return Error{read.error()};
    if (found.entry) {
        const LogChainCheck checked = checker.result();
        found.chain =
            EntryChainOf(checked, offset, nextOffset >= 0 ? nextOffset : checker.end() + 1);
    }
    return found;
}

Result<void> run(const CliContext &context) {
    using namespace cli_option;
    // A PDF is drawn with fonts, which a GUI application gives (main makes one for this
    // command, on the offscreen platform whatever the environment says).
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
    // The record never replaces the write log, whichever record it is.
    const Result<QString> log = context.writeLogFile();
    QStringList keep;
    if (log && !log->isEmpty())
        keep << *log;
    if (serial) {
        if (!log)
            return Error{log.error()};
        if (log->isEmpty())
            return Error{QStringLiteral("the write log is turned off ([Log] Enabled=0)")};
        const Result<NewestEntry> found = newestEntryFor(*log, *serial);
        if (!found)
            return Error{found.error()};
        if (!found->entry)
            return Error{QStringLiteral("%1: no entry for serial %2").arg(*log, *serial)};
        record.entry = found->entry;
        record.entryHash = found->hash;
        record.chain = found->chain;
        record.newerDamaged = found->newerDamaged;
        record.cells = record.entry->cells;
        record.source = record.entry->source;
        // What the record states of the chain and of newer lines is told here too.
        const LanguageTexts &english = EnglishTexts();
        if (record.chain.verdict != EntryChain::Verdict::Whole)
            context.tell("note", EntryChainWords(english, record.chain));
        for (const qint64 line : record.newerDamaged) {
            context.tell("note", QStringLiteral("line %1 of %2, newer than the entry recorded, "
                                                "holds serial %3 but is no entry")
                                     .arg(line)
                                     .arg(*log, *serial));
        }
    } else {
        record.cells = context.cells(files.first());
        if (!IsStandardInputName(files.first()))
            record.source = QFileInfo(files.first()).absoluteFilePath();
    }
    record.plotFrom = context.settings.plotMin;
    record.plotTo = context.settings.plotMax;
    const LanguageTexts texts =
        LoadLanguageTexts(IniFile::load(context.languageFile, context.page));
    return WritePdfRecord(out, record, texts, keep);
}
} // namespace

const CliCommand &ReportCommand() {
    using namespace cli_option;
    static const CliCommand command{
        "report",
        {QStringLiteral("IN")},
        "a PDF record of IN's cells, or with --serial S (and no IN) of the newest write-log entry "
        "for S: who wrote what, when, the outcome and why, the entry's hash and what the chain "
        "says of it, and each cell with its plot; -o - writes it to standard output",
        {&kSerial, &kOut, &kLog},
        {&kOut},
        run};
    return command;
}
