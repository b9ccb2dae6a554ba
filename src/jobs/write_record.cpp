/*
 * Flattens a job's result and the cells sent into one log entry, stamped when called.
 */
#include "write_record.h"

WriteLogEntry WriteRecord(const TransferResult &result, const Measurand_list &written,
                          const QString &source, const QString &writtenName) {
    WriteLogEntry entry;
    entry.time = WriteLogTime(QDateTime::currentDateTimeUtc());
    entry.vendor = result.vendor;
    entry.product = result.product;
    entry.serial = result.serial;
    entry.source = source;
    entry.cells = written;
    // `done` is tested first, so a done write whose read-back was cut short still counts as Done.
    entry.outcome = result.done          ? WriteOutcome::Done
                    : result.interrupted ? WriteOutcome::Interrupted
                                         : WriteOutcome::NotDone;
    // After NotAsked or NotRead nothing was compared, and an empty `differences` would pass for a
    // match, so `verified` keeps its default.
    if (result.verification == TransferResult::Verification::Same ||
        result.verification == TransferResult::Verification::Different) {
        entry.verified = result.differences.empty();
        for (const CellDifference &difference : result.differences)
            entry.differences << DifferenceLine(difference, writtenName,
                                                QStringLiteral("instrument"));
    }
    return entry;
}
