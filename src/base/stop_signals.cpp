/*
 * Maps the three signal numbers to names; any other number, say 9, gives "signal 9".
 */
#include "stop_signals.h"

QString StopSignals::NameOf(int signal) {
    switch (signal) {
    case kInterrupt:
        return QStringLiteral("SIGINT");
    case kTerminate:
        return QStringLiteral("SIGTERM");
    case kHangUp:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}
