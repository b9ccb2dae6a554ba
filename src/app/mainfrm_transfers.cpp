// The instrument in the window: its arrival and removal, Read and Write with their progress and
// outcomes.

#include "main.h"
#include "model/message_texts.h"
#include "status_line.h"
#include "write_words.h"

#include <QProgressBar>

void TMainFrm::HidControllerArrival(HidDevice *HidDev) {
    device->showArrival(HidDev);
}

void TMainFrm::HidControllerRemoval(HidDevice * /*HidDev*/) {
    device->showRemoval();
}

void TMainFrm::ReadBtnClick() {
    // One transfer at a time: a click while one runs is ignored. A read replaces the list, so a
    // changed list is not dropped without asking.
    if (device->isTransferRunning() || !mayDropEdits() || !files->maySetListAside())
        return;
    device->read();
}

void TMainFrm::WriteBtnClick() {
    // Edits not yet applied would not be written: the operator says whether they go in first.
    if (device->isTransferRunning() || !mayDropEdits())
        return;
    device->write();
}

void TMainFrm::TimerTimer() {
    // The bar shows elapsed time: full after one second, then full until the job ends.
    QProgressBar *progress = menus->ProgressBar;
    progress->setValue(std::min(progress->value() + 1, progress->maximum()));
}

void TMainFrm::UserDataReadDone(const TransferResult &result) {
    if (!result.done) {
        // Cut short: the working list, the bar and the editor stay as they were.
        status->set(StatusLine::Outcome,
                    AboutInstrument(Messages().rsUserDataReadNo, result.serial));
        return;
    }
    // The list is the instrument's now, no file's.
    files->takeList(result.cells, QString(), menus->ReadBtn->text());
    status->set(StatusLine::Outcome,
                AboutInstrument(Messages().rsUserDataRead + QString::number(list->cells().count()),
                                result.serial));
}

void TMainFrm::UserDataWriteDone(const LoggedWriteEnd &end) {
    device->showWriteOutcome(end);
}
