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

// What cut a job short, in the log's words: the command it was at and how, in `step` ("write",
// "read-back", "read"); `cut` and `cutSignal` say who cut it when it was cut.
WriteFailure FailureOf(const QString &step, const JobReport &report, TransferResult::Cut cut,
                       int cutSignal = 0);

// How the write that `result` tells of ended, as the log keeps it: its outcome, how it was read
// back, what cut it short and whether the instrument was the simulated one. `cutSignal` is the
// signal that cut it short when the owner cut it for one (0: the operator did, or nobody).
WriteResult WriteResultOf(const TransferResult &result, int cutSignal = 0);

// The entry of `result` (a write): the time now with the clock's offset and state, the
// instrument it went to, what it held before, the cells written (their texts as they were sent,
// in `page`) with their hash, and the file they came from (`source`, empty for none), how it
// ended and, when the cells were read back, the differences, the written side named
// `writtenName`; who wrote them (the effective user's login name) and on which machine.
WriteLogEntry WriteRecord(const TransferResult &result, const WriteResult &ended,
                          const Measurand_list &sent, const CodePage &page, const QString &source,
                          const QString &writtenName);

// What a write is asked to record besides its cells: the file they came from (empty: none),
// their side's name in the differences, why they are written (empty: not said) and, for a
// restore, the hash of the line whose `before` it writes back.
struct WriteRequest {
    QString source;
    QString writtenName;
    QString reason = {};
    QString restores = {};
};

// How a write ended, once its line is in the log (or known not to be).
struct LoggedWriteEnd {
    // The write with its read-back, as the transfers told it.
    TransferResult result;
    // Its line in the log: how it ended (entry.result), what was sent, the differences.
    WriteLogEntry entry;
    // Why the log did not take the entry (empty when it did, or when the settings keep none).
    QString logError;
};

// One write at a time, each logged before it is told. The write goes to the instrument in use of
// the Transfers it is given; a job of another kind, or one that another owner handed over, is not
// its own and passes by.
//
// Threads: lives on the owner's thread with the Transfers; `ended` is emitted there. The log is
// appended on a thread of the appender's, so a log held up elsewhere never holds up the owner.
//
// Names: what it does with the instrument (Start, Cancel, Abandon) is an operation and, as in the
// Transfers it drives, UpperCamelCase; its setters and accessors (setLog, isRunning) are in Qt's
// style.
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

    // Writes `cells` into the instrument in use, after reading what it holds (the line's
    // `before`; a reading that is not whole sends nothing), read back and compared when `verify`;
    // `request` says what the line records besides. With `serial`, only into the instrument of
    // that serial: when another is in use (the one asked for went away), nothing begins. False,
    // and nothing begins, while a write runs or when the transfers take no job (no instrument
    // checked out, another job running).
    bool Start(const Measurand_list &cells, bool verify, const WriteRequest &request,
               const QString &serial = QString());
    // From Start until `ended`, its line in the log included.
    bool isRunning() const { return writing || logging; }
    // Cuts the write short at its next command (Transfers::Cancel); it ends as interrupted (or
    // done and not read back, or may have stored when its store command had gone out) and is
    // logged so, cut by the guard's signal when the guard cut it, else by the operator. False
    // when no write runs.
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
    WriteRequest request;
    QString run;
    bool writing = false;
    bool logging = false;
};
