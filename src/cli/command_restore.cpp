// restore --serial S: writes back what the instrument held before a logged write, as a logged
// write of its own that names that entry.

#include "cli_commands.h"
#include "cli_transfer_options.h"
#include "files/write_log.h"
#include "files/write_log_reader.h"

#include <QFileInfo>

namespace {
// The entry whose `before` is written back, and its line's hash.
struct RestorePoint {
    WriteLogEntry entry;
    QString hash;
};

// With `hash`, the entry whose line has that hash; else the newest write into `serial` that holds
// what the instrument held before and may have changed it (done, or may have stored). Fails
// saying why there is none.
Result<RestorePoint> findRestorePoint(const QString &log, const QString &serial,
                                      const std::optional<QString> &hash) {
    if (!QFileInfo::exists(log))
        return Error{QStringLiteral("no write into serial %1: the write log %2 does not exist")
                         .arg(serial, log)};
    const QByteArray serialBytes = WriteLogSerialBytes(serial);
    std::optional<RestorePoint> found;
    bool anyWrite = false;
    const Result<LogLinesRead> read = ReadLogLinesBackward(log, [&](QByteArrayView line, qint64) {
        if (hash) {
            if (LogLineHash(line) != *hash)
                return true;
        } else if (!line.contains(serialBytes)) {
            return true;
        }
        std::optional<WriteLogEntry> entry = WriteLogEntryOf(line);
        if (hash) {
            if (entry)
                found = RestorePoint{std::move(*entry), *hash};
            return false;
        }
        if (!entry || !entry->kind.isEmpty() || entry->serial != serial)
            return true;
        anyWrite = true;
        const WriteOutcome outcome = entry->result.outcome;
        if (!entry->before ||
            (outcome != WriteOutcome::Done && outcome != WriteOutcome::MayHaveStored))
            return true;
        found = RestorePoint{std::move(*entry), LogLineHash(line)};
        return false;
    });
    if (!read)
        return Error{read.error()};
    if (found && hash) {
        const WriteLogEntry &entry = found->entry;
        if (!entry.kind.isEmpty())
            return Error{
                QStringLiteral("entry %1 of %2 is an %3, not a write").arg(*hash, log, entry.kind)};
        if (entry.serial != serial)
            return Error{QStringLiteral("entry %1 of %2 is a write into serial %3, not %4")
                             .arg(*hash, log, entry.serial, serial)};
        if (!entry.before)
            return Error{QStringLiteral("entry %1 of %2 does not hold what the instrument held "
                                        "before (it could not be read, or the entry is older "
                                        "than that record)")
                             .arg(*hash, log)};
    }
    if (found)
        return *found;
    if (hash)
        return Error{QStringLiteral("no entry of %1 has the hash %2").arg(log, *hash)};
    return Error{(anyWrite ? QStringLiteral("no write into serial %1 in %2 holds what the "
                                            "instrument held before it")
                           : QStringLiteral("no write into serial %1 in %2"))
                     .arg(serial, log)};
}

Result<void> run(const CliContext &context) {
    using namespace cli_option;
    context.files(); // none: a file given is bad usage
    const QString serial = context.args.value(kSerial).value_or(QString());
    std::optional<QString> hash = context.args.value(kEntry);
    if (hash)
        hash = hash->trimmed().toLower();
    TransferRequest request = TransferRequestFor(context);
    // No file: the cells written are the instrument's own, from the log.
    request.write.reason = ReasonOption(context);
    const Result<QString> logFile = context.writeLogFile();
    if (!logFile)
        return Error{logFile.error()};
    if (logFile->isEmpty())
        return Error{QStringLiteral("the write log is turned off ([Log] Enabled=0): it holds "
                                    "nothing to restore")};
    const Result<RestorePoint> point = findRestorePoint(*logFile, serial, hash);
    if (!point)
        return Error{point.error()};
    const Measurand_list &before = *point->entry.before;
    if (before.count() == 0 && !context.args.has(kAllowEmpty)) {
        return Error{QStringLiteral("serial %1 held no cells before the write of %2: restoring "
                                    "that clears every cell of the instrument; add --allow-empty "
                                    "to do that")
                         .arg(serial, point->entry.time)};
    }
    // The laboratory's rules: cells that a second person approved, where they ask for that.
    if (const Result<void> allowed = ChangeAllowed(context, *logFile, before); !allowed)
        return allowed;
    // Done only when the instrument, read back, holds what it held then.
    request.cellsToWrite = before;
    request.verify = true;
    request.logPath = *logFile;
    request.write.writtenName = QStringLiteral("before");
    request.write.restores = point->hash;
    request.told = [&](const char *kind, const QString &text) { context.tell(kind, text); };
    return WriteEnded(context, RunTransfer(request), request.write.writtenName);
}
} // namespace

const CliCommand &RestoreCommand() {
    using namespace cli_option;
    static const CliCommand command{
        "restore",
        {},
        "write back what instrument S held before its newest logged write (or the entry HASH), "
        "read back and logged; exit 1 unless the instrument then holds it",
        Joined({&kEntry, &kAllowEmpty}, WriteOptions()),
        {&kSerial},
        run};
    return command;
}
