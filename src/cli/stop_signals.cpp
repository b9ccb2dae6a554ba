/*
 * The handler puts the signal's number into a pipe as one byte. The notifier on the read end then
 * wakes the event loop, where drain() emits `received` for each byte. The pipe and the saved
 * actions are file-wide, because a signal handler is given no object to reach them through.
 */
#include "stop_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The pipe the handler writes to; one StopSignals at a time per process.
std::array<int, 2> pipeEnds = {-1, -1};
constexpr std::array<int, 2> kSignals = {SIGINT, SIGTERM};
std::array<struct sigaction, 2> before{};
std::array<bool, 2> installed = {false, false};

void onSignal(int signal) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    (void)!::write(pipeEnds[1], &byte, 1); // async-signal-safe; a full pipe has enough already
    errno = saved;
}
} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent) {
    if (::pipe2(pipeEnds.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without a pipe the signals keep their handlers
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &StopSignals::drain);
    for (size_t i = 0; i < kSignals.size(); ++i) {
        // A null new action only reads the current one into `before`. A signal skipped here keeps
        // `installed` false, so the destructor leaves it alone.
        if (::sigaction(kSignals[i], nullptr, &before[i]) != 0 || before[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = onSignal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        installed[i] = ::sigaction(kSignals[i], &handler, nullptr) == 0;
    }
}

StopSignals::~StopSignals() {
    // The old actions go back before the pipe closes; otherwise a late signal could write to a
    // descriptor already closed or reused.
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (installed[i])
            ::sigaction(kSignals[i], &before[i], nullptr);
        installed[i] = false;
    }
    delete notifier;
    for (int &end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void StopSignals::drain() {
    unsigned char byte = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1)
        emit received(byte);
}
