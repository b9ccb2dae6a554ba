#pragma once

// The screenshot tools wait for the window as an operator would: the event loop runs meanwhile.

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

// True once `done` holds, false after ten seconds without.
inline bool waitFor(const std::function<bool()> &done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}
