/*
 * Runs a write through Transfers and turns its end into one line of the write log. Start notes the
 * cells and the request, Transfers' finished signal leads to writeEnded, and `ended` is emitted
 * after the append has succeeded or failed. WriteResultOf and FailureOf reduce the raw transfer to
 * an outcome, WriteRecord adds time, instrument and user, and record() adds what the request gave.
 * `writing` marks a transfer as this object's own, so each path that ends one clears it first.
 */
#include "logged_write.h"

#include "base/local_time.h"
#include "base/platform.h"
#include "files/program_files.h"
#include "files/write_log_words.h"
#include "protocol/cells_hash.h"
#include "sent_cells.h"
#include "write_signal_guard.h"

#include <QSysInfo>

namespace {
// The failure's kind for a job cut short by `cut`.
QString cutKind(TransferResult::Cut cut, int cutSignal) {
    switch (cut) {
    case TransferResult::Cut::Removal:
        break;
    case TransferResult::Cut::Cancel:
        // A cancel with signal number 0 is the operator's; any other number gives the signal's
        // name.
        return cutSignal != 0 ? StopSignals::NameOf(cutSignal) : kFailureStopped;
    case TransferResult::Cut::Stop:
        return kFailureClosed;
    case TransferResult::Cut::None:
        break;
    }
    return kFailureRemoved;
}

} // namespace

// The report's own failure names the kind where it has one; `cut` and `cutSignal` count only when
// the job was cut or names no failure.
WriteFailure FailureOf(const QString &step, const JobReport &report, TransferResult::Cut cut,
                       int cutSignal) {
    WriteFailure failure{step, report.command, QString(), static_cast<int>(report.cell)};
    switch (report.failure) {
    case JobReport::Failure::Silent:
        failure.kind = kFailureSilent;
        break;
    case JobReport::Failure::Refused:
        failure.kind = kFailureRefused;
        break;
    case JobReport::Failure::NotAccepted:
        failure.kind = kFailureNotAccepted;
        break;
    case JobReport::Failure::TooManyCells:
        failure.kind = kFailureTooManyCells;
        break;
    case JobReport::Failure::Cut:
    case JobReport::Failure::None:
        failure.kind = cutKind(cut, cutSignal);
        break;
    }
    return failure;
}

// The order of the cases matters: a failed first reading, then a write not done, then a write done
// whose read-back may still have failed. Only that last case keeps the outcome Done beside a
// failure.
WriteResult WriteResultOf(const TransferResult &result, int cutSignal) {
    WriteResult ended;
    ended.simulated = result.simulated;
    // The operator, a signal or the program's end cut the job short.
    const bool cutByOwner =
        result.failure == JobReport::Failure::Cut &&
        (result.cutBy == TransferResult::Cut::Cancel || result.cutBy == TransferResult::Cut::Stop);
    if (result.failedBefore) {
        // Nothing was sent: what the instrument held could not be read whole.
        ended.outcome = cutByOwner ? WriteOutcome::Interrupted : WriteOutcome::NotDone;
        ended.readBack = ReadBack::NotRead;
        ended.failure = FailureOf(kStepBefore, result, result.cutBy, cutSignal);
        if (result.endedInSilence) {
            ended.failure->kind = kFailureEndedInSilence;
            // The list ended after `beforeCells` cells, so the first one missing is the next: with
            // 12 read, cell 13.
            ended.failure->cell = static_cast<int>(result.beforeCells) + 1;
        }
        return ended;
    }
    if (!result.done) {
        // The store command went out and was neither refused nor answered: whatever cut the
        // write short (silence, a line that is no reply, the instrument gone, a signal), the
        // instrument may have stored the cells.
        const bool storeUnanswered = result.storeSent &&
                                     result.failure != JobReport::Failure::Refused &&
                                     result.failure != JobReport::Failure::NotAccepted;
        // The unanswered store is asked first: an operator's stop after the store command went out
        // gives MayHaveStored, while the same stop before it gives Interrupted. A store command
        // that was refused gives NotDone.
        ended.outcome = storeUnanswered ? WriteOutcome::MayHaveStored
                        : cutByOwner    ? WriteOutcome::Interrupted
                                        : WriteOutcome::NotDone;
        ended.readBack = ReadBack::NotRead;
        ended.failure = FailureOf(kStepWrite, result, result.cutBy, cutSignal);
        return ended;
    }
    ended.outcome = WriteOutcome::Done;
    switch (result.verification) {
    case Verification::Same:
        ended.readBack = ReadBack::Same;
        break;
    case Verification::Different:
        ended.readBack = ReadBack::Different;
        break;
    case Verification::NotAsked:
        ended.readBack = ReadBack::NotVerified;
        break;
    case Verification::NotRead:
        ended.readBack = ReadBack::NotRead;
        // The read-back has its own report and its own cut; those of the write would name the
        // wrong command.
        ended.failure = FailureOf(kStepReadBack, result.readBack, result.readBackCutBy, cutSignal);
        if (result.readBack.endedInSilence) {
            ended.failure->kind = kFailureEndedInSilence;
            ended.failure->cell = static_cast<int>(result.readBackCells) + 1;
        }
        break;
    }
    return ended;
}

WriteLogEntry WriteRecord(const TransferResult &result, const WriteResult &ended,
                          const Measurand_list &sent, const CodePage &page, const QString &source,
                          const QString &writtenName) {
    WriteLogEntry entry;
    // One reading of the clock serves both time and offset, so the two belong to the same moment.
    // It is the moment the record is made, not the start of the write.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    entry.time = WriteLogTime(now);
    entry.tz = UtcOffsetText(now);
    entry.clock = ClockText(Platform::ClockStatus());
    entry.vendor = result.vendor;
    entry.product = result.product;
    entry.serial = result.serial;
    entry.source = source;
    entry.user = Platform::LoginName();
    entry.host = QSysInfo::machineHostName();
    entry.cells = sent;
    entry.cellsHash = CellsHash(sent, page);
    // Kept as the transfer read it, for EntryChanges to compare with `cells` later.
    entry.before = result.before;
    entry.result = ended;
    for (const CellDifference &difference : result.differences)
        entry.differences << DifferenceLine(difference, writtenName, QStringLiteral("instrument"));
    return entry;
}

LoggedWrite::LoggedWrite(Transfers &transfers, QObject *parent)
    : QObject(parent), transfers(transfers) {
    connect(&transfers, &Transfers::finished, this, &LoggedWrite::writeEnded);
}

LoggedWrite::~LoggedWrite() {
    Abandon();
}

// `problem` says why there is no log; writeEnded passes it on as the log error when `path` is
// empty.
void LoggedWrite::setLog(const QString &path, const QString &problem) {
    logPath = path;
    logProblem = problem;
}

bool LoggedWrite::Start(const Measurand_list &cells, bool verify, const WriteRequest &request,
                        const QString &serial) {
    // The worker copies the list as it stands now; later changes reach no instrument. Only the
    // instrument asked for is written.
    const HidDevice *inUse = transfers.device();
    // StartWrite stands last because it alone has an effect: a write under way or another serial
    // number ends the test before it. An empty `serial` accepts whatever instrument is in use.
    if (isRunning() || (!serial.isEmpty() && (!inUse || inUse->SerialNumber() != serial)) ||
        !transfers.StartWrite(cells, verify, true))
        return false;
    // The log keeps the texts as the instrument is sent them.
    this->cells = CellsAsSent(cells, transfers.codePage());
    this->request = request;
    writing = true;
    return true;
}

bool LoggedWrite::Cancel() {
    return writing && transfers.Cancel();
}

void LoggedWrite::Abandon() {
    if (!writing)
        return; // a line being appended is waited for by the appender
    // Cleared before Stop, so that a finished signal arriving from here on is ignored by
    // writeEnded and the write is not logged twice.
    writing = false;
    if (const std::optional<TransferResult> abandoned = transfers.Stop();
        abandoned && !logPath.isEmpty())
        appender.append(logPath, record(*abandoned));
}

WriteLogEntry LoggedWrite::record(const TransferResult &result) const {
    // Without a guard, or with one that cut nothing, the number stays 0 and a cancel is logged as
    // "stopped".
    const int cutSignal = signalGuard && signalGuard->cut() ? signalGuard->cutSignal() : 0;
    WriteLogEntry entry = WriteRecord(result, WriteResultOf(result, cutSignal), cells,
                                      transfers.codePage(), request.source, request.writtenName);
    entry.run = run;
    entry.reason = request.reason;
    entry.restores = request.restores;
    return entry;
}

void LoggedWrite::writeEnded(const TransferResult &result) {
    // Transfers also reports jobs that are not writes, and writes this object did not start or has
    // abandoned; none of them belongs in this log entry.
    if (!writing || result.kind != TransferResult::Kind::Write)
        return;
    writing = false;
    LoggedWriteEnd end;
    end.result = result;
    end.entry = record(result);
    if (logPath.isEmpty()) {
        end.logError = logProblem;
        emit ended(end);
        return;
    }
    // Told only once its line is in the log (or known not to be).
    logging = true;
    // The callback holds its own copy of `end`, since the local one is gone when it runs later. A
    // failed append still emits `ended`, with the reason in `logError`, so the result of the write
    // is not lost.
    appender.append(logPath, end.entry, [this, end](const Result<void> &logged) mutable {
        logging = false;
        if (!logged)
            end.logError = logged.error();
        emit ended(end);
    });
}
