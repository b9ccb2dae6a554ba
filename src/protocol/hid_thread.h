#pragma once

#include "model/mlist.h"

#include <QEvent>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// The line transport the worker drives. Implemented by the instrument link, which lives with the
// device on the owner's thread; both operations run on that thread only.
class CellTransport {
public:
    virtual ~CellTransport() = default;
    // Hands the line to the instrument, or drops it when none is attached.
    virtual void SendCommand(const QString &line) = 0;
    // The reply slot's text, leaving the slot empty; the empty text means no reply.
    virtual QString TakeReply() = 0;
};

// Completion messages the worker posts to its owner: delivered on the owner's thread, in the
// order posted, as a UserDataEvent sent to the owner's event().
inline constexpr int UM_USERDATA_READ = 1125;
inline constexpr int UM_USERDATA_WRITE = 1126;

class UserDataEvent : public QEvent {
public:
    UserDataEvent(int message, int wParam, bool interrupted)
        : QEvent(static_cast<QEvent::Type>(message)), wParam(wParam), interrupted(interrupted) {}

    // UM_USERDATA_WRITE: 1 when the write succeeded, 0 when it failed. UM_USERDATA_READ: 0.
    const int wParam;
    // The job was cut short because the instrument went away (Suspend during the job). An
    // interrupted read's cells must not replace anything.
    const bool interrupted;
};

// The worker thread that reads all user cells from the instrument or writes all of them into it,
// command by command, while the owner's thread stays free.
//
// Threads and data:
// - `job` changes only under `stateLock`: StartRead/StartWrite (owner's thread) set it from Idle to
//   Read or Write and refuse when it is not Idle, so a second job can neither be lost nor overwrite
//   the running one; the worker sets it back to Idle before it posts the completion message.
// - `cellList` is guarded by `cellListLock`, which is only ever held for a copy or a swap, never
//   across a round trip to the owner's thread: a write copies the list when it begins, a read
//   gathers its cells in a list of its own and swaps it in when it ends. So TakeCells never waits
//   for a running job; it is called while the read's completion message is handled, before the
//   next job is handed in (which replaces the list). Lock order: `stateLock` before `cellListLock`.
// - `command` and `reply` belong to the worker thread.
// - The worker never touches the device: SendCommand and TakeReply are run on the owner's thread
//   (queued to the owner object) while the worker waits. That wait ends early when the worker is
//   stopped, so the owner's thread may join the worker without serving it.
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
    // Ends the thread at its next step, also in the middle of a job or of a wait; then wait().
    void Stop();
    // A reply line has been completed on the owner's thread: a waiting look happens now.
    void ReplyArrived();

    bool isIdle() const { return job.load() == Job::Idle; }
    uint32_t getMaxCells() const { return maxCells; }

protected:
    void run() override;

private:
    bool SyncSend();
    bool SyncTakeReply();
    bool WaitReply(unsigned timeoutMs);
    bool ReadCell(uint32_t index, Measurand &out);
    bool WriteCell(uint32_t index, const Measurand &cell);
    Measurand_list ReadAll();
    bool WriteAll();
    // Hands `next` in as the running job when the worker is idle.
    bool handOver(Job next);
    // The job has ended: back to idle, then the completion message.
    void finish(int message, int wParam, bool interrupted);

    // Runs `call` on the owner's thread and waits for it; false when the job was cut short or the
    // thread is stopping, in which case the call may still run later or not at all.
    bool runOnOwner(std::function<void()> call);
    // False when the running job must end now (instrument gone or thread stopping); waits while
    // suspended between jobs.
    bool mayGoOn();
    // Queues `call` to run on the owner's thread.
    void queue(std::function<void()> call);

    std::atomic<Job> job{Job::Idle};
    Measurand_list cellList;
    QMutex cellListLock;
    const uint32_t maxCells;
    QString command;
    QString reply;

    QObject *const owner;
    CellTransport *const transport;

    // Guards the flags below; `wake` is signalled whenever one of them changes or a reply came.
    std::mutex stateLock;
    std::condition_variable wake;
    bool paused;
    bool stopping = false;
    bool jobCut = false;
    bool replyCame = false;
};
