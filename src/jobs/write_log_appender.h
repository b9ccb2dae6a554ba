#pragma once

// The write log appended to away from the owner's thread, for the window: a log whose lock
// another program holds, or a slow disk, must never hold up the window.

#include "base/background_work.h"
#include "base/result.h"
#include "files/write_log.h"

#include <QObject>
#include <QString>

#include <functional>

// Appends write-log entries on threads of its own; the outcome of each comes back on the owner's
// thread, after the line is on disk (or known not to be).
//
// Threads: made, used and destroyed on the owner's thread. Each append runs on a thread of
// `work`'s, with copies of the path and the entry, and does not heed a request to stop: the
// destructor waits for the appends under way, so that no entry is lost when the program ends;
// each is bounded by the lock wait of AppendWriteLog.
class WriteLogAppender : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const Result<void> &logged)>;

    explicit WriteLogAppender(QObject *parent = nullptr);

    // Appends `entry` to the log at `path`; `done` (when given) runs on the owner's thread with
    // the outcome, unless this object is destroyed first.
    void append(const QString &path, const WriteLogEntry &entry, Done done = nullptr);

private:
    BackgroundWork work;
};
