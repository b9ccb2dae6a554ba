// Opens the window's history of writes on generated write logs, offscreen, in a child process
// each time. The log is read from its end on a thread of the history's own, so the window's
// thread goes on serving a timer throughout: the bench reports when the first rows stand, when
// the whole log has been read, the longest the window's timer waited meanwhile, how long a write
// appended afterwards takes to show (the log is not read again: only what was appended), and the
// child's peak memory (the history keeps a row's texts and its line's place, not its cells).
// Then, on a chained log of 200,000 five-cell entries, how long after opening the history tells
// its verdict on the chain (checked on a thread of its own while the rows are read).
//
//   bench_history [MEGABYTES...]      default: 5 60 300

#include "app/dialogs/history_dialog.h"
#include "files/language_texts.h"
#include "generated_log.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

namespace {
struct Figures {
    double firstRows;  // s from opening to the first rows shown
    double allRead;    // s from opening to the whole log read
    double longestGap; // s, the longest the window's 5 ms timer waited meanwhile
    double appended;   // s from a write appended to its row shown
};
} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<qint64> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::strtoll(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = {5, 60, 300};
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("writes.jsonl"));
    constexpr int kCells = 5;
    std::printf("%6s %9s %11s %10s %12s %10s %10s\n", "MiB", "entries", "first rows", "all read",
                "timer waited", "appended", "peak");
    for (const qint64 megabytes : sizes) {
        const qint64 entries = makeLog(log, megabytes, kCells);
        if (entries < 0)
            return 1;
        Figures figures{};
        Run run{};
        const bool ok = measureInChild(
            [&]() -> std::optional<Figures> {
                QApplication app(argc, argv);
                const LanguageTexts texts = EnglishTexts();
                QElapsedTimer clock;
                // The window's thread serves a timer throughout: the longest wait between its
                // ticks.
                qint64 lastTick = 0;
                qint64 longestGap = 0;
                QTimer tick;
                QObject::connect(&tick, &QTimer::timeout, [&] {
                    const qint64 now = clock.nsecsElapsed();
                    longestGap = std::max(longestGap, now - lastTick);
                    lastTick = now;
                });
                clock.start();
                tick.start(5);
                HistoryDialog history(nullptr, texts, log, {}, {}, {}, {}, {});
                history.show();
                const QAbstractItemModel *rows =
                    history.findChild<QTableView *>(QStringLiteral("HistoryTable"))->model();
                Figures measured{};
                auto seconds = [&] { return static_cast<double>(clock.nsecsElapsed()) / 1e9; };
                while (rows->rowCount() == 0)
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
                measured.firstRows = seconds();
                while (!history.hasReadAll())
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
                measured.allRead = seconds();
                measured.longestGap = static_cast<double>(longestGap) / 1e9;
                if (rows->rowCount() != entries)
                    return std::nullopt;
                const QByteArray line = entryLine(kCells);
                QFile file(log);
                if (!file.open(QIODevice::Append) || file.write(line) != line.size())
                    return std::nullopt;
                file.close();
                const double before = seconds();
                history.follow();
                while (rows->rowCount() == entries)
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
                measured.appended = seconds() - before;
                return measured;
            },
            run, figures);
        if (!ok)
            return 1;
        std::printf("%6lld %9lld %9.3f s %8.2f s %10.3f s %8.3f s %6.1f MiB\n",
                    static_cast<long long>(megabytes), static_cast<long long>(entries),
                    figures.firstRows, figures.allRead, figures.longestGap, figures.appended,
                    static_cast<double>(run.peakKiB) / 1024.0);
    }

    std::printf("\n%9s %8s %14s %10s\n", "entries", "MiB", "chain verdict", "peak");
    for (const qint64 entries : {qint64{200000}}) {
        const qint64 bytes = makeChainedLog(log, entries, kCells);
        if (bytes < 0)
            return 1;
        double verdict = 0;
        Run run{};
        const bool ok = measureInChild(
            [&]() -> std::optional<double> {
                QApplication app(argc, argv);
                const LanguageTexts texts = EnglishTexts();
                QElapsedTimer clock;
                clock.start();
                HistoryDialog history(nullptr, texts, log, {}, {}, {}, {}, {});
                history.show();
                const QLabel *chain =
                    history.findChild<QLabel *>(QStringLiteral("HistoryChainLbl"));
                const QString whole =
                    QStringLiteral("The chain of %1 entries is whole").arg(entries);
                while (!chain->text().startsWith(whole))
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
                return static_cast<double>(clock.nsecsElapsed()) / 1e9;
            },
            run, verdict);
        if (!ok)
            return 1;
        std::printf("%9lld %8.1f %12.3f s %6.1f MiB\n", static_cast<long long>(entries),
                    static_cast<double>(bytes) / (1 << 20), verdict,
                    static_cast<double>(run.peakKiB) / 1024.0);
    }
    return 0;
}
