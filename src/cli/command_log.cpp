// log: the write log as a table, one row per entry, read in bounded memory whatever its size.

#include "base/number_text.h"
#include "base/text_rules.h"
#include "cli_commands.h"
#include "cli_text.h"
#include "files/write_log.h"
#include "files/write_log_chain.h"
#include "files/write_log_csv.h"
#include "files/write_log_reader.h"
#include "files/write_log_words.h"
#include "jobs/entry_changes.h"

#include <deque>

#include <cstdio>
#include <unistd.h>

namespace {
// The log's table: each value in its column, and one wider than its column followed by two
// spaces, so that columns never run together and rows still stream.
QString column(const QString &text, int width) {
    return text.size() + 2 > width ? text + QStringLiteral("  ") : Padded(text, width);
}

QString tableHeader() {
    return column(QStringLiteral("time"), 26) + column(QStringLiteral("serial"), 12) +
           column(QStringLiteral("outcome"), 17) + column(QStringLiteral("cells"), 7) +
           column(QStringLiteral("verified"), 14) + QStringLiteral("why  user\n");
}

// One row of the log's table, in the log's words; every text from the log shown with its control
// characters escaped. What cut a write short stands before who wrote it, the last column.
QString logRow(const WriteLogEntry &entry) {
    const LanguageTexts &english = EnglishTexts();
    const WriteResult &result = entry.result;
    if (entry.kind == kApprovalKind) {
        // An approval: what it says, of which cells and by whom it is signed.
        return column(EscapeControls(entry.time), 26) + column(QString(), 12) +
               column(EscapeControls(entry.meaning), 17) + column(QStringLiteral("-"), 7) +
               column(QStringLiteral("-"), 14) +
               column(QStringLiteral("cells %1 signed by %2")
                          .arg(EscapeControls(entry.cellsHash.left(12)),
                               EscapeControls(entry.principal)),
                      0) +
               EscapeControls(entry.user) + u'\n';
    }
    const QString why =
        result.failure ? EscapeControls(FailureWords(english, *result.failure,
                                                     InstrumentNameOf(entry.vendor, entry.product)))
                       : QStringLiteral("-");
    return column(EscapeControls(entry.time), 26) + column(EscapeControls(entry.serial), 12) +
           column(OutcomeText(result.outcome), 17) +
           column(QString::number(entry.cells.count()), 7) +
           column(ReadBackText(result.readBack), 14) + column(why, 0) + EscapeControls(entry.user) +
           u'\n';
}

// --changes: an entry's heading (time, serial, outcome, reason), then what the write changed,
// one line per field, cell added or cell cleared, then a blank line.
QString changesBlock(const WriteLogEntry &entry) {
    QString block = EscapeControls(entry.time) + QStringLiteral("  ") +
                    EscapeControls(entry.serial) + QStringLiteral("  ") +
                    OutcomeText(entry.result.outcome);
    if (!entry.restores.isEmpty())
        block += QStringLiteral("  restores ") + entry.restores.left(12);
    if (!entry.reason.isEmpty())
        block += QStringLiteral("  reason: ") + EscapeControls(entry.reason);
    block += u'\n';
    const std::optional<std::vector<CellDifference>> changes = EntryChanges(entry);
    if (!changes)
        block += QStringLiteral("what the instrument held before is not known\n");
    else if (changes->empty())
        block += QStringLiteral("no field changed\n");
    for (const CellDifference &change : changes.value_or(std::vector<CellDifference>()))
        block += EscapeControls(ChangeLine(change)) + u'\n';
    return block + u'\n';
}

// "1 entry", "2 entries".
QString entriesText(size_t count) {
    return QStringLiteral("%1 entr%2")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
}

// --check: the chain of entries, whole (with the number of entries and the newest line's hash,
// which a laboratory may note elsewhere to pin the whole history), or every problem in line order
// (the first ten, then how many more), the first named again on stderr.
Result<void> check(const CliContext &context, const QString &path) {
    const Result<LogChainCheck> checked = CheckWriteLogChain(path);
    if (!checked)
        return Error{checked.error()};
    const LogChainCheck &chain = *checked;
    const LanguageTexts &english = EnglishTexts();
    if (chain.whole()) {
        return context.show(
            (entriesText(chain.entries) + QStringLiteral(", chain whole") +
             (chain.newest.isEmpty() ? QString() : QStringLiteral(", newest ") + chain.newest) +
             u'\n')
                .toUtf8());
    }
    const QStringList problems = ChainProblemLines(english, chain);
    if (const Result<void> shown = context.show((problems.join(u'\n') + u'\n').toUtf8()); !shown)
        return shown;
    const QString first =
        chain.first() ? ChainProblemWords(english, *chain.first()) : NotChainedWords(english);
    return Error{QStringLiteral("%1: the chain of entries is not whole: %2").arg(path, first)};
}

Result<void> run(const CliContext &context) {
    using namespace cli_option;
    context.files(); // none: a file given is bad usage
    std::optional<int32_t> last;
    if (const auto text = context.args.value(kLast)) {
        last = ParseInteger(*text);
        if (!last || *last < 0)
            throw UsageError("--last takes a number of entries");
    }
    const std::optional<QString> serial = context.args.value(kSerial);
    const bool checking = context.args.has(kCheck);
    if (checking && (last || serial || context.args.value(kFormat) || context.args.has(kChanges)))
        throw UsageError("--check checks the whole log: it takes no --last, --serial, --format or "
                         "--changes");
    const bool changes = context.args.has(kChanges);
    if (changes && !serial)
        throw UsageError("--changes shows what the writes into one instrument changed: give "
                         "--serial S");
    if (changes && context.args.value(kFormat))
        throw UsageError("--changes is a text of its own: it takes no --format");
    const Result<QString> logFile = context.writeLogFile();
    if (!logFile)
        return Error{logFile.error()};
    const QString &path = *logFile;
    if (path.isEmpty())
        return Error{QStringLiteral("the write log is turned off ([Log] Enabled=0)")};
    if (checking)
        return check(context, path);
    const bool csv = context.format == QLatin1String("csv");
    // A terminal would act on control characters: it gets them escaped, as the table shows them;
    // a file or a pipe gets CSV's own bytes.
    const CsvControls csvControls =
        ::isatty(::fileno(context.out)) ? CsvControls::Escaped : CsvControls::AsTheyAre;

    // The log is read line by line and only the rows shown are kept: a log of any size is shown
    // in bounded memory. Without --last, rows go out as they come, oldest first; with --last N
    // the log is read from its end until N rows are found, so that the newest entries of a long
    // log cost no more than those of a short one. With --serial, a line without the serial's
    // bytes is passed by unparsed.
    QByteArray out = csv ? WriteLogCsvHeader() : changes ? QByteArray() : tableHeader().toUtf8();
    const QByteArray serialBytes = serial ? WriteLogSerialBytes(*serial) : QByteArray();
    size_t passedOver = 0;
    // The row of a line, when it is an entry that is shown.
    auto rowOf = [&](QByteArrayView line) -> std::optional<QByteArray> {
        if (line.trimmed().isEmpty() || (serial && !line.contains(serialBytes)))
            return std::nullopt;
        const std::optional<WriteLogEntry> entry = WriteLogEntryOf(line);
        if (!entry) {
            ++passedOver;
            return std::nullopt;
        }
        if (serial && entry->serial != *serial)
            return std::nullopt;
        if (changes)
            return changesBlock(*entry).toUtf8();
        return csv ? WriteLogCsvRow(*entry, line, csvControls) : logRow(*entry).toUtf8();
    };
    size_t shown = 0;
    Result<void> written;
    std::deque<QByteArray> lastRows; // with --last: newest first
    Result<LogLinesRead> read = LogLinesRead();
    if (last && *last == 0) {
        // Nothing is asked for: nothing is read.
    } else if (last) {
        read = ReadLogLinesBackward(path, [&](QByteArrayView line, qint64) {
            if (std::optional<QByteArray> row = rowOf(line))
                lastRows.push_back(std::move(*row));
            return lastRows.size() < static_cast<size_t>(*last);
        });
    } else {
        read = ReadLogLinesFrom(
            path, 0,
            [&](QByteArrayView line, qint64) {
                if (std::optional<QByteArray> row = rowOf(line)) {
                    ++shown;
                    out += *row;
                    if (out.size() > (qsizetype{1} << 16) && written) {
                        written = context.show(out);
                        out.clear();
                    }
                }
                return true;
            },
            true);
    }
    if (!read)
        return Error{read.error()};
    passedOver += read->tooLong;
    if (last) {
        shown = lastRows.size();
        for (auto row = lastRows.rbegin(); row != lastRows.rend(); ++row)
            out += *row;
    }
    // A table ends with its count; a CSV file holds its rows only.
    if (!csv) {
        out += (entriesText(shown) + u'\n').toUtf8();
    }
    if (written)
        written = context.show(out);
    if (!written)
        return written;
    if (passedOver > 0) {
        context.tell("note", QStringLiteral("%1 line(s) of %2 are no entry (cut short or "
                                            "damaged) and were passed over")
                                 .arg(passedOver)
                                 .arg(path));
    }
    return {};
}
} // namespace

const CliCommand &LogCommand() {
    using namespace cli_option;
    static const CliCommand command{
        "log",
        {},
        "the write log (the settings' one, or FILE) as a table: time, serial, outcome, cells, "
        "verified, user; --format csv: every field and the line's hash, for a spreadsheet",
        {&kSerial, &kLast, &kLog, &kCheck, &kChanges},
        {},
        run,
        {QStringLiteral("table"), QStringLiteral("csv")}};
    return command;
}
