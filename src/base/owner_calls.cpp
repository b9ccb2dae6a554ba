/*
 * Calls reach the owner in two steps: post() appends under the mutex, then wakes the owner's event
 * loop. Either kind of wake-up ends in runAll(), which takes calls from the front until the queue
 * is empty. One wake-up may therefore serve several posts, and a later one may find nothing left.
 */
#include "owner_calls.h"

#include "platform.h"

#include <QSocketNotifier>

OwnerCalls::OwnerCalls(QObject *parent, Wake wake)
    : QObject(parent), wakeFd(wake == Wake::EventFd ? Platform::MakeWakeDescriptor() : -1) {
    if (wakeFd >= 0) {
        notifier = new QSocketNotifier(static_cast<qintptr>(wakeFd), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &OwnerCalls::runAll);
    }
}

OwnerCalls::~OwnerCalls() {
    delete notifier;
    if (wakeFd >= 0)
        Platform::CloseWakeDescriptor(wakeFd);
}

void OwnerCalls::post(std::function<void()> call) {
    {
        std::lock_guard guard(lock);
        calls.push_back(std::move(call));
    }
    if (wakeFd >= 0) {
        Platform::Wake(wakeFd);
    } else {
        // No wake-up descriptor to be had: Qt's queue carries the wake-up instead.
        QMetaObject::invokeMethod(this, &OwnerCalls::runAll, Qt::QueuedConnection);
    }
}

void OwnerCalls::runAll() {
    // Drained before the queue is read: a post() after the last empty check then signals afresh,
    // whereas draining afterwards could swallow its wake-up.
    if (wakeFd >= 0)
        Platform::Drained(wakeFd);
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard guard(lock);
            if (calls.empty())
                return;
            call = std::move(calls.front());
            calls.pop_front();
        }
        // Run with the mutex released, so that a call may itself post() without deadlock.
        call();
    }
}
