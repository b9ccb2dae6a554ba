// Read and Write of the instrument from the window, and a read's list taken as the working list.

#include "app/dialogs/write_words.h"
#include "app/widgets/status_line.h"
#include "main.h"
#include "model/message_texts.h"
#include "window_files.h"
#include "window_instrument.h"
#include "window_menus.h"

#include <QToolButton>

void TMainFrm::ReadBtnClick() {
    // One transfer at a time: a click while one runs is ignored. A read replaces the list, so a
    // changed list is not dropped without asking.
    if (windowInstrument->isTransferRunning() || !mayDropEdits() || !windowFiles->maySetListAside())
        return;
    windowInstrument->read();
}

void TMainFrm::WriteBtnClick() {
    // Edits not yet applied would not be written: the operator says whether they go in first.
    if (windowInstrument->isTransferRunning() || !mayDropEdits())
        return;
    windowInstrument->write();
}

void TMainFrm::UserDataReadDone(const TransferResult &result) {
    if (!result.done) {
        // Cut short: the working list, the bar and the editor stay as they were.
        status->set(StatusLine::Outcome,
                    AboutInstrument(Messages().rsUserDataReadNo, result.serial));
        return;
    }
    // The list is the instrument's now, no file's.
    windowFiles->takeRead(result.cells, result.serial, menus->ReadBtn->text());
    status->set(StatusLine::Outcome,
                AboutInstrument(Messages().rsUserDataRead + QString::number(list->cells().count()),
                                result.serial));
}
