// Ctrl+C, Ctrl+Break and the console's closing as requests to stop, on Windows: a console
// control handler, which the system calls on a thread of its own, counts them and hands each to
// the owner's thread.

#include "stop_signals.h"

#include "owner_calls.h"

#include <QList>

#include <atomic>
#include <mutex>

#include <windows.h>

namespace {
std::atomic<int> signalsSeen{0};
std::mutex callsLock;        // the handler's thread posts while the owner may end them
OwnerCalls *calls = nullptr; // made while a StopSignals exists
HANDLE allGone = nullptr;    // set once the last StopSignals has gone

QList<StopSignals *> &listeners() {
    static QList<StopSignals *> objects;
    return objects;
}

void tell(int signal, int count) {
    for (StopSignals *listener : QList<StopSignals *>(listeners())) {
        if (listeners().contains(listener))
            emit listener->received(signal, count);
    }
}

// Counts `signal` and hands it to the owner's thread; false for a third, or with no owner.
bool post(int signal) {
    const int count = signalsSeen.fetch_add(1) + 1;
    std::lock_guard guard(callsLock);
    if (count >= 3 || !calls)
        return false;
    calls->post([signal, count] { tell(signal, count); });
    return true;
}

BOOL WINAPI onControl(DWORD type) {
    int signal = 0;
    switch (type) {
    case CTRL_C_EVENT:
        signal = StopSignals::kInterrupt;
        break;
    case CTRL_BREAK_EVENT:
        signal = StopSignals::kTerminate;
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        signal = StopSignals::kHangUp;
        break;
    default:
        return FALSE;
    }
    if (!post(signal))
        return FALSE; // the handlers before, in the end the system's, end the process now
    if (signal == StopSignals::kHangUp) {
        // The system ends the process once this returns, or about 5 s after the console closed,
        // whatever it is doing. The write under way has 3 s to end as it would; if it has not,
        // it is told as a second time, so that it is cut short at its next command and logged
        // before the system ends the process.
        if (::WaitForSingleObject(allGone, 3000) == WAIT_TIMEOUT && post(signal))
            ::WaitForSingleObject(allGone, 1500);
    }
    return TRUE;
}

void install() {
    signalsSeen = 0;
    calls = new OwnerCalls;
    allGone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A process started in a new process group ignores Ctrl+C until it asks for it again.
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    ::SetConsoleCtrlHandler(onControl, TRUE);
}

void uninstall() {
    ::SetConsoleCtrlHandler(onControl, FALSE);
    ::SetEvent(allGone);
    std::lock_guard guard(callsLock);
    delete calls;
    calls = nullptr;
}
} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent) {
    if (listeners().isEmpty())
        install();
    listeners().append(this);
}

StopSignals::~StopSignals() {
    if (listeners().removeAll(this) > 0 && listeners().isEmpty())
        uninstall();
}
