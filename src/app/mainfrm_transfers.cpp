// The instrument in the window: its arrival and removal, Read and Write with their progress.

#include "main.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

void TMainFrm::HidControllerArrival(HidDevice *HidDev) {
    statusPanels[0]->setToolTip(QString());
    setStatus(0, HidDev->ProductName() + Messages().rsSerialNum + HidDev->SerialNumber());
    setTransfersEnabled(true);
}

void TMainFrm::HidControllerRemoval(HidDevice * /*HidDev*/) {
    setTransfersEnabled(false);
    setStatus(0, Messages().rsNoDevice);
}

void TMainFrm::HidControllerAccessProblem(const QString &message) {
    // The instrument in use is what panel 0 shows; a problem with another device can wait.
    if (transfers->device())
        return;
    setStatus(0, Messages().rsNoAccess);
    statusPanels[0]->setToolTip(message);
}

void TMainFrm::ReadBtnClick() {
    // One transfer at a time: a click while one runs is ignored. A read replaces the list, so a
    // changed list is not dropped without asking.
    if (transferRunning || !maySetListAside() || !transfers->StartRead())
        return;
    transferBegins();
}

void TMainFrm::WriteBtnClick() {
    if (transferRunning)
        return;
    if (!dialogs->confirm(this, Messages().rsWriteConfirm))
        return;
    // The worker copies the list as it stands now; later edits do not reach the instrument. The
    // instrument may have gone while the question was open: then nothing is written.
    if (!transfers->StartWrite(cells)) {
        setStatus(1, Messages().rsUserDataWriteNo);
        return;
    }
    writeStartedAt = history->index();
    transferBegins();
}

void TMainFrm::transferBegins() {
    transferRunning = true;
    ProgressBar->setValue(0);
    progressAction->setVisible(true);
    Timer->start();
}

void TMainFrm::transferEnds() {
    transferRunning = false;
    Timer->stop();
    progressAction->setVisible(false);
}

void TMainFrm::TimerTimer() {
    // The bar shows elapsed time: full after one second, then full until the job ends.
    ProgressBar->setValue(std::min(ProgressBar->value() + 1, ProgressBar->maximum()));
}

void TMainFrm::UserDataReadDone(const TransferResult &result) {
    transferEnds();
    if (!result.done) {
        // Cut short: the working list, the bar and the editor stay as they were.
        setStatus(1, Messages().rsUserDataReadNo);
        return;
    }
    const ListState before = captureState();
    Measurand_list read = result.cells;
    cells.swap(read);
    UpdateCellBar(cells);
    AddBtn->setEnabled(cells.count() < maxCells);
    DelBtn->setEnabled(false);
    ClearEditor();
    setStatus(1, Messages().rsUserDataRead + QString::number(cells.count()));
    // The list is the instrument's now, no file's.
    currentFile.clear();
    recordChange(before, ReadBtn->text());
    markUnmodified();
    updatePlot();
}

void TMainFrm::UserDataWriteDone(const TransferResult &result) {
    transferEnds();
    setStatus(1, result.done ? Messages().rsUserDataWriteYes : Messages().rsUserDataWriteNo);
    // The instrument holds the list as it stood when the write was handed over; unless it was
    // changed since, that is the list as it stands.
    if (result.done && history->index() == writeStartedAt)
        markUnmodified();
}
