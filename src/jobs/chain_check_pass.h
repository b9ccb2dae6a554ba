#pragma once

// The write log's chain checked away from the owner's thread, so that the history of writes can
// show where the chain breaks, and the newest line's hash, without holding up the window.

#include "base/owner_calls.h"
#include "files/write_log_chain.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

// Threads: made, used and destroyed on the owner's thread; each check runs on a thread of its
// own that touches only its copies and the `stopping` flag, and its outcome comes back on the
// owner's thread. The destructor stops a check at its next line and joins it.
class ChainCheckPass : public QObject {
    Q_OBJECT

public:
    explicit ChainCheckPass(QObject *parent = nullptr);
    ~ChainCheckPass() override;

    // Checks the log at `path`; asked again while a check runs, it checks once more after it (the
    // log has grown meanwhile).
    void check(const QString &path);
    bool isChecking() const { return checking.joinable(); }

signals:
    void checked(const LogChainCheck &result);
    // The log cannot be read: why.
    void failed(const QString &error);

private:
    void start();

    OwnerCalls calls;
    QString path;
    std::thread checking;
    std::atomic<bool> stopping{false};
    bool again = false;
    int generation = 0; // of the check under way
};
