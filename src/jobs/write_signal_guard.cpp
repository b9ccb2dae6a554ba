/*
 * Turns counted stop signals into two answers: the first only asks the owner to end, a later one
 * also cancels the transfer and fixes the exit status.
 */
#include "write_signal_guard.h"

WriteSignalGuard::WriteSignalGuard(Transfers &transfers, QObject *parent)
    : QObject(parent), transfers(transfers) {
    connect(&stopSignals, &StopSignals::received, this, &WriteSignalGuard::received);
}

std::optional<int> WriteSignalGuard::exitStatus() const {
    if (!cut())
        return std::nullopt;
    return StopSignals::ExitStatusOf(cutBy);
}

void WriteSignalGuard::received(int signal, int count) {
    lastSignal = signal;
    if (count < 2) {
        emit endRequested(signal);
        return;
    }
    // Set before the cancel, so a slot run by either call below already finds exitStatus() filled.
    cutBy = signal;
    // At the next command boundary; the job's end comes as usual, interrupted.
    transfers.Cancel();
    emit cutShort(signal);
}
