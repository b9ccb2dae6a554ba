#pragma once

// The CLI's part of a transfer: read, write and verify run on the window's worker, link and
// framing with the CLI's main thread in the window's place; devices lists what is attached.

#include "backends/controller_factory.h"
#include "base/codepage.h"
#include "base/result.h"
#include "files/settings.h"
#include "files/write_result.h"
#include "jobs/logged_write.h"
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
    // A write's line goes to this log (empty: none), recording what `write` says: the file the
    // cells came from, their side's name in the differences, the reason, the entry restored.
    QString logPath;
    WriteRequest write;
    // Something to tell on the way, of a kind ("note", "warning"): a text the code page changes
    // on the way, a log that could not take the write's line, a signal that came during the
    // write.
    std::function<void(const char *kind, const QString &text)> told;
};

// A transfer that is done.
struct TransferDone {
    Measurand_list cells; // the cells read
    // A read whose list ended in silence: the instrument may hold further cells (the note says
    // where and why).
    bool complete = true;
    QString note; // something to tell all the same
    // A write: how it ended, as its line in the log keeps it, and the differences its read-back
    // found.
    WriteResult written;
    std::vector<CellDifference> differences;
};

// Runs the read or write. A write that is not done is an error saying why and what the instrument
// was left holding. A write is guarded against the signals that would end the program
// (WriteSignalGuard): one that comes before the write begins ends it with nothing sent; the
// second during it cuts it short, thrown as EndedBySignal once the write is logged; a signal
// that came after the write's last command leaves the write's own outcome standing.
Result<TransferDone> RunTransfer(const TransferRequest &request);

// "VENDOR PRODUCT" of the settings, as messages name the instrument.
QString InstrumentName(const Settings &settings);
// How a write ended in the CLI's words, when it did not end done and whole: "writing is not done:
// WHY; nothing was stored", "writing is not done: WHY; the instrument may have stored the cells
// all the same; read them back to see", "writing is done, but reading the cells back is not
// done: WHY"; empty otherwise.
QString WriteMessage(const WriteResult &result, const QString &instrument);

// The attached HID devices, one per line, the instrument marked; access problems after them.
QString ListDevices(const Settings &settings, bool simulated);
