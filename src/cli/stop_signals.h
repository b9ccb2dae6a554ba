#pragma once

// SIGINT and SIGTERM turned into a request to stop, for a command that must end its work in
// order (the station: the write under way ends first, then the summary).

#include <QObject>

class QSocketNotifier;

// While it exists, SIGINT and SIGTERM no longer end the process: each makes `received` emitted
// on the thread that made this object, from its event loop. A signal the process ignored stays
// ignored. The handlers before are put back when it is destroyed.
//
// Threads: made, used and destroyed on one thread with an event loop; the handler only writes a
// byte to a pipe, which a socket notifier on that thread reads.
class StopSignals : public QObject {
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

signals:
    void received(int signal);

private:
    void drain();

    QSocketNotifier *notifier = nullptr;
};
