// SIGINT, SIGTERM and SIGHUP as requests to stop, on Linux: a handler that counts them and
// writes to a pipe that the owner's thread reads.

#include "stop_signals.h"

#include <QList>
#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
static_assert(SIGINT == StopSignals::kInterrupt && SIGTERM == StopSignals::kTerminate &&
              SIGHUP == StopSignals::kHangUp);

// The handler's side: the pipe it writes to, how many signals came, and the handlers before, to
// which a third signal goes. Set while no handler of ours is installed.
std::array<int, 2> pipeEnds = {-1, -1};
std::atomic<int> signalsSeen{0};
std::array<struct sigaction, kSignals.size()> before{};
std::array<bool, kSignals.size()> installed{};

// The owner's side: the objects to tell, and the notifier that reads the pipe.
QList<StopSignals *> &listeners() {
    static QList<StopSignals *> objects;
    return objects;
}
QSocketNotifier *notifier = nullptr;

extern "C" void onSignal(int signal) {
    const int saved = errno;
    const int count = signalsSeen.fetch_add(1) + 1;
    if (count >= 3) {
        // Ends the process as before: the earlier handler (or the default action) takes it once
        // this handler returns, the signal being blocked until then.
        for (size_t i = 0; i < kSignals.size(); ++i) {
            if (kSignals[i] == signal && installed[i])
                ::sigaction(signal, &before[i], nullptr);
        }
        ::raise(signal);
    } else {
        const unsigned char bytes[2] = {static_cast<unsigned char>(signal),
                                        static_cast<unsigned char>(count)};
        (void)!::write(pipeEnds[1], bytes, sizeof bytes); // async-signal-safe
    }
    errno = saved;
}

void drain() {
    unsigned char bytes[2] = {};
    while (::read(pipeEnds[0], bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes)) {
        for (StopSignals *listener : QList<StopSignals *>(listeners())) {
            if (listeners().contains(listener))
                emit listener->received(bytes[0], bytes[1]);
        }
    }
}

bool install() {
    if (::pipe2(pipeEnds.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return false; // without a pipe the signals keep their handlers
    signalsSeen = 0;
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] { drain(); });
    for (size_t i = 0; i < kSignals.size(); ++i) {
        installed[i] = false;
        if (::sigaction(kSignals[i], nullptr, &before[i]) != 0 || before[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = onSignal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        installed[i] = ::sigaction(kSignals[i], &handler, nullptr) == 0;
    }
    return true;
}

void uninstall() {
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (installed[i])
            ::sigaction(kSignals[i], &before[i], nullptr);
        installed[i] = false;
    }
    delete notifier;
    notifier = nullptr;
    for (int &end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}
} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent) {
    if (listeners().isEmpty() && !install())
        return;
    listeners().append(this);
}

StopSignals::~StopSignals() {
    if (listeners().removeAll(this) > 0 && listeners().isEmpty())
        uninstall();
}
