// Shows generated write logs the way `kesta9-uc-cli log` does, in a child process each time, and
// reports the time and the child's peak memory. The log is read line by line and only the rows
// shown are kept, so the peak stays flat whatever the size of the log, and the time grows with
// it linearly. Then, on chained logs of 1,000 and 1,000,000 five-cell entries: the chain checked
// (each line hashed and its link compared as it is read, in bounded memory), the last entry (read
// from the end), a serial that no entry names (lines without its bytes passed by unparsed) and
// every row.
//
// Last, `log --check` side by side with sha256sum of the same file, in turns (five runs of
// each, the median), on chained logs of 300,000 and 1,000,000 entries: the check hashes every
// byte sha256sum hashes, and reads each line's link besides.
//
//   bench_log [MEGABYTES...]      default: 60 200

#include "cli/cli.h"
#include "files/language_texts.h"
#include "generated_log.h"

#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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
            if (makeLog(log, megabytes, cells) < 0)
                return 1;
            const QStringList base = {QStringLiteral("log"), QStringLiteral("--log"), log};
            const std::pair<const char *, QStringList> commands[] = {
                {"log --last 1", base + QStringList{QStringLiteral("--last"), QStringLiteral("1")}},
                {"log (every row)", base},
            };
            for (const auto &[name, arguments] : commands) {
                const Run run = runChild([&arguments = arguments] {
                    std::FILE *null = std::fopen("/dev/null", "w");
                    return RunCli(arguments, QStringLiteral("/nonexistent/"), null, stderr);
                });
                std::printf("%8lld %8d %-22s %8.2f s %7.1f MiB\n",
                            static_cast<long long>(megabytes), cells, name, run.seconds,
                            static_cast<double>(run.peakKiB) / 1024.0);
            }
        }
    }
    std::printf("\n%10s %8s %-22s %10s %10s\n", "entries", "MiB", "command", "time", "peak");
    for (const qint64 entries : {qint64{1000}, qint64{1000000}}) {
        const qint64 bytes = makeChainedLog(log, entries, 5);
        if (bytes < 0)
            return 1;
        // Every entry is for 00417: --serial 00418 finds none, as for an instrument written once
        // in a busy station's year.
        const QStringList base = {QStringLiteral("log"), QStringLiteral("--log"), log};
        const std::pair<const char *, QStringList> commands[] = {
            {"log --check", base + QStringList{QStringLiteral("--check")}},
            {"log --last 1", base + QStringList{QStringLiteral("--last"), QStringLiteral("1")}},
            {"log --serial 00418",
             base + QStringList{QStringLiteral("--serial"), QStringLiteral("00418")}},
            {"log (every row)", base},
        };
        for (const auto &[name, arguments] : commands) {
            const Run run = runChild([&arguments = arguments] {
                std::FILE *null = std::fopen("/dev/null", "w");
                return RunCli(arguments, QStringLiteral("/nonexistent/"), null, stderr);
            });
            std::printf("%10lld %8.1f %-22s %8.2f s %7.1f MiB\n", static_cast<long long>(entries),
                        static_cast<double>(bytes) / (1 << 20), name, run.seconds,
                        static_cast<double>(run.peakKiB) / 1024.0);
        }
    }

    std::printf("\n%10s %8s %12s %12s %8s\n", "entries", "MiB", "log --check", "sha256sum",
                "ratio");
    for (const qint64 entries : {qint64{300000}, qint64{1000000}}) {
        const qint64 bytes = makeChainedLog(log, entries, 5);
        if (bytes < 0)
            return 1;
        const QStringList check = {QStringLiteral("log"), QStringLiteral("--log"), log,
                                   QStringLiteral("--check")};
        const QByteArray file = QFile::encodeName(log);
        auto checkOnce = [&] {
            return runChild([&] {
                std::FILE *null = std::fopen("/dev/null", "w");
                return RunCli(check, QStringLiteral("/nonexistent/"), null, stderr);
            });
        };
        auto sumOnce = [&] {
            return runChild([&] {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, STDOUT_FILENO);
                ::execlp("sha256sum", "sha256sum", file.constData(), static_cast<char *>(nullptr));
                return 1;
            });
        };
        sumOnce(); // the file in the page cache for both
        std::vector<double> checks;
        std::vector<double> sums;
        for (int i = 0; i < 5; ++i) {
            checks.push_back(checkOnce().seconds);
            sums.push_back(sumOnce().seconds);
        }
        std::sort(checks.begin(), checks.end());
        std::sort(sums.begin(), sums.end());
        std::printf("%10lld %8.1f %10.2f s %10.2f s %8.2f\n", static_cast<long long>(entries),
                    static_cast<double>(bytes) / (1 << 20), checks[2], sums[2],
                    checks[2] / sums[2]);
    }
    return 0;
}
