// Opens the window's history of writes on generated write logs, offscreen, in a child process
// each time, and reports how long the dialog takes to read the log and show its newest entry,
// and the child's peak memory. The history keeps every entry (with its cells) so that the serial
// filter and an entry's cells need no second reading; the view asks only for the rows in sight.
//
//   bench_history [MEGABYTES...]      default: 5 20 60

#include "app/history_dialog.h"
#include "files/language_texts.h"
#include "generated_log.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <vector>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<qint64> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::strtoll(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = {5, 20, 60};
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("writes.jsonl"));
    constexpr int kCells = 5;
    std::printf("%8s %10s %8s %12s %12s\n", "MiB", "entries", "cells", "open", "peak");
    for (const qint64 megabytes : sizes) {
        const qint64 entries = makeLog(log, megabytes, kCells);
        if (entries < 0)
            return 1;
        double seconds = 0;
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return 1;
        const Run run = runChild([&] {
            QApplication app(argc, argv);
            const LanguageTexts texts = EnglishTexts();
            QElapsedTimer timer;
            timer.start();
            HistoryDialog history(nullptr, texts, log, {}, {});
            history.show();
            QApplication::processEvents();
            const double took = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            const bool shown = history.currentEntry() != nullptr;
            return ::write(pipeEnds[1], &took, sizeof took) == sizeof took && shown ? 0 : 1;
        });
        if (::read(pipeEnds[0], &seconds, sizeof seconds) != sizeof seconds)
            return 1;
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        std::printf("%8lld %10lld %8d %10.2f s %8.1f MiB\n", static_cast<long long>(megabytes),
                    static_cast<long long>(entries), kCells, seconds,
                    static_cast<double>(run.peakKiB) / 1024.0);
    }
    return 0;
}
