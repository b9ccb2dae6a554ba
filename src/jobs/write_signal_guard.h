#pragma once

// How a write into the instrument answers the signals that would end the program: the one guard
// that the window's Write and station and the CLI's write and station hold while they may write.

#include "base/stop_signals.h"
#include "transfers.h"

#include <QObject>

#include <optional>

// While it exists, SIGINT, SIGTERM and SIGHUP (see StopSignals) no longer end the program in the
// middle of a write:
// - the first lets the write under way end as it would (it is bounded by the instrument's
//   replies) and be logged, and asks the program to end then (endRequested);
// - the second cuts that write short at its next command boundary: the command under way gets its
//   reply or its time, nothing more is sent, and the write ends as interrupted (a write whose
//   commands were all answered is done, and not read back); the program then ends with
//   128 + the signal (cutShort, exitStatus);
// - a third ends the process at once.
// The program does the ending: it waits for the write's end and its log line, then quits.
//
// Threads: lives on the owner's thread with the Transfers; its signals are emitted there.
class WriteSignalGuard : public QObject {
    Q_OBJECT

public:
    explicit WriteSignalGuard(Transfers &transfers, QObject *parent = nullptr);

    // A signal asked the program to end.
    bool endAsked() const { return lastSignal != 0; }
    // The signal that asked last (0: none).
    int signal() const { return lastSignal; }
    // The second signal cut the write short, and which one it was (0: none).
    bool cut() const { return cutBy != 0; }
    int cutSignal() const { return cutBy; }
    // 128 + the signal that cut the write short; nothing while the program's own exit status
    // stands (no signal, or only the first).
    std::optional<int> exitStatus() const;

signals:
    // The first signal: end once the write under way, if any, has ended and is logged.
    void endRequested(int signal);
    // The second: the write under way, if any, is being cut short; its end follows as usual.
    void cutShort(int signal);

private:
    void received(int signal, int count);

    Transfers &transfers;
    StopSignals stopSignals;
    int lastSignal = 0;
    int cutBy = 0;
};
