// How soon the Windows station, under Wine, meets an instrument plugged in: from the moment the
// emulated hidraw node appears to the first report the instrument receives. In between, Wine's HID
// bus hears of the node (its udev backend), the station's device watcher finds it (hidapi's
// enumeration, at most 500 ms apart on Windows) and the station opens it and sends its first
// command. Run by bench/run-wine-arrival, under umockdev's preload, so that Wine's processes
// inherit it:
//
//   under-umockdev bench_wine_arrival WINE-RUN KESTA9-UC-CLI.EXE CELLS.ucd FOLDER [RUNS]
//
// Each run starts a station for one instrument under a Wine of its own, waits until Wine's HID bus
// runs, plugs the instrument in and waits until the station has written it and ended.
#include "emulated_hidraw.h"
#include "files/language_texts.h"
#include "model/message_texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Serves the emulated device until `done` holds or `ms` pass; true when it holds.
template <typename Done> bool serveUntil(Done done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}
} // namespace

int main(int argc, char *argv[]) {
    if (!EmulatedHidraw::available() || argc < 5 || argc > 6) {
        std::fprintf(stderr, "usage: under-umockdev bench_wine_arrival WINE-RUN CLI.exe "
                             "CELLS.ucd FOLDER [RUNS]\n");
        return 2;
    }
    EmulatedHidraw::instance(); // the testbed, before any thread
    QCoreApplication app(argc, argv);
    SetMessages(EnglishTexts().messages);
    const QString wineRun = QString::fromLocal8Bit(argv[1]);
    const QString cli = QString::fromLocal8Bit(argv[2]);
    const QString cells = QString::fromLocal8Bit(argv[3]);
    const QString log = QString::fromLocal8Bit(argv[4]) + QStringLiteral("/arrival.jsonl");
    const int runs = argc == 6 ? std::max(1, QString::fromLocal8Bit(argv[5]).toInt()) : 5;

    // What Wine's HID stack lists, as a program of its own sees it.
    const auto listed = [&] {
        QProcess devices;
        devices.start(wineRun, {cli, QStringLiteral("devices")});
        serveUntil([&] { return devices.state() == QProcess::NotRunning; }, 30000);
        return devices.readAllStandardOutput() + devices.readAllStandardError();
    };
    std::vector<qint64> arrivals;
    for (int run = 1; run <= runs; ++run) {
        QProcess station;
        station.start(wineRun, {cli, QStringLiteral("station"), cells, QStringLiteral("--count"),
                                QStringLiteral("1"), QStringLiteral("--log"), log});
        const auto running = [&] { return station.state() != QProcess::NotRunning; };
        const auto failed = [&](const char *what) {
            std::fprintf(stderr, "run %d: %s\ndevices attached:\n%s", run, what,
                         listed().constData());
            if (running()) {
                station.kill();
                station.waitForFinished();
            }
            std::fprintf(stderr, "%s%s\n", station.readAllStandardOutput().constData(),
                         station.readAllStandardError().constData());
            return 1;
        };
        // Wine's HID bus hears of nodes only once it runs: it lists Wine's own HID mouse then.
        // An instrument plugged in before would be met at the bus's start, not on its arrival.
        if (!serveUntil([&] { return !running() || listed().contains("Wine HID"); }, 60000) ||
            !running())
            return failed("Wine's HID bus did not start, or the station ended");
        serveUntil([] { return false; }, 1000); // the station's first survey
        EmulatedDeviceSetup setup;
        setup.serial = QStringLiteral("%1").arg(run, 5, 10, QLatin1Char('0'));
        QElapsedTimer sincePlugged;
        EmulatedDevice *device = EmulatedHidraw::instance().plugIn(setup);
        sincePlugged.start();
        if (!serveUntil([&] { return !device->writes().empty() || !running(); }, 20000) ||
            device->writes().empty())
            return failed("the station never met the instrument");
        arrivals.push_back(sincePlugged.elapsed());
        if (!serveUntil([&] { return !running(); }, 60000) || station.exitCode() != 0)
            return failed("the station did not end well");
        std::printf("run %d: first command %lld ms after the instrument was plugged in\n", run,
                    static_cast<long long>(arrivals.back()));
        // Each run has a Wine of its own: within one, Wine 8's HID bus under umockdev missed
        // instruments plugged in after the first (not even a new `devices` listed them).
        EmulatedHidraw::instance().clear();
        QProcess::execute(QStringLiteral("/usr/lib/wine/wineserver"), {QStringLiteral("-k")});
    }
    std::sort(arrivals.begin(), arrivals.end());
    std::printf("arrival: median %lld ms, longest %lld ms (%d runs)\n",
                static_cast<long long>(arrivals[arrivals.size() / 2]),
                static_cast<long long>(arrivals.back()), runs);
    return 0;
}
