// Appends COUNT entries to the write log at PATH, one after another, as a program that writes
// instruments would: the tests run two at once to show that appenders never break the chain.

#include "files/write_log.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fputs("usage: log-appender PATH COUNT SERIAL\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int count = QByteArray(argv[2]).toInt();
    WriteLogEntry entry;
    entry.serial = QString::fromLocal8Bit(argv[3]);
    entry.result.outcome = WriteOutcome::Done;
    entry.cells.append(Measurand());
    for (int i = 0; i < count; ++i) {
        entry.time = WriteLogTime(QDateTime::currentDateTimeUtc());
        // A lock held a while by the other appender is waited for, however loaded the machine.
        if (const Result<void> appended = AppendWriteLog(path, entry, 60000); !appended) {
            std::fprintf(stderr, "%s\n", appended.error().toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
