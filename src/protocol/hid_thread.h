#pragma once

// The worker thread that reads or writes all user cells command by command, and what it needs of
// the line transport and tells its owner.

#include "base/owner_calls.h"
#include "model/mlist.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

// The line transport the worker drives. Implemented by the instrument link, which lives with the
// device on the owner's thread; both operations run on that thread only.
class CellTransport {
public:
    virtual ~CellTransport() = default;
    // Hands the line to the instrument, or drops it when none is attached.
    virtual void SendCommand(const QString &line) = 0;
    // The reply slot's text, leaving the slot empty; the empty text means no reply.
    virtual QString TakeReply() = 0;
    // True once after the instrument answered with an error reply (which leaves the slot empty).
    virtual bool TakeRefusal() = 0;
};

// Completion messages the worker posts to its owner: delivered on the owner's thread, in the
// order posted, as a UserDataEvent sent to the owner's event().
inline constexpr int UM_USERDATA_READ = 1125;
inline constexpr int UM_USERDATA_WRITE = 1126;

// How a job ended.
struct JobReport {
    // How the command that ended the job was answered.
    enum class Failure {
        None,
        Silent,       // no reply at all within the time allowed
        Refused,      // an error reply
        NotAccepted,  // a reply to a write that is not 1
        TooManyCells, // a cell beyond the cells the instrument holds (nothing sent)
        Cut,          // the job was cut short (the instrument went away, or the owner cut it)
    };

    // A write: every command was answered and every field accepted, and the cells were stored.
    // A read: the list ended where it may end (at maxCells, where the instrument refused the
    // first field of a cell, or where a later cell's first field got no reply).
    bool done = false;
    // The job was cut short: the instrument went away (Suspend) or the worker was stopped. An
    // interrupted read's cells must replace nothing.
    bool interrupted = false;
    // A read whose list ended where the first field of a cell got no reply at all rather than a
    // refusal: the instrument may only have been slow.
    bool endedInSilence = false;
    // A write sent its store command: when that reply was lost, the instrument may have stored.
    // A command is sent only while the job goes on, so a job cut short before its store command
    // went out never sends it later.
    bool storeSent = false;
    // The command that ended the job (without its CR) and how; empty and None when it just ended.
    // A job cut short names the command it was at: the one whose reply it waited for, or the one
    // it was about to send (then not sent).
    QString command;
    Failure failure = Failure::None;
    // The cell that command is about (1-based); 0 for none (the store command).
    uint32_t cell = 0;
};

class UserDataEvent : public QEvent {
public:
    UserDataEvent(int message, int wParam, JobReport report)
        : QEvent(static_cast<QEvent::Type>(message)), wParam(wParam), report(std::move(report)) {}

    // UM_USERDATA_WRITE: 1 when the write succeeded, 0 when it failed. UM_USERDATA_READ: 1 when
    // the read is done, 0 when it failed.
    const int wParam;
    const JobReport report;
};

// The worker thread that reads all user cells from the instrument or writes all of them into it,
// command by command, while the owner's thread stays free.
//
// Threads and data:
// - `job` is the job handed to this thread, and changes only under `stateLock`: StartRead and
//   StartWrite (owner's thread) set it from Idle to Read or Write and refuse when it is not Idle,
//   so a second job can neither be lost nor overwrite the running one; the worker sets it back to
//   Idle before it posts the completion message. For the owner the job runs until it has handled
//   that message: the owner keeps that knowledge, not this class.
// - `cellList` is guarded by `cellListLock`, which is only ever held for a copy or a swap, never
//   across a round trip to the owner's thread: a write copies the list when it begins, a read
//   gathers its cells in a list of its own and swaps it in when it ends. So TakeCells never waits
//   for a running job; it is called while the read's completion message is handled, before the
//   next job is handed in (which replaces the list). Lock order: `stateLock` before `cellListLock`.
// - `command`, `reply` and `report` belong to the worker thread while a job runs; a job handed in
//   begins with an empty report (set under `stateLock` while the worker is idle). At its end the
//   job's report is published under `stateLock` (`published`), which lastReport reads.
// - The thread's last act is to take `stateLock`: Join takes it after QThread::wait, so that
//   whatever the thread did comes before what its owner does next (freeing it included).
// - The worker never touches the device: SendCommand and TakeReply are run on the owner's thread
//   (handed over through `ownerCalls`) while the worker waits. That wait ends early when
//   the worker is stopped, so the owner's thread may join the worker without serving it.
// - ReplyArrived, Suspend, Resume and Stop may be called from any thread.
class Hid_thread : public QThread {
    Q_OBJECT

public:
    // Time allowed for each reply.
    static constexpr int kReplyTimeoutMs = 500;

    // `owner` receives the completion events and runs the transport's calls; both must outlive
    // the worker's use of them (Stop and wait before they go).
    Hid_thread(bool createSuspended, uint32_t maxCells, QObject *owner, CellTransport *transport);
    ~Hid_thread() override;

    enum class Job { Idle, Read, Write };

    // Hand the worker a job: true when it was idle and took it, false (nothing changes) when a job
    // is still running.
    bool StartRead();
    bool StartWrite(const Measurand_list &cells);
    // The cells of the last read.
    void TakeCells(Measurand_list &out);

    // The instrument was checked out: the worker may run.
    void Resume();
    // The instrument went away: the worker takes no further step, and a running job ends at its
    // next send, look or sleep (a write as failed, a read as interrupted).
    void Suspend();
    // Ends the thread at its next step, also in the middle of a job or of a wait; then Join().
    void Stop();
    // Waits for the thread to have ended. Unlike QThread::wait alone, it orders everything the
    // thread did before what the caller does after, in a way ThreadSanitizer sees (Qt's own join
    // goes through futexes it does not watch).
    void Join();
    // A reply line has been completed on the owner's thread: a waiting look happens now.
    void ReplyArrived();

    bool isIdle() const { return job.load() == Job::Idle; }
    // How the last job stood when the thread ended: what a job abandoned by Stop had done, or
    // nothing for a job handed in that never began. Read once the thread has ended (after Stop
    // and Join).
    JobReport lastReport();
    uint32_t getMaxCells() const { return maxCells; }

protected:
    void run() override;

private:
    // How the instrument answered a command.
    enum class Answer { Reply, Refused, Silent, Cut };
    // How the read of one cell ended.
    enum class CellRead {
        Read,   // all six fields
        End,    // no cell here: beyond maxCells, or its first field refused
        Silent, // its first field got no reply at all
        Broken, // a later field failed: the cell is incomplete
        Cut,    // the job was cut short
    };

    // Sends `command` on the owner's thread: false when the job was cut short first (then the
    // line was not sent, unless `sent` says it was).
    bool SyncSend(bool &sent);
    // The reply text in `reply`; `refused` when the instrument answered with an error reply.
    bool SyncTakeReply(bool &refused);
    // A refused reply ends the wait at once; only silence costs the whole time.
    Answer WaitReply(unsigned timeoutMs);
    CellRead ReadCell(uint32_t index, Measurand &out);
    Measurand_list ReadAll();
    // Sends the steps of WriteSteps: true when every reply came and every field was accepted.
    bool WriteAll();
    // Keeps `command` (about `cell`) as the one that ended the job, and how.
    void failed(JobReport::Failure failure, uint32_t cell);
    // A missing answer (Silent or Refused) as the job's failure.
    static JobReport::Failure failureOf(Answer answer);
    // Hands `next` in as the running job when the worker is idle; a write with the cells it
    // writes (`toWrite`, nullptr for a read).
    bool handOver(Job next, const Measurand_list *toWrite);
    // Makes `change` to the flags under `stateLock`, then wakes whoever waits on them.
    void changeState(const std::function<void()> &change);
    // The job has ended: back to idle, then the completion message.
    void finish(int message, int wParam);

    // Runs `call` on the owner's thread and waits for it; false when the job was cut short or the
    // thread is stopping. A call is run only while the job goes on: one that had not run when the
    // job was cut never runs. `ran`, when given, tells whether it ran (it may have, just before
    // the cut).
    bool runOnOwner(std::function<void()> call, bool *ran = nullptr);
    // False when the running job must end now (instrument gone or thread stopping); waits while
    // suspended between jobs.
    bool mayGoOn();

    std::atomic<Job> job{Job::Idle};
    Measurand_list cellList;
    std::mutex cellListLock;
    const uint32_t maxCells;
    QString command;
    QString reply;
    JobReport report; // of the running job

    QObject *const owner;
    CellTransport *const transport;

    // Guards the flags below; `wake` is signalled whenever one of them changes or a reply came.
    std::mutex stateLock;
    std::condition_variable wake;
    bool paused;
    bool stopping = false;
    bool jobCut = false;
    bool replyCame = false;
    JobReport published; // the report of the last job that ended, or of none
    // The calls run on the owner's thread (SendCommand, TakeReply, the completion messages).
    OwnerCalls ownerCalls;
};
