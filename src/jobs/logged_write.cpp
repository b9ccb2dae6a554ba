#include "logged_write.h"

#include "files/program_files.h"
#include "write_signal_guard.h"

#include <QSysInfo>

WriteLogEntry WriteRecord(const TransferResult &result, const Measurand_list &written,
                          const QString &source, const QString &writtenName) {
    WriteLogEntry entry;
    entry.time = WriteLogTime(QDateTime::currentDateTimeUtc());
    entry.vendor = result.vendor;
    entry.product = result.product;
    entry.serial = result.serial;
    entry.source = source;
    entry.user = EffectiveLoginName();
    entry.host = QSysInfo::machineHostName();
    entry.cells = written;
    entry.outcome = result.done          ? WriteOutcome::Done
                    : result.interrupted ? WriteOutcome::Interrupted
                                         : WriteOutcome::NotDone;
    if (result.verification == Verification::Same ||
        result.verification == Verification::Different) {
        entry.verified = result.differences.empty();
        for (const CellDifference &difference : result.differences)
            entry.differences << DifferenceLine(difference, writtenName,
                                                QStringLiteral("instrument"));
    }
    return entry;
}

QString VerificationText(Verification verification) {
    switch (verification) {
    case Verification::Same:
        return QStringLiteral("same");
    case Verification::Different:
        return QStringLiteral("different");
    case Verification::NotRead:
    case Verification::NotAsked:
        break;
    }
    return QStringLiteral("not read");
}

LoggedWrite::LoggedWrite(Transfers &transfers, QObject *parent)
    : QObject(parent), transfers(transfers) {
    connect(&transfers, &Transfers::finished, this, &LoggedWrite::writeEnded);
}

LoggedWrite::~LoggedWrite() {
    Abandon();
}

void LoggedWrite::setLog(const QString &path, const QString &problem) {
    logPath = path;
    logProblem = problem;
}

bool LoggedWrite::Start(const Measurand_list &cells, bool verify, const QString &source,
                        const QString &writtenName) {
    // The worker copies the list as it stands now; later changes reach no instrument.
    if (isRunning() || !transfers.StartWrite(cells, verify))
        return false;
    this->cells = cells;
    this->source = source;
    this->writtenName = writtenName;
    writing = true;
    return true;
}

bool LoggedWrite::Cancel() {
    return writing && transfers.Cancel();
}

void LoggedWrite::Abandon() {
    if (!writing)
        return; // a line being appended is waited for by the appender
    writing = false;
    if (const std::optional<TransferResult> abandoned = transfers.Stop();
        abandoned && !logPath.isEmpty())
        appender.append(logPath, record(*abandoned));
}

WriteLogEntry LoggedWrite::record(const TransferResult &result) const {
    WriteLogEntry entry = WriteRecord(result, cells, source, writtenName);
    entry.run = run;
    return entry;
}

void LoggedWrite::writeEnded(const TransferResult &result) {
    if (!writing || result.kind != TransferResult::Kind::Write)
        return;
    writing = false;
    LoggedWriteEnd end;
    end.result = result;
    end.entry = record(result);
    if (signalGuard && signalGuard->cut())
        end.cutBySignal = signalGuard->signal();
    if (logPath.isEmpty()) {
        end.logError = logProblem;
        emit ended(end);
        return;
    }
    // Told only once its line is in the log (or known not to be).
    logging = true;
    appender.append(logPath, end.entry, [this, end](const Result<void> &logged) mutable {
        logging = false;
        if (!logged)
            end.logError = logged.error();
        emit ended(end);
    });
}
