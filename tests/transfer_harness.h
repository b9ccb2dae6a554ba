#pragma once

#include "device/instrument_link.h"
#include "device/sim_instrument.h"
#include "protocol/hid_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <memory>
#include <vector>

// The worker, the link and a simulated instrument, wired as the window wires them; the harness
// plays the window: it receives the completion messages and runs the worker's calls.
class TransferHarness : public QObject {
public:
    struct Completion {
        int message;
        int wParam;
        bool interrupted;
    };

    TransferHarness(const SimSettings &settings, uint32_t maxCells,
                    const Measurand_list &held = Measurand_list())
        : controller(settings), link(&controller, QStringLiteral("KALDOR"),
                                     QStringLiteral("KESTA-9"), CodePage::defaultPage()) {
        controller.instrument().Load(held);
        worker = std::make_unique<Hid_thread>(true, maxCells, this, &link);
        link.setWorker(worker.get());
        connect(&controller, &HidController::DeviceArrival, &link,
                &InstrumentLink::HidControllerArrival);
        connect(&controller, &HidController::DeviceRemoval, &link,
                &InstrumentLink::HidControllerRemoval);
    }

    ~TransferHarness() override {
        worker->Stop();
        worker->wait();
    }

    // Runs the event loop until `done` holds or `ms` pass; true when it holds.
    template <typename Done> bool spin(Done done, int ms = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return done();
    }

    bool attach() {
        return spin([this] { return link.device() != nullptr; }, 2000);
    }

    Completion run(const std::function<void()> &start) {
        const size_t before = completions.size();
        start();
        if (!spin([&] { return completions.size() > before; }))
            return {0, -1, false};
        return completions.back();
    }

    Completion read() {
        return run([this] { worker->StartRead(); });
    }

    Completion write(const Measurand_list &cells) {
        return run([&] { worker->StartWrite(cells); });
    }

    Measurand_list cellsRead() {
        Measurand_list cells;
        worker->TakeCells(cells);
        return cells;
    }

    QList<QByteArray> lines() const { return controller.device()->received; }

    bool event(QEvent *event) override {
        if (event->type() == UM_USERDATA_READ || event->type() == UM_USERDATA_WRITE) {
            const auto *done = static_cast<UserDataEvent *>(event);
            completions.push_back({event->type(), done->wParam, done->interrupted});
            return true;
        }
        return QObject::event(event);
    }

    mutable SimController controller;
    InstrumentLink link;
    std::unique_ptr<Hid_thread> worker;
    std::vector<Completion> completions;
};
