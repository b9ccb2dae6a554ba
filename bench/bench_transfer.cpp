// Transfers against the simulated instrument answering every command after 1 ms, through the
// worker, the link and the report framing the program uses. Each figure is reported as a ratio
// to the floor of (lines sent) x 1 ms, plus the 500 ms that a reply that never comes costs; a
// worker that polled every 25 ms would come out near 25x.
//
//   bench_transfer [LATENCY_MS]      default 1

#include "device/instrument_link.h"
#include "device/sim_instrument.h"
#include "files/language_texts.h"
#include "protocol/hid_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
class Bench : public QObject {
public:
    Bench(int latencyMs, const Measurand_list &held)
        : controller(settingsFor(latencyMs)),
          link(&controller, QStringLiteral("KALDOR"), QStringLiteral("KESTA-9"),
               CodePage::defaultPage()) {
        controller.instrument().Load(held);
        worker = std::make_unique<Hid_thread>(true, 5, this, &link);
        link.setWorker(worker.get());
        connect(&controller, &HidController::DeviceArrival, &link,
                &InstrumentLink::HidControllerArrival);
        while (!link.device())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Seconds from handing over the job to its completion message, and the lines it sent.
    std::pair<double, int> time(const std::function<void()> &start) {
        const qsizetype before = controller.device()->received.size();
        done = false;
        QElapsedTimer timer;
        timer.start();
        start();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return {timer.nsecsElapsed() / 1e9,
                static_cast<int>(controller.device()->received.size() - before)};
    }

    bool event(QEvent *event) override {
        if (event->type() == UM_USERDATA_READ || event->type() == UM_USERDATA_WRITE) {
            done = true;
            return true;
        }
        return QObject::event(event);
    }

    SimController controller;
    InstrumentLink link;
    std::unique_ptr<Hid_thread> worker;
    bool done = false;

private:
    static SimSettings settingsFor(int latencyMs) {
        SimSettings settings;
        settings.latencyMs = latencyMs;
        return settings;
    }
};

Measurand_list cells(int count) {
    Measurand_list list;
    for (int i = 0; i < count; ++i) {
        Measurand cell;
        cell.setCoef(1, 1000.0f + static_cast<float>(i));
        cell.setCaption(QStringLiteral("Cell %1").arg(i + 1));
        list.append(cell);
    }
    return list;
}

// `waitMs`: time the job must spend waiting on purpose (a reply that never comes).
void report(const char *name, int latencyMs, int waitMs, Bench &bench,
            const std::function<void()> &start) {
    std::vector<double> runs;
    int lines = 0;
    for (int run = 0; run < 7; ++run) {
        const auto [seconds, sent] = bench.time(start);
        runs.push_back(seconds);
        lines = sent;
    }
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    const double floor = (lines * latencyMs + waitMs) / 1000.0;
    std::printf("%-34s %3d lines %9.1f ms   floor %6.1f ms   ratio %5.2f\n", name, lines,
                median * 1e3, floor * 1e3, floor > 0 ? median / floor : 0.0);
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    SetMessages(EnglishTexts().messages);
    const int latency = argc > 1 ? std::atoi(argv[1]) : 1;
    std::printf("simulated instrument answering after %d ms, maxCells 5\n", latency);
    {
        Bench full(latency, cells(5));
        report("read of 5 full cells", latency, 0, full, [&] { full.worker->StartRead(); });
        report("write of 5 cells", latency, 0, full, [&] { full.worker->StartWrite(cells(5)); });
    }
    {
        Bench two(latency, cells(2));
        report("read of 2 of 5 (+ 500 ms timeout)", latency, Hid_thread::kReplyTimeoutMs, two,
               [&] { two.worker->StartRead(); });
    }
    return 0;
}
