#pragma once

// Calls handed from any thread to the thread that owns an object, run there in the order handed:
// how the worker, the device reader and the device watcher reach the owner's thread.

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class QSocketNotifier;

// The calls cross threads in a queue under a mutex of its own; the owner's event loop is woken
// through an eventfd that a socket notifier on the owner's thread watches. Nothing of Qt is made
// on the calling thread, so every hand-over is a plain mutex hand-over, which ThreadSanitizer sees
// (a call sent through Qt's event queue is synchronised inside Qt, where it cannot). When no
// eventfd can be had, Qt's queue carries the wake-up instead; the calls still cross in the queue.
//
// Threads: made, run and destroyed on the owner's thread; post() from any thread. Calls still
// queued when it is destroyed are dropped.
class OwnerCalls : public QObject {
    Q_OBJECT

public:
    // How the owner's thread is woken for the calls handed to it.
    enum class Wake {
        EventFd, // an eventfd when one can be had, else as QtQueue
        QtQueue, // a queued call through Qt's event queue (what a failed eventfd falls back to)
    };

    explicit OwnerCalls(QObject *parent = nullptr, Wake wake = Wake::EventFd);
    ~OwnerCalls() override;

    void post(std::function<void()> call);

private:
    void runAll();

    std::mutex lock; // guards `calls`
    std::deque<std::function<void()>> calls;
    int wakeFd = -1;
    QSocketNotifier *notifier = nullptr;
};
