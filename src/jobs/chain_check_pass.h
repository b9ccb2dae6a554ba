#pragma once

// The write log's chain checked away from the owner's thread, so that the history of writes can
// show where the chain breaks, and the newest line's hash, without holding up the window. It
// checks the file as it is now: from its first line when asked, else on from where the last check
// stopped, once it has made sure the file still holds the lines it read.

#include "base/background_work.h"
#include "files/write_log_chain.h"

#include <QObject>
#include <QString>

#include <optional>

// Threads: made, used and destroyed on the owner's thread; each check runs on a thread of
// `work`'s that touches only its copies, and its outcome comes back on the owner's thread. The
// destructor stops a check at its next line and joins it.
class ChainCheckPass : public QObject {
    Q_OBJECT

public:
    explicit ChainCheckPass(QObject *parent = nullptr);

    // Checks the log at `path`: from its first line with `fromStart` (or for another log); else,
    // when the file has changed since the last check (its inode, size or modification time), the
    // last line read is hashed again: unchanged and the file grown, only the new lines are
    // checked, otherwise the whole file is read again. Asked again while a check runs, it checks
    // once more after it; from the start at once.
    void check(const QString &path, bool fromStart = false);
    bool isChecking() const { return work.isRunning(); }

signals:
    void checked(const LogChainCheck &result);
    // The file no longer holds the lines read before as they were: it was checked from its start
    // again, and whatever was read of it before may be out of date.
    void rewritten();
    // The log cannot be read: why.
    void failed(const QString &error);

private:
    // What tells whether a file changed without reading it.
    struct Stamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(const Stamp &other) const = default;
    };
    static std::optional<Stamp> stampOf(const QString &path);
    void start();

    QString path;
    bool again = false;
    // What the checks so far found, and the file as it was when they ended.
    LogChainChecker checker;
    std::optional<Stamp> checkedStamp;
    bool checkedOnce = false;
    // Last, so that it is destroyed first: a check under way is stopped before anything it
    // hands back could reach the members above.
    BackgroundWork work;
};
