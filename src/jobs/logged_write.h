#pragma once

// A write into the instrument as every face of the program does it, written once: the cells
// written, read back and compared when asked, one line in the write log, then the outcome. The
// window's Write, the station and the CLI's write each run their writes through one.

#include "files/write_log.h"
#include "transfers.h"
#include "write_log_appender.h"

#include <QObject>
#include <QString>

class WriteSignalGuard;

// The entry of `result` (a write): the time now, the instrument it went to, the cells written
// and the file they came from (`source`, empty for none), the outcome and, when the cells were
// read back, the verification with its differences, the written side named `writtenName`; who
// wrote them (the effective user's login name) and on which machine.
WriteLogEntry WriteRecord(const TransferResult &result, const Measurand_list &written,
                          const QString &source, const QString &writtenName);

// "same", "different" or "not read" (a write not done is not read back either): how a write's
// read-back came out, in the words of the CLI and the write log's readers.
QString VerificationText(Verification verification);

// How a write ended, once its line is in the log (or known not to be).
struct LoggedWriteEnd {
    // The write with its read-back, as the transfers told it.
    TransferResult result;
    // Its line in the log: the outcome (done, not done, interrupted) and the verification.
    WriteLogEntry entry;
    // Why the log did not take the entry (empty when it did, or when the settings keep none).
    QString logError;
    // The signal that cut the write short (0: none did).
    int cutBySignal = 0;
};

// One write at a time, each logged before it is told. The write goes to the instrument in use of
// the Transfers it is given; a job of another kind, or one that another owner handed over, is not
// its own and passes by.
//
// Threads: lives on the owner's thread with the Transfers; `ended` is emitted there. The log is
// appended on a thread of the appender's, so a log held up elsewhere never holds up the owner.
class LoggedWrite : public QObject {
    Q_OBJECT

public:
    explicit LoggedWrite(Transfers &transfers, QObject *parent = nullptr);
    // Abandons a write under way (see Abandon) and waits for its line.
    ~LoggedWrite() override;

    // Each write's line goes to the log at `path`; none is kept when it is empty, and then
    // `problem`, when given, says why although the settings keep one (it is each write's
    // logError). `guard`, when given, tells which signal cut a write short.
    void setLog(const QString &path, const QString &problem = QString());
    void setSignalGuard(const WriteSignalGuard *guard) { signalGuard = guard; }
    // The station run the writes belong to, in their lines (empty: none).
    void setRun(const QString &id) { run = id; }

    // Writes `cells` into the instrument in use, read back and compared when `verify`; `source`
    // is the file they came from (empty: none) and `writtenName` their side in the differences.
    // False, and nothing begins, while a write runs or when the transfers take no job (no
    // instrument checked out, another job running).
    bool Start(const Measurand_list &cells, bool verify, const QString &source,
               const QString &writtenName);
    // From Start until `ended`, its line in the log included.
    bool isRunning() const { return writing || logging; }
    // Cuts the write short at its next command (Transfers::Cancel); it ends as interrupted (or
    // done and not read back) and is logged so. False when no write runs.
    bool Cancel();
    // The owner goes: a write under way is abandoned between two commands and logged as it
    // stood, its line on disk before this object is destroyed; no `ended` follows.
    void Abandon();

signals:
    // A write has ended and its line is in the log (or known not to be).
    void ended(const LoggedWriteEnd &end);

private:
    void writeEnded(const TransferResult &result);
    // The log's entry of the write that ended with `result`.
    WriteLogEntry record(const TransferResult &result) const;

    Transfers &transfers;
    WriteLogAppender appender;
    const WriteSignalGuard *signalGuard = nullptr;
    QString logPath;
    QString logProblem;
    Measurand_list cells;
    QString source;
    QString writtenName;
    QString run;
    bool writing = false;
    bool logging = false;
};
