#include "trail.h"

#include "entry_changes.h"
#include "files/write_log_chain.h"

#include <QDateTime>
#include <QFileInfo>

Result<TrailRecord> ReadTrail(const QString &log, std::optional<QDate> since,
                              std::optional<QDate> until) {
    TrailRecord trail;
    trail.log = QFileInfo(log).absoluteFilePath();
    trail.since = since;
    trail.until = until;
    // The period as instants: from the start of `since` to the start of the day after `until`,
    // on this machine's clock (a day of a change to or from summer time is as long as it is).
    const std::optional<QDateTime> from = since ? std::optional(since->startOfDay()) : std::nullopt;
    const std::optional<QDateTime> before =
        until ? std::optional(until->addDays(1).startOfDay()) : std::nullopt;
    auto inPeriod = [&](const QString &time) {
        if (!from && !before)
            return true;
        const QDateTime written = QDateTime::fromString(time, Qt::ISODateWithMs);
        return written.isValid() && (!from || written >= *from) && (!before || written < *before);
    };

    // One reading checks the chain and gathers the entries.
    LogChainChecker checker;
    const Result<LogChainChecker::Reading> read =
        checker.readOn(log, {}, [&](QByteArrayView line, qint64 number, qint64) {
            std::optional<WriteLogEntry> entry = WriteLogEntryOf(line);
            if (!entry || !inPeriod(entry->time))
                return;
            TrailEntry shown;
            shown.line = number;
            shown.hash = LogLineHash(line);
            if (entry->kind.isEmpty())
                shown.changes = EntryChangeLines(*entry);
            // What the changes were worked out from is not kept: a long period of writes of many
            // cells costs no more than its lines on paper.
            entry->cells.clear();
            entry->before.reset();
            entry->signature.clear();
            shown.entry = std::move(*entry);
            trail.entries.push_back(std::move(shown));
        });
    if (!read)
        return Error{read.error()};
    trail.chain = checker.result();
    return trail;
}
