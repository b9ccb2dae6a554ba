// Transfers against the simulated instrument answering every command after 1 ms, through the
// worker, the link and the report framing the program uses. Each figure is reported as a ratio
// to the floor of (lines sent) x 1 ms, plus the 500 ms that a reply that never comes costs; a
// worker that polled every 25 ms would come out near 25x. A refusal is an answer: it costs no
// wait; only silence does. The station rows write 10 simulated instruments arriving one after
// another, each write preceded by the reading of what the instrument holds and followed by its
// read-back: from the first arrival to the last row, against the sum of the lines of all of them
// x 1 ms; once with empty instruments, once with instruments that hold five full cells, where
// that first reading is the longest (the figure per instrument is the station's throughput).
//
//   bench_transfer [LATENCY_MS]      default 1
//   tests/under-umockdev bench_transfer [LATENCY_MS]   also through hidapi and an emulated hidraw
//                                                      node

#include "device/sim/sim_controller.h"
#include "files/language_texts.h"
#include "jobs/station.h"
#include "jobs/transfers.h"
#include "model/instrument.h"
#include "sample_cells.h"
#ifdef KESTA_HIDRAW_BENCH
#include "device/hidapi/hidapi_controller.h"
#include "emulated_hidraw.h"
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {
SimSettings settingsFor(int latencyMs, const std::map<int, SimReply> &faults) {
    SimSettings settings;
    settings.latencyMs = latencyMs;
    if (!faults.empty())
        settings.fault = FaultsAt(faults);
    return settings;
}

// The program's transfers, wired by Transfers as the window wires them, against an instrument:
// the simulated one in-process, or (under umockdev) one on an emulated hidraw node reached
// through hidapi.
class Bench {
public:
    // `faults` by command index, counted over every job of the bench.
    Bench(int latencyMs, const Measurand_list &held, const std::map<int, SimReply> &faults = {})
        : transfers(std::make_unique<SimController>(settingsFor(latencyMs, faults)),
                    Instrument::vendorName(), Instrument::productName(), CodePage::defaultPage(),
                    5) {
        auto &controller = static_cast<SimController &>(transfers.controller());
        controller.instrument().Load(held);
        linesSent = [&controller] { return controller.device()->received.size(); };
        attach();
    }

#ifdef KESTA_HIDRAW_BENCH
    // Through hidapi to an instrument on an emulated hidraw node.
    Bench(EmulatedDevice *device, const Measurand_list &held)
        : transfers(std::make_unique<HidapiController>(), Instrument::vendorName(),
                    Instrument::productName(), CodePage::defaultPage(), 5) {
        device->endpoint().instrument().Load(held);
        linesSent = [device] { return device->endpoint().received.size(); };
        attach();
    }
#endif

    // Seconds from handing over the job to its completion, and the lines it sent.
    std::pair<double, int> time(const std::function<bool()> &start) {
        const qsizetype before = linesSent();
        done = false;
        QElapsedTimer timer;
        timer.start();
        if (!start())
            return {0.0, 0};
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return {timer.nsecsElapsed() / 1e9, static_cast<int>(linesSent() - before)};
    }

    Transfers transfers;
    bool done = false;

private:
    void attach() {
        QObject::connect(&transfers, &Transfers::finished, [this] { done = true; });
        while (!transfers.device())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    std::function<qsizetype()> linesSent;
};

Measurand_list cells(int count) {
    return distinctCells(count);
}

// One station run over `instruments` simulated instruments in turn, each holding `held` at
// first: seconds from the first arrival to the last row, and the lines all of them were sent.
std::pair<double, int> stationRun(int latencyMs, int instruments, const Measurand_list &held) {
    SimSettings settings;
    settings.latencyMs = latencyMs;
    Transfers transfers(
        std::make_unique<SimController>(settings, CodePage::defaultPage(), nullptr, instruments),
        Instrument::vendorName(), Instrument::productName(), CodePage::defaultPage(), 5);
    auto &controller = static_cast<SimController &>(transfers.controller());
    for (SimDevice *device : controller.allDevices())
        device->instrument().Load(held);
    Station station(transfers);
    QElapsedTimer timer;
    int rows = 0;
    QObject::connect(&transfers, &Transfers::instrumentAttached, [&] {
        if (!timer.isValid())
            timer.start();
    });
    QObject::connect(&station, &Station::rowAdded, [&] { ++rows; });
    station.Start(cells(5), QString(), {});
    while (rows < instruments)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = timer.nsecsElapsed() / 1e9;
    station.Stop();
    int lines = 0;
    for (const SimDevice *device : controller.allDevices())
        lines += static_cast<int>(device->received.size());
    return {seconds, lines};
}

void reportStation(const char *name, int latencyMs, const Measurand_list &held) {
    constexpr int kInstruments = 10;
    std::vector<double> runs;
    int lines = 0;
    for (int run = 0; run < 5; ++run) {
        const auto [seconds, sent] = stationRun(latencyMs, kInstruments, held);
        runs.push_back(seconds);
        lines = sent;
    }
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    const double floor = lines * latencyMs / 1000.0;
    std::printf("%-34s %3d lines %9.1f ms   floor %6.1f ms   ratio %5.2f   %6.1f ms each\n", name,
                lines, median * 1e3, floor * 1e3, floor > 0 ? median / floor : 0.0,
                median * 1e3 / kInstruments);
}

// `waitMs`: time the job must spend waiting on purpose (a reply that never comes).
void report(const char *name, int latencyMs, int waitMs, Bench &bench,
            const std::function<bool()> &start) {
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
#ifdef KESTA_HIDRAW_BENCH
    if (EmulatedHidraw::available())
        EmulatedHidraw::instance(); // before any thread
#endif
    QCoreApplication app(argc, argv);
    SetMessages(EnglishTexts().messages);
    const int latency = argc > 1 ? std::atoi(argv[1]) : 1;
    std::printf("simulated instrument answering after %d ms, maxCells 5\n", latency);
    {
        Bench full(latency, cells(5));
        report("read of 5 full cells", latency, 0, full,
               [&] { return full.transfers.StartRead(); });
        report("write of 5 cells", latency, 0, full,
               [&] { return full.transfers.StartWrite(cells(5)); });
    }
    {
        Bench two(latency, cells(2));
        report("read of 2 of 5 (the third refused)", latency, 0, two,
               [&] { return two.transfers.StartRead(); });
    }
    {
        // Every run refuses field 4 of cell 5: the fault stands at each run's 32nd command.
        std::map<int, SimReply> refusals;
        for (int run = 0; run < 7; ++run)
            refusals[run * 32 + 31] = SimReply{SimReply::Error, {}};
        Bench refusing(latency, cells(5), refusals);
        report("write with a refused field", latency, 0, refusing,
               [&] { return refusing.transfers.StartWrite(cells(5)); });
    }
    {
        std::map<int, SimReply> silence;
        for (int run = 0; run < 7; ++run)
            silence[run] = SimReply{SimReply::None, {}};
        Bench silent(latency, cells(5), silence);
        report("read, no answer (+ 500 ms timeout)", latency, Hid_thread::kReplyTimeoutMs, silent,
               [&] { return silent.transfers.StartRead(); });
    }
    reportStation("station, 10 instruments in turn", latency, Measurand_list());
    // Each already holds five full cells (other ones): what a write reads first is the longest.
    reportStation("station, 10 holding 5 full cells", latency, distinctCells(5, 5));
#ifdef KESTA_HIDRAW_BENCH
    if (EmulatedHidraw::available()) {
        std::printf("through hidapi, the instrument on an emulated hidraw node\n");
        EmulatedDeviceSetup setup;
        setup.sim.latencyMs = latency;
        Bench usb(EmulatedHidraw::instance().plugIn(setup), cells(5));
        report("read of 5 full cells", latency, 0, usb, [&] { return usb.transfers.StartRead(); });
        report("write of 5 cells", latency, 0, usb,
               [&] { return usb.transfers.StartWrite(cells(5)); });
    }
#endif
    return 0;
}
