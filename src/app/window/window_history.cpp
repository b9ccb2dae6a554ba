/*
 * Opens one history dialog over the write log and turns its callbacks into work on the window's
 * list, instrument and records. The dialog is made on the first show() and reused afterwards.
 * Signals from the instrument keep it up to date: an appended log line makes a visible dialog
 * follow, and a change in usability switches its Compare.
 */
#include "window_history.h"

#include "app/dialogs/history_dialog.h"
#include "app/widgets/status_line.h"
#include "window_instrument.h"
#include "window_records.h"

WindowHistory::WindowHistory(const WindowContext &window, WindowInstrument &instrument,
                             WindowRecords &records)
    : QObject(window.widget), window(window), instrument(instrument), records(records) {
    connect(&instrument, &WindowInstrument::logAppended, this, [this] {
        if (historyDialog && historyDialog->isVisible())
            historyDialog->follow();
    });
    connect(&instrument, &WindowInstrument::transfersEnabled, this, [this](bool usable) {
        // Kept even while no dialog exists, so that show() can hand the latest state to a dialog
        // made later.
        compareUsable = usable;
        if (historyDialog)
            historyDialog->setCompareEnabled(usable);
    });
}

void WindowHistory::show() {
    if (!historyDialog) {
        historyDialog = new HistoryDialog(
            window.widget, texts, instrument.setup().writeLog,
            [this](const WriteLogEntry &entry) { load(entry); },
            [this](const WriteLogEntry &entry) { compare(entry); },
            [this](const WriteLogEntry &entry, const QString &hash, const EntryChain &chain) {
                // historyDialog is read when the callback runs, not when it is made, so it is
                // already set by then.
                return records.exportEntry(historyDialog, entry, hash, chain);
            },
            [this](const WriteLogEntry &entry, const QString &hash) {
                this->instrument.restore(entry, hash, historyDialog);
            },
            [this](HistoryDialog::Told told) {
                records.exportTrail(historyDialog, instrument.setup().writeLog, std::move(told));
            });
    } else {
        historyDialog->reload();
    }
    historyDialog->setCompareEnabled(compareUsable);
    historyDialog->show();
    historyDialog->raise();
    historyDialog->activateWindow();
}

void WindowHistory::load(const WriteLogEntry &entry) {
    if (!window.mayDropEdits())
        return;
    const uint32_t maxCells = instrument.setup().maxCells;
    // A list of exactly maxCells still loads: with a limit of 100, 100 cells pass and 101 are
    // refused, leaving the working list untouched.
    if (entry.cells.count() > maxCells) {
        window.dialogs.error(
            historyDialog,
            texts.control(QStringLiteral("HistoryTooMany")).arg(entry.cells.count()).arg(maxCells));
        return;
    }
    // One step of the history, undone as any other; the list belongs to no file, and it is
    // modified until it is saved or written.
    window.list.change(texts.control(QStringLiteral("HistoryLoad")).remove(u'&'),
                       [&entry](ListDocument::State &state) {
                           state = {entry.cells, -1, QString()};
                       });
    window.status.set(StatusLine::Outcome,
                      texts.control(QStringLiteral("HistoryLoaded")).arg(entry.serial));
}

void WindowHistory::compare(const WriteLogEntry &entry) {
    // Tested before the question below, so nobody is asked about a comparison that could not
    // start.
    if (instrument.isTransferRunning())
        return;
    // An entry of another instrument is compared only when the operator says so: its cells are
    // not what the attached one was given.
    const HidDevice *attached = instrument.transfers().device();
    // With no device attached the null test skips the question, and the request goes on to the
    // instrument's compare().
    if (attached && attached->SerialNumber() != entry.serial &&
        !window.dialogs.confirm(historyDialog, texts.control(QStringLiteral("HistoryOtherSerial"))
                                                   .arg(entry.serial, attached->SerialNumber())))
        return;
    instrument.compare(entry.cells);
}

WindowHistory::~WindowHistory() {
    delete historyDialog;
}
