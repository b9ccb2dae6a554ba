// Apply, storing the editor into the selected cell as one step of the list's history, and the
// question before edits not yet applied are dropped.

#include "app/widgets/cell_editor.h"
#include "app/widgets/status_line.h"
#include "main.h"
#include "model/message_texts.h"

bool TMainFrm::ApplyBtnClick() {
    // The cell the editor shows: the selected one, also while a click on another cell asks.
    const int index = list->selected();
    if (!list->selectedCell())
        return false;
    // A number edit whose text is no number stops Apply: nothing of the cell changes, the edit
    // is marked and the status bar names it.
    if (const QStringList refused = editor->refuseNonNumbers(); !refused.isEmpty()) {
        status->tellAboutFields(Messages().rsNotANumber + refused.join(QStringLiteral(", ")));
        return false;
    }
    const CellEditor::State typed = editor->state();
    list->store(index, editor->EditsToCell(), languageTexts.control(QStringLiteral("ApplyBtn")));
    // What the limits changed is told: a caption cut, a temperature raised, an empty text
    // replaced by its default.
    const QStringList limited = editor->limitedFields(typed, *list->selectedCell());
    status->set(StatusLine::Outcome,
                limited.isEmpty()
                    ? languageTexts.control(QStringLiteral("ApplyDone")).arg(index + 1)
                    : Messages().rsApplyLimited + limited.join(QStringLiteral(", ")));
    return true;
}

bool TMainFrm::mayDropEdits() {
    if (!editor->isPending())
        return true;
    switch (dialogs->askApply(this, Messages().rsApplyEdits)) {
    case WindowDialogs::ApplyAnswer::Apply:
        return ApplyBtnClick(); // a text that is no number stops here, told
    case WindowDialogs::ApplyAnswer::Discard:
        editor->discardEdits();
        return true;
    case WindowDialogs::ApplyAnswer::Cancel:
        break;
    }
    return false;
}
