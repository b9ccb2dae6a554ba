#pragma once

// The CLI's part of a transfer: read, write and verify run on the window's worker, link and
// framing with the CLI's main thread in the window's place; devices lists what is attached.

#include "base/result.h"
#include "files/codepage.h"
#include "files/settings.h"
#include "jobs/controller_factory.h"
#include "jobs/transfers.h"
#include "model/mlist.h"

#include <QString>

#include <functional>
#include <optional>

// What to read or write, from where, and what to do when it ends.
struct TransferRequest {
    Settings settings;
    CodePage page = CodePage::defaultPage();
    uint32_t maxCells = 5;
    // USB, or the simulated instrument with its settings and memory file.
    ControllerChoice controller;
    // How long to wait for the instrument to show up.
    int arrivalTimeoutMs = 3000;
    // The cells to write; none for a read.
    std::optional<Measurand_list> cellsToWrite;
    // Read the cells back after a write that is done, and compare.
    bool verify = false;
    // Only the instrument with this serial string (empty: any).
    QString serial;
    // A write's line goes to this log (empty: none), naming `source` as the file the cells came
    // from (empty: none) and `writtenName` as their side in the differences.
    QString logPath;
    QString source;
    QString writtenName;
    // Something to tell on the way, of a kind ("note", "warning"): a log that could not take the
    // write's line, a signal that came during the write.
    std::function<void(const char *kind, const QString &text)> told;
};

// A transfer that is done.
struct TransferDone {
    Measurand_list cells; // the cells read
    // A read whose list ended in silence: the instrument may hold further cells (the note says
    // where and why).
    bool complete = true;
    QString note; // something to tell all the same
    // A verified write: how the cells read back compare with those written.
    Verification verification = Verification::NotAsked;
    std::vector<CellDifference> differences;
    // Why the cells could not be read back (NotRead).
    QString notRead;
};

// Runs the read or write. A write is guarded against the signals that would end the program
// (WriteSignalGuard): one that comes before the write begins ends it with nothing sent, the second
// during it cuts it short; both are thrown as EndedBySignal once the write is logged.
Result<TransferDone> RunTransfer(const TransferRequest &request);

// "VENDOR PRODUCT" of the settings, as messages name the instrument.
QString InstrumentName(const Settings &settings);
// Why a write of `cellCount` cells is not done, and whether the instrument may have stored them;
// `cutBy` says what cut it short, when that was not the instrument ("stopped by SIGTERM").
QString WriteFailure(const TransferResult &result, size_t cellCount, uint32_t maxCells,
                     const QString &name, const QString &cutBy = QString());
// Why a done write's read-back is not read.
QString ReadBackFailure(const TransferResult &result, const QString &name);

// The attached HID devices, one per line, the instrument marked; access problems after them.
QString ListDevices(const Settings &settings, bool simulated);
