#include "hid_thread.h"

#include "cell_fields.h"
#include "commands.h"

#include <QCoreApplication>

#include <chrono>

Hid_thread::Hid_thread(bool createSuspended, uint32_t maxCells, QObject *owner,
                       CellTransport *transport)
    : cellList(maxCells), maxCells(maxCells), owner(owner), transport(transport),
      paused(createSuspended) {
    start();
}

Hid_thread::~Hid_thread() {
    Stop();
    Join();
}

void Hid_thread::Join() {
    wait();
    std::lock_guard lock(stateLock); // after the thread's own last hold of it
}

JobReport Hid_thread::lastReport() {
    std::lock_guard lock(stateLock);
    return published;
}

bool Hid_thread::StartRead() {
    return handOver(Job::Read, nullptr);
}

bool Hid_thread::StartWrite(const Measurand_list &cells) {
    return handOver(Job::Write, &cells);
}

bool Hid_thread::handOver(Job next, const Measurand_list *toWrite) {
    bool taken = false;
    changeState([&] {
        if (job != Job::Idle)
            return;
        if (toWrite) {
            std::lock_guard listLock(cellListLock);
            cellList = *toWrite;
        }
        jobCut = false;
        // The report is the new job's from now on, also should it be abandoned before it begins.
        report = JobReport();
        published = JobReport();
        job = next;
        taken = true;
    });
    return taken;
}

void Hid_thread::TakeCells(Measurand_list &out) {
    std::lock_guard listLock(cellListLock);
    out = cellList;
}

void Hid_thread::Resume() {
    changeState([this] { paused = false; });
}

void Hid_thread::Suspend() {
    changeState([this] {
        paused = true;
        if (job != Job::Idle)
            jobCut = true;
    });
}

void Hid_thread::Stop() {
    changeState([this] { stopping = true; });
}

void Hid_thread::ReplyArrived() {
    changeState([this] { replyCame = true; });
}

void Hid_thread::changeState(const std::function<void()> &change) {
    {
        std::lock_guard lock(stateLock);
        change();
    }
    wake.notify_all();
}

void Hid_thread::run() {
    for (;;) {
        Job current = Job::Idle;
        {
            std::unique_lock lock(stateLock);
            // Idle without polling; a job cut before it began runs at once and ends at once.
            wake.wait(lock,
                      [this] { return stopping || (job != Job::Idle && (!paused || jobCut)); });
            if (stopping)
                return; // the thread's last hold of `stateLock`, which Join takes after it
            current = job;
        }
        if (current == Job::Read) {
            Measurand_list read = ReadAll();
            {
                std::lock_guard listLock(cellListLock);
                cellList.swap(read);
            }
            report.interrupted = !mayGoOn();
            report.done = report.done && !report.interrupted;
            finish(UM_USERDATA_READ, report.done ? 1 : 0);
        } else {
            report.done = WriteAll();
            report.interrupted = !mayGoOn();
            finish(UM_USERDATA_WRITE, report.done ? 1 : 0);
        }
    }
}

void Hid_thread::finish(int message, int wParam) {
    // Idle before the message goes out, so that a job handed in by its handler is taken.
    std::lock_guard lock(stateLock);
    job = Job::Idle;
    published = report;
    if (stopping)
        return;
    ownerCalls.post([this, message, wParam, ended = report] {
        UserDataEvent event(message, wParam, ended);
        QCoreApplication::sendEvent(owner, &event);
    });
}

bool Hid_thread::mayGoOn() {
    std::lock_guard lock(stateLock);
    return !stopping && !jobCut;
}

bool Hid_thread::runOnOwner(std::function<void()> call, bool *ran) {
    auto done = std::make_shared<bool>(false);
    std::unique_lock lock(stateLock);
    if (ran)
        *ran = false;
    if (stopping || jobCut)
        return false;
    ownerCalls.post([this, call = std::move(call), done] {
        {
            // Cut short while the call waited for the owner's thread: it is not run at all, so
            // that no command goes out after the job has ended. The cut is made on this same
            // thread (Suspend, Stop), so it cannot come between this look and the call.
            std::lock_guard lock(stateLock);
            if (stopping || jobCut)
                return;
        }
        call();
        {
            std::lock_guard lock(stateLock);
            *done = true;
        }
        wake.notify_all();
    });
    wake.wait(lock, [&] { return *done || stopping || jobCut; });
    if (ran)
        *ran = *done;
    return *done && !stopping && !jobCut;
}

bool Hid_thread::SyncSend(bool &sent) {
    const QString line = command;
    return runOnOwner([this, line] { transport->SendCommand(line); }, &sent);
}

bool Hid_thread::SyncTakeReply(bool &refused) {
    auto taken = std::make_shared<std::pair<QString, bool>>();
    if (!runOnOwner([this, taken] {
            taken->first = transport->TakeReply();
            taken->second = transport->TakeRefusal();
        }))
        return false;
    reply = taken->first;
    refused = taken->second;
    return true;
}

Hid_thread::Answer Hid_thread::WaitReply(unsigned timeoutMs) {
    // The first look is at once; then the worker sleeps until a reply line is completed or the
    // time is up, and looks again. A refusal is an answer too: it ends the wait at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard lock(stateLock);
            replyCame = false;
        }
        bool refused = false;
        if (!SyncTakeReply(refused))
            return Answer::Cut;
        if (!reply.isEmpty())
            return Answer::Reply;
        if (refused)
            return Answer::Refused;
        std::unique_lock lock(stateLock);
        const bool woken =
            wake.wait_until(lock, deadline, [this] { return replyCame || stopping || jobCut; });
        if (stopping || jobCut)
            return Answer::Cut;
        if (!woken)
            return Answer::Silent;
    }
}

void Hid_thread::failed(JobReport::Failure failure, uint32_t cell) {
    report.command = command.endsWith(u'\r') ? command.chopped(1) : command;
    report.failure = failure;
    report.cell = cell;
}

JobReport::Failure Hid_thread::failureOf(Answer answer) {
    return answer == Answer::Silent ? JobReport::Failure::Silent : JobReport::Failure::Refused;
}

Hid_thread::CellRead Hid_thread::ReadCell(uint32_t index, Measurand &out) {
    if (index >= maxCells)
        return CellRead::End;
    std::array<QString, 6> texts;
    for (uint32_t field = 1; field <= texts.size(); ++field) {
        command = ReadCommand(index + 1, field);
        bool sent = false;
        const Answer answer = SyncSend(sent) ? WaitReply(kReplyTimeoutMs) : Answer::Cut;
        if (answer == Answer::Cut) {
            failed(JobReport::Failure::Cut, index + 1);
            return CellRead::Cut;
        }
        if (answer != Answer::Reply) {
            // The instrument refuses the first field of a cell it does not hold; any other
            // missing field leaves the cell incomplete.
            if (field == 1 && answer == Answer::Refused)
                return CellRead::End;
            failed(failureOf(answer), index + 1);
            return field == 1 ? CellRead::Silent : CellRead::Broken;
        }
        texts[field - 1] = reply;
    }
    out = CellFromFieldTexts(texts);
    return CellRead::Read;
}

Measurand_list Hid_thread::ReadAll() {
    // The cells are gathered in a list of the job's own: no lock is held while the job waits for
    // the owner's thread.
    Measurand_list read(maxCells);
    Measurand cell;
    for (uint32_t index = 0;; ++index) {
        switch (ReadCell(index, cell)) {
        case CellRead::Read:
            read.append(cell);
            continue;
        case CellRead::End:
            report.done = true;
            return read;
        case CellRead::Silent:
            // The list ends here as at a refusal, unless the instrument never answered at all.
            report.done = index > 0;
            report.endedInSilence = index > 0;
            return read;
        case CellRead::Broken:
        case CellRead::Cut:
            return read;
        }
    }
}

bool Hid_thread::WriteAll() {
    Measurand_list cells;
    {
        std::lock_guard listLock(cellListLock);
        cells = cellList;
    }
    bool ok = true;
    for (const WriteStep &step : WriteSteps(cells, maxCells)) {
        if (step.kind == WriteStep::Kind::Beyond) {
            if (ok) {
                command.clear(); // nothing is sent for it
                failed(JobReport::Failure::TooManyCells, step.cell);
            }
            ok = false;
            continue;
        }
        // Once the write has failed, the remaining cells and the store are left out; the clears
        // still go out, without waiting for their replies.
        if (!ok && step.kind != WriteStep::Kind::Clear)
            continue;
        command = step.line;
        bool sent = false;
        const bool goesOn = SyncSend(sent);
        if (sent && step.kind == WriteStep::Kind::Store)
            report.storeSent = true;
        if (!goesOn) {
            // Cut short (the instrument went away, or the owner cut the job): nothing more is
            // sent. A failure told already stays the job's.
            if (ok)
                failed(JobReport::Failure::Cut, step.cell);
            return false;
        }
        if (!ok)
            continue;
        const Answer answer = WaitReply(kReplyTimeoutMs);
        if (answer == Answer::Cut) {
            failed(JobReport::Failure::Cut, step.cell);
            return false;
        }
        const bool accepted = answer == Answer::Reply &&
                              (step.kind != WriteStep::Kind::Field || IsWriteAccepted(reply));
        if (!accepted) {
            failed(answer == Answer::Reply ? JobReport::Failure::NotAccepted : failureOf(answer),
                   step.cell);
            ok = false;
        }
    }
    return ok;
}
