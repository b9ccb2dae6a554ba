#pragma once

// Work done away from the owner's thread, each piece on a thread of its own, with what it finds
// handed back to the owner's thread: how the write log is read, checked and appended to without
// holding up the window.

#include "owner_calls.h"

#include <QObject>

#include <functional>
#include <map>
#include <stop_token>
#include <thread>

// Runs pieces of work, each on a std::jthread of its own whose stop token is the piece's request
// to stop. A piece may hand calls to the owner's thread while it runs (Task::post) and ends by
// returning a last call, which runs on the owner's thread once its thread has been joined: there
// the piece no longer counts as running, and the call may start another. The calls of a piece
// that was stopped and have not run by then are dropped: stopping happens on the owner's thread,
// where the calls run, so none of them runs after stop() has returned.
//
// Threads: made, used and destroyed on the owner's thread; a piece of work touches only what it
// was given and its Task. The calls cross through OwnerCalls, so that ThreadSanitizer sees every
// hand-over. The destructor asks every piece to stop and waits for each: a piece that does not
// look at its stop token (an append to the write log) runs to its end first.
class BackgroundWork : public QObject {
    Q_OBJECT

public:
    // What a piece of work is handed on its thread.
    class Task {
    public:
        // Whether the owner asked the piece to stop: it should end soon, and its calls are
        // dropped.
        bool stopRequested() const { return token.stop_requested(); }
        std::stop_token stopToken() const { return token; }
        // Runs `call` on the owner's thread, after the calls handed over before it, unless the
        // piece has been stopped by then.
        void post(std::function<void()> call) const;

    private:
        friend class BackgroundWork;
        Task(OwnerCalls &calls, std::stop_token token) : calls(calls), token(std::move(token)) {}

        OwnerCalls &calls;
        std::stop_token token;
    };
    // The call a piece ends with (empty: none).
    using Finish = std::function<void()>;
    using Work = std::function<Finish(const Task &task)>;

    explicit BackgroundWork(QObject *parent = nullptr);
    ~BackgroundWork() override;
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    // Runs `work` on a thread of its own, beside any piece that runs already.
    void start(Work work);
    // Asks every piece to stop and waits for each to end; none of their calls runs afterwards.
    void stop();
    // A piece has been started whose last call has not come back yet.
    bool isRunning() const { return !running.empty(); }

private:
    OwnerCalls calls;
    std::map<quint64, std::jthread> running;
    quint64 nextId = 0;
};
