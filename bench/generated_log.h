#pragma once

// Write logs made up for the benchmarks, and a child process to measure a run's time and peak
// memory in.

#include "files/write_log.h"
#include "model/instrument.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// One entry's line with `cells` cells, as a write appends it.
inline QByteArray entryLine(int cells) {
    WriteLogEntry entry;
    entry.time = WriteLogTime(QDateTime::currentDateTimeUtc());
    entry.vendor = Instrument::vendorName();
    entry.product = Instrument::productName();
    entry.serial = QStringLiteral("00417");
    entry.source = QStringLiteral("/home/lab/cells/sugar.ucd");
    for (int i = 0; i < cells; ++i) {
        Measurand cell;
        cell.setCoef(1, 1000.0f + static_cast<float>(i));
        cell.setCaption(QStringLiteral("Cell %1").arg(i));
        entry.cells.append(cell);
    }
    entry.result.outcome = WriteOutcome::Done;
    entry.result.readBack = ReadBack::Same;
    return WriteLogLine(entry) + '\n';
}

// Writes a log of at least `megabytes` MiB of such lines, in blocks (little memory); the number
// of entries written, or -1 when the file cannot be written.
inline qint64 makeLog(const QString &path, qint64 megabytes, int cells) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    constexpr int kBlockEntries = 64;
    const QByteArray block = entryLine(cells).repeated(kBlockEntries);
    qint64 entries = 0;
    while (file.size() < (megabytes << 20)) {
        if (file.write(block) != block.size())
            return -1;
        entries += kBlockEntries;
    }
    return entries;
}

// Writes a chained log of `entries` lines with `cells` cells each, as appends would make it:
// each line holds the hash of the one before. The lines differ only in that hash, which is
// patched into one line made once; the number of bytes written, or -1 when the file cannot be
// written.
inline qint64 makeChainedLog(const QString &path, qint64 entries, int cells) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    WriteLogEntry entry = *WriteLogEntryOf(entryLine(cells).trimmed());
    const QString placeholder(64, u'0');
    entry.prev = placeholder;
    QByteArray line = WriteLogLine(entry);
    const qsizetype at = line.indexOf(placeholder.toLatin1());
    QByteArray block;
    QByteArray previous;
    for (qint64 i = 0; i < entries; ++i) {
        const QByteArray hash = i == 0 ? QByteArray() : LogLineHash(previous).toLatin1();
        QByteArray next = line;
        // The first line links to nothing: "" in place of the hash.
        next.replace(at, 64, hash);
        block += next + '\n';
        previous = std::move(next);
        if (block.size() > (1 << 20) || i + 1 == entries) {
            if (file.write(block) != block.size())
                return -1;
            block.clear();
        }
    }
    return file.size();
}

struct Run {
    double seconds;
    long peakKiB;
};

// Runs `work` in a child process (its exit status is what it returns); exits when it fails.
inline Run runChild(const std::function<int()> &work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0)
        std::_Exit(work());
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const auto stop = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the measured run failed\n");
        std::exit(1);
    }
    return {std::chrono::duration<double>(stop - start).count(), usage.ru_maxrss};
}

// Runs `measure` in a child process (see runChild) and hands back what it measured, a value of
// plain bytes, through a pipe; false when the child measured nothing.
template <typename T, typename Measure>
bool measureInChild(Measure measure, Run &run, T &measured) {
    int ends[2];
    if (::pipe(ends) != 0)
        return false;
    run = runChild([&] {
        const std::optional<T> value = measure();
        return value && ::write(ends[1], &*value, sizeof(T)) == sizeof(T) ? 0 : 1;
    });
    const bool read = ::read(ends[0], &measured, sizeof(T)) == sizeof(T);
    ::close(ends[0]);
    ::close(ends[1]);
    return read;
}
