// report: a PDF record of a cell file or of the newest write-log entry for a serial, or the
// trail of the whole write log, made without a display.

#include "cell_files.h"
#include "cli_commands.h"
#include "drawing/pdf_record.h"
#include "drawing/trail_pdf.h"
#include "files/ini_file.h"
#include "files/write_log_chain.h"
#include "files/write_log_words.h"
#include "jobs/entry_changes.h"
#include "jobs/trail.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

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

// The date of --since or --until: YYYY-MM-DD, a day that exists; anything else is bad usage.
std::optional<QDate> dateOption(const CliContext &context, const CliOption &option) {
    const std::optional<QString> text = context.args.value(option);
    if (!text)
        return std::nullopt;
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const QDate date = QDate::fromString(*text, QStringLiteral("yyyy-MM-dd"));
    if (!form.match(*text).hasMatch() || !date.isValid()) {
        throw UsageError(option.spelled().toStdString() + " takes a date, YYYY-MM-DD, not '" +
                         text->toStdString() + "'");
    }
    return date;
}

// The write log a record of its entries reads; why there is none, also when the settings turn it
// off.
Result<QString> logToRecord(const Result<QString> &log) {
    if (!log)
        return Error{log.error()};
    if (log->isEmpty())
        return Error{QStringLiteral("the write log is turned off ([Log] Enabled=0)")};
    return *log;
}

// --serial: the newest entry for the serial, what the chain says of it and what it changed;
// what the record states of the chain and of newer lines is told on the error stream too.
Result<void> entryRecord(const CliContext &context, const QString &log, const QString &serial,
                         PdfRecord &record) {
    const Result<NewestEntry> found = newestEntryFor(log, serial);
    if (!found)
        return Error{found.error()};
    if (!found->entry)
        return Error{QStringLiteral("%1: no entry for serial %2").arg(log, serial)};
    record.entry = found->entry;
    record.entryHash = found->hash;
    record.chain = found->chain;
    record.newerDamaged = found->newerDamaged;
    record.changes = EntryChangeLines(*record.entry);
    record.cells = record.entry->cells;
    record.source = record.entry->source;
    const LanguageTexts &english = EnglishTexts();
    if (record.chain.verdict != EntryChain::Verdict::Whole)
        context.tell("note", EntryChainWords(english, record.chain));
    for (const qint64 line : record.newerDamaged) {
        context.tell("note", QStringLiteral("line %1 of %2, newer than the entry recorded, "
                                            "holds serial %3 but is no entry")
                                 .arg(line)
                                 .arg(log, serial));
    }
    return {};
}

// --trail: every entry of the period, the chain's verdict on the whole log (told on the error
// stream too when it is not whole) and the reviewer's lines.
Result<void> trailRecord(const CliContext &context, const QString &log, std::optional<QDate> since,
                         std::optional<QDate> until, const QString &out,
                         const LanguageTexts &texts) {
    const Result<TrailRecord> trail = ReadTrail(log, since, until);
    if (!trail)
        return Error{trail.error()};
    if (!trail->chain.whole()) {
        const LanguageTexts &english = EnglishTexts();
        const LogChainProblem *first = trail->chain.first();
        context.tell("note", QStringLiteral("the chain of entries of %1 is not whole: %2")
                                 .arg(log, first ? ChainProblemWords(english, *first)
                                                 : NotChainedWords(english)));
    }
    return WriteTrailPdf(out, *trail, texts);
}

Result<void> run(const CliContext &context) {
    using namespace cli_option;
    // A PDF is drawn with fonts, which a GUI application gives (main makes one for this
    // command, on the offscreen platform whatever the environment says).
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Error{QStringLiteral("a report needs the program's GUI libraries; run it as "
                                    "kesta9-uc-cli")};
    const std::optional<QString> serial = context.args.value(kSerial);
    const bool trail = context.args.has(kTrail);
    const QStringList &files = context.args.positional;
    if (trail && (serial || !files.isEmpty()))
        throw UsageError("'report --trail' covers the whole write log: it takes no IN or --serial");
    if (!trail && (context.args.has(kSince) || context.args.has(kUntil)))
        throw UsageError("--since and --until choose the period of --trail");
    if (!trail && (serial ? !files.isEmpty() : files.size() != 1))
        throw UsageError("'report' takes IN, --serial S (the newest entry for S) or --trail");
    const std::optional<QDate> since = dateOption(context, kSince);
    const std::optional<QDate> until = dateOption(context, kUntil);
    if (since && until && *since > *until)
        throw UsageError("--since comes after --until: the period holds no day");
    const QString out = context.args.value(kOut).value_or(QString());
    if (out.isEmpty())
        throw UsageError("'report' needs -o OUT.pdf");
    const LanguageTexts texts =
        LoadLanguageTexts(IniFile::load(context.languageFile, context.page));

    // No record replaces the write log, whichever record it is.
    const Result<QString> log = context.writeLogFile();
    if (trail) {
        const Result<QString> recorded = logToRecord(log);
        if (!recorded)
            return Error{recorded.error()};
        return trailRecord(context, *recorded, since, until, out, texts);
    }
    QStringList keep;
    if (log && !log->isEmpty())
        keep << *log;
    PdfRecord record;
    if (serial) {
        const Result<QString> recorded = logToRecord(log);
        if (!recorded)
            return Error{recorded.error()};
        if (const Result<void> found = entryRecord(context, *recorded, *serial, record); !found)
            return found;
    } else {
        record.cells = context.cells(files.first());
        if (!IsStandardInputName(files.first()))
            record.source = QFileInfo(files.first()).absoluteFilePath();
    }
    record.plotFrom = context.settings.plotMin;
    record.plotTo = context.settings.plotMax;
    return WritePdfRecord(out, record, texts, keep);
}
} // namespace

const CliCommand &ReportCommand() {
    using namespace cli_option;
    static const CliCommand command{
        "report",
        {QStringLiteral("IN")},
        "a PDF record of IN's cells, or with --serial S (and no IN) of the newest write-log entry "
        "for S: who wrote what, when and why, the outcome, the entry's hash and what the chain "
        "says of it, what the write changed, and each cell with its plot; with --trail (and no "
        "IN) every entry of the log within --since and --until, the chain's verdict and lines "
        "for a reviewer's signature; -o - writes it to standard output",
        {&kSerial, &kTrail, &kSince, &kUntil, &kOut, &kLog},
        {&kOut},
        run};
    return command;
}
