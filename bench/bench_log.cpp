// Shows generated write logs the way `kesta9-uc-cli log` does, in a child process each time, and
// reports the time and the child's peak memory. The log is read line by line and only the rows
// shown are kept, so the peak stays flat whatever the size of the log, and the time grows with
// it linearly.
//
//   bench_log [MEGABYTES...]      default: 60 200

#include "cli/cli.h"
#include "files/language_texts.h"
#include "files/write_log.h"
#include "model/instrument.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// One entry's line with `cells` cells, as a write appends it.
QByteArray entryLine(int cells) {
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
    entry.outcome = WriteOutcome::Done;
    entry.verified = true;
    return WriteLogLine(entry) + '\n';
}

// Writes a log of at least `megabytes` MiB of such lines, in blocks (little memory).
bool makeLog(const QString &path, qint64 megabytes, int cells) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block = entryLine(cells).repeated(64);
    while (file.size() < (megabytes << 20)) {
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

struct Run {
    double seconds;
    long peakKiB;
};

// Runs the CLI with `arguments` in a child process, its output to /dev/null.
Run runChild(const QStringList &arguments) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::FILE *null = std::fopen("/dev/null", "w");
        std::_Exit(RunCli(arguments, QStringLiteral("/nonexistent/"), null, stderr));
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const auto stop = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the log command failed\n");
        std::exit(1);
    }
    return {std::chrono::duration<double>(stop - start).count(), usage.ru_maxrss};
}
} // namespace

int main(int argc, char **argv) {
    SetMessages(EnglishTexts().messages);
    std::vector<qint64> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::strtoll(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = {60, 200};
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("writes.jsonl"));
    std::printf("%8s %8s %-22s %10s %10s\n", "MiB", "cells", "command", "time", "peak");
    for (const int cells : {2, 255}) {
        for (const qint64 megabytes : sizes) {
            if (!makeLog(log, megabytes, cells))
                return 1;
            const QStringList base = {QStringLiteral("log"), QStringLiteral("--log"), log};
            const std::pair<const char *, QStringList> commands[] = {
                {"log --last 1", base + QStringList{QStringLiteral("--last"), QStringLiteral("1")}},
                {"log (every row)", base},
            };
            for (const auto &[name, arguments] : commands) {
                const Run run = runChild(arguments);
                std::printf("%8lld %8d %-22s %8.2f s %7.1f MiB\n",
                            static_cast<long long>(megabytes), cells, name, run.seconds,
                            static_cast<double>(run.peakKiB) / 1024.0);
            }
        }
    }
    return 0;
}
