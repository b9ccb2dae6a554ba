// log: the write log as a table, one row per entry, read in bounded memory whatever its size.

#include "base/number_text.h"
#include "base/text_rules.h"
#include "cli_commands.h"
#include "cli_text.h"
#include "files/write_log.h"
#include "files/write_log_reader.h"

#include <deque>

namespace {
// One row of the log's table; every text from the log shown with its control characters escaped.
QString logRow(const WriteLogEntry &entry) {
    const QString verified = !entry.verified   ? QStringLiteral("-")
                             : *entry.verified ? QStringLiteral("same")
                                               : QStringLiteral("different");
    return Padded(EscapeControls(entry.time), 26) + Padded(EscapeControls(entry.serial), 12) +
           Padded(WriteOutcomeText(entry.outcome), 13) +
           Padded(QString::number(entry.cells.count()), 7) + verified + u'\n';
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
    const Result<QString> logFile = context.writeLogFile();
    if (!logFile)
        return Error{logFile.error()};
    const QString &path = *logFile;
    if (path.isEmpty())
        return Error{QStringLiteral("the write log is turned off ([Log] Enabled=0)")};
    const std::optional<QString> serial = context.args.value(kSerial);

    // The log is read line by line and only the rows shown are kept (with --last, the last N):
    // a log of any size is shown in bounded memory. Without --last, rows go out as they come.
    const QString heading = Padded(QStringLiteral("time"), 26) +
                            Padded(QStringLiteral("serial"), 12) +
                            Padded(QStringLiteral("outcome"), 13) +
                            Padded(QStringLiteral("cells"), 7) + QStringLiteral("verified\n");
    QByteArray out = heading.toUtf8();
    std::deque<QByteArray> lastRows;
    size_t shown = 0;
    Result<void> written;
    const Result<size_t> passedOver = ReadWriteLog(path, [&](const WriteLogEntry &entry) {
        if (serial && entry.serial != *serial)
            return;
        ++shown;
        if (last) {
            lastRows.push_back(logRow(entry).toUtf8());
            if (lastRows.size() > static_cast<size_t>(*last))
                lastRows.pop_front();
            return;
        }
        out += logRow(entry).toUtf8();
        if (out.size() > (qsizetype{1} << 16) && written) {
            written = context.show(out);
            out.clear();
        }
    });
    if (!passedOver)
        return Error{passedOver.error()};
    if (last)
        shown = lastRows.size();
    for (const QByteArray &row : lastRows)
        out += row;
    out += QStringLiteral("%1 entr%2\n")
               .arg(shown)
               .arg(shown == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
               .toUtf8();
    if (written)
        written = context.show(out);
    if (!written)
        return written;
    if (*passedOver > 0) {
        context.tell("note", QStringLiteral("%1 line(s) of %2 are no entry (cut short or "
                                            "damaged) and were passed over")
                                 .arg(*passedOver)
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
        "the write log (the settings' one, or FILE) as a table: time, serial, outcome, cells",
        {&kSerial, &kLast, &kLog},
        {},
        run};
    return command;
}
