#pragma once

#include "device/sim/sim_controller.h"
#include "jobs/transfers.h"
#include "model/instrument.h"
#include "support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The program's transfers against a simulated instrument, wired by the same Transfers the window
// and the CLI use; the harness plays the window: it runs the event loop the worker's calls and the
// completions need, and keeps every result.
class TransferHarness {
public:
    TransferHarness(const SimSettings &settings, uint32_t maxCells,
                    const Measurand_list &held = Measurand_list())
        : transfers(std::make_unique<SimController>(settings), Instrument::vendorName(),
                    Instrument::productName(), CodePage::defaultPage(), maxCells),
          controller(static_cast<SimController &>(transfers.controller())), link(transfers.link()),
          worker(&transfers.worker()) {
        controller.instrument().Load(held);
        QObject::connect(&transfers, &Transfers::finished,
                         [this](const TransferResult &result) { results.push_back(result); });
    }

    bool attach() {
        return spin([this] { return link.device() != nullptr; }, 2000);
    }

    // Hands over a job with `start` and waits for its result.
    TransferResult run(const std::function<bool()> &start) {
        const size_t before = results.size();
        if (!start()) {
            ADD_FAILURE() << "the job was refused";
            return TransferResult();
        }
        if (!spin([&] { return results.size() > before; })) {
            ADD_FAILURE() << "the job did not end";
            return TransferResult();
        }
        return results.back();
    }

    TransferResult read() {
        return run([this] { return transfers.StartRead(); });
    }

    TransferResult write(const Measurand_list &cells) {
        return run([&] { return transfers.StartWrite(cells); });
    }

    // The cells of the last read.
    Measurand_list cellsRead() const {
        return results.empty() ? Measurand_list() : results.back().cells;
    }

    QList<QByteArray> lines() const { return controller.device()->received; }

    Transfers transfers;
    SimController &controller;
    InstrumentLink &link;
    Hid_thread *worker;
    std::vector<TransferResult> results;
};
