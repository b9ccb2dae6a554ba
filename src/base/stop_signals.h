#pragma once

// SIGINT, SIGTERM and SIGHUP as requests to stop, for a program that must end its work in order:
// a write under way ends (or is cut short at a command boundary) and is logged before the
// program ends. Without this, each of them ends the process at once.

#include <QObject>

class QSocketNotifier;

// While at least one StopSignals exists, SIGINT, SIGTERM and SIGHUP no longer end the process at
// once: the first and the second (counted together, from when the first StopSignals was made)
// are each told by `received` on the owner's thread, from its event loop; a third ends the
// process as the signal would have before (through the handler that was in place then, which
// removes a save's temporary file). A signal the process ignored stays ignored (nohup). When the
// last StopSignals is destroyed, the handlers before are put back.
//
// Threads: made, used and destroyed on one thread with an event loop (the program's main
// thread). The handler only counts and writes a byte to a pipe, which a socket notifier on that
// thread reads.
class StopSignals : public QObject {
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // The signals told, by their Linux numbers on every platform. On Windows Ctrl+C stands for
    // SIGINT, Ctrl+Break for SIGTERM, and the console's closing (or the session's end) for SIGHUP.
    // The system ends a process about 5 s after its console closed: a write still under way 3 s
    // after the closing is told it as a second time, so it is cut short and logged before then.
    static constexpr int kInterrupt = 2;
    static constexpr int kTerminate = 15;
    static constexpr int kHangUp = 1;

    // The exit status of a process ended by `signal`: 128 + its number (130, 143, 129).
    static int ExitStatusOf(int signal) { return 128 + signal; }
    // The signal's name as a person reads it: "SIGINT", "SIGTERM", "SIGHUP".
    static QString NameOf(int signal);

signals:
    // The `count`th signal (1 or 2) of this run, `signal`.
    void received(int signal, int count);
};
