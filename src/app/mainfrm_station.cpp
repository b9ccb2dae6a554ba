// Station mode and the history of writes in the window: the station's dialog and its run, the
// history's dialog with its Load and Compare.

#include "history_dialog.h"
#include "jobs/station.h"
#include "main.h"
#include "station_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QTimer>

bool TMainFrm::isStationRunning() const {
    return station && station->isRunning();
}

void TMainFrm::showStation() {
    if (!stationDialog) {
        stationDialog = new StationDialog(this, languageTexts, *dialogs, *station,
                                          [this] { return startStation(); });
    }
    stationDialog->show();
    stationDialog->raise();
    stationDialog->activateWindow();
}

QString TMainFrm::startStation() {
    // Edits not yet applied would not be written, as with Write; the run writes a copy of the
    // list as it stands once the operator agrees, so later edits reach no instrument.
    if (isTransferRunning() || !mayDropEdits())
        return QString();
    auto text = [this](const char *key) { return languageTexts.control(QString::fromLatin1(key)); };
    const Measurand_list &cells = list->cells();
    if (!dialogs->confirm(stationDialog, writeQuestion(text("StationConfirm").arg(cells.count()))))
        return QString();
    const QString &file = list->file();
    const auto [source, name] = logSourceOf(file);
    station->setLogProblem(writeLogProblem);
    if (!station->Start(cells, writeLogFile, source, name))
        return QString();
    setTransfersEnabled(false);
    const QString shown = file.isEmpty() ? Messages().rsUntitled : QFileInfo(file).fileName();
    return text("StationWrites").arg(shown).arg(cells.count());
}

void TMainFrm::stationEnded() {
    setTransfersEnabled(transfers().device() != nullptr);
    updateInstrumentChooser();
    // Closing waited for the run: it has ended and its rows are told.
    if (std::exchange(closeWhenTransferEnds, false))
        QTimer::singleShot(0, this, &TMainFrm::close);
}

void TMainFrm::showHistory() {
    if (!historyDialog) {
        historyDialog = new HistoryDialog(
            this, languageTexts, writeLogFile,
            [this](const WriteLogEntry &entry) { loadFromHistory(entry); },
            [this](const WriteLogEntry &entry) { compareWithHistory(entry); });
    } else {
        historyDialog->follow();
    }
    historyDialog->setCompareEnabled(ReadAct->isEnabled());
    historyDialog->show();
    historyDialog->raise();
    historyDialog->activateWindow();
}

void TMainFrm::refreshHistory() {
    if (historyDialog && historyDialog->isVisible())
        historyDialog->follow();
}

void TMainFrm::loadFromHistory(const WriteLogEntry &entry) {
    if (!mayDropEdits())
        return;
    if (entry.cells.count() > maxCells) {
        dialogs->error(historyDialog, languageTexts.control(QStringLiteral("HistoryTooMany"))
                                          .arg(entry.cells.count())
                                          .arg(maxCells));
        return;
    }
    // One step of the history, undone as any other; the list belongs to no file, and it is
    // modified until it is saved or written.
    list->change(languageTexts.control(QStringLiteral("HistoryLoad")).remove(u'&'),
                 [&entry](ListDocument::State &state) {
                     state = {entry.cells, -1, QString()};
                 });
    showList();
    setStatus(1, languageTexts.control(QStringLiteral("HistoryLoaded")).arg(entry.serial));
}

void TMainFrm::compareWithHistory(const WriteLogEntry &entry) {
    if (isTransferRunning() || !cellTransfers->StartCompare(entry.cells))
        return;
    transferBegins();
}
