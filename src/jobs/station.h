#pragma once

// The station: one list of cells written into instrument after instrument, as they are attached
// or plugged in, each read back and logged; the same for the window's station mode and the CLI.

#include "logged_write.h"
#include "transfers.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

// One instrument's write in a station run.
struct StationRow {
    // When the write ended (UTC).
    QDateTime time;
    QString serial;
    // How the write ended, as its line in the log keeps it.
    WriteResult result;
    // The write with its read-back, as Transfers told it.
    TransferResult transfer;
    // False when the instrument could not even be checked out (its access rights, a device
    // without room for text): nothing was sent and nothing logged.
    bool opened = true;
    // The write log could not take the row's entry: why (empty when it did, or when none is kept).
    QString logError;
};

// How a row reads at a glance: the instrument holds the cells (same); nobody knows (written but
// not read back, or the store command unanswered, so it may have stored them); or it does not
// hold them (not done, cut short, other cells read back, not even opened).
enum class StationVerdict { Same, Unverified, Failed };

StationVerdict VerdictOf(const WriteResult &result);
StationVerdict VerdictOf(const StationRow &row);

// How the rows of a run came out.
struct StationCounts {
    int written = 0;    // writes that are done
    int same = 0;       // of these, the instrument read back the same cells
    int unverified = 0; // of these, the cells could not be read back: nobody knows
    int failed = 0;     // writes that are not done, cut short or not even begun
    // Of the failed, those whose store command went unanswered: they may hold the cells.
    int mayHaveStored = 0;
};

// While it runs, writes a copy of a list of cells taken at the start into each instrument that
// is attached or arrives, one after another in the order they came: each write is verified
// (read back and compared) and logged in the write log before its row is told. Each serial is
// written once per run, counted from when its write has begun: an instrument whose serial was
// written already (plugged in again) is told of and left alone, unless WriteAgain asks for that
// serial; one that could not even be opened may be written when it is plugged in again (its
// access mended). An instrument that goes away
// before its turn is passed over; one that goes in the middle of its write ends as interrupted.
//
// It drives the Transfers it is given (choosing each instrument in turn); while it runs, nobody
// else hands that Transfers a job.
//
// Threads: lives on the owner's thread with the Transfers; every signal is emitted there. Each
// write is a LoggedWrite: its line is in the log before its row is told.
class Station : public QObject {
    Q_OBJECT

public:
    explicit Station(Transfers &transfers, QObject *parent = nullptr);

    // Begins a run with a copy of `cells`. Each write goes to the log at `logPath` (empty: none)
    // recording what `request` says (the file, the side's name, the run's reason). False, and
    // nothing begins, while a run or a job of the Transfers goes on.
    bool Start(const Measurand_list &cells, const QString &logPath, const WriteRequest &request);
    // Why there is no log although one is kept (no folder for it): told in each row's logError
    // while the log path is empty.
    void setLogProblem(const QString &problem) { logProblem = problem; }
    // Tells which signal cut a write short (see LoggedWrite::setSignalGuard).
    void setSignalGuard(const WriteSignalGuard *guard) { write.setSignalGuard(guard); }
    // Ends the run: a write under way is cut short (logged as interrupted unless it was done
    // already), and `ended` follows once its row is told; at once when no write is under way.
    void Stop();
    // Ends the run once the write under way has ended on its own and its row is told; at once
    // when none is under way. Instruments waiting for their turn are not written.
    void StopAfterWrite();
    // Ends the run at once without telling anything (the owner goes away): a write under way is
    // abandoned between two commands and logged as it stood (interrupted, or done and not read
    // back), its entry on disk before the station is destroyed (the appender waits for it).
    void Abandon();
    // The instrument of this serial may be written once more in this run: now, when it is
    // attached, else when it is plugged in again.
    void WriteAgain(const QString &serial);

    bool isRunning() const { return running; }
    // A write (with its read-back and its log entry) is under way.
    bool isBusy() const { return write.isRunning(); }
    const StationCounts &counts() const { return tally; }

signals:
    // The write into the instrument of `serial` has begun.
    void writeBegins(const QString &serial);
    // An instrument's write has ended and is in the log.
    void rowAdded(const StationRow &row);
    // An instrument whose serial was written already in this run is attached again: it is not
    // written again.
    void alreadyWritten(const QString &serial);
    // The run has ended (Stop, StopAfterWrite).
    void ended();

private:
    void arrived(HidDevice *device);
    void departed(HidDevice *device);
    void writeEnded(const LoggedWriteEnd &end);
    // Queues `device` for its turn, or tells that its serial is written already.
    void consider(HidDevice *device);
    bool mayWrite(const QString &serial) const;
    // Begins the next write when nothing is under way.
    void next();
    // Counts the row and tells it, then the next write begins.
    void addRow(const StationRow &row);
    void tell(const StationRow &row);
    void finish();

    Transfers &transfers;
    LoggedWrite write;
    Measurand_list cells;
    QString logProblem;
    WriteRequest request;
    bool running = false;
    bool stopping = false;
    QList<QPointer<HidDevice>> waiting;
    QSet<QString> writtenSerials; // written in this run
    QSet<QString> again;          // serials asked to be written once more
    StationCounts tally;
};
