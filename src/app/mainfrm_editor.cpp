// The cell editor in the window: the selected cell shown in it, Apply storing it back into the
// list as one step of the history, and the question before edits not yet applied are dropped.

#include "main.h"
#include "model/message_texts.h"
#include "status_line.h"

void TMainFrm::CellToEdits(const Measurand &cell) {
    editor->showCell(cell);
}

void TMainFrm::EditsToCell(Measurand &cell) {
    editor->store(cell);
}

void TMainFrm::EnableEditor() {
    editor->enable();
}

void TMainFrm::ClearEditor() {
    editorCell = -1;
    editor->clear();
    preview->clear();
    beside->follow();
}

bool TMainFrm::ApplyBtnClick() {
    // The cell the editor shows: the selected one, also while a click on another cell asks.
    if (editorCell < 0 || static_cast<size_t>(editorCell) >= list->cells().count())
        return false;
    const auto index = static_cast<size_t>(editorCell);
    // A number edit whose text is no number stops Apply: nothing of the cell changes, the edit
    // is marked and the status bar names it.
    if (const QStringList refused = editor->refuseNonNumbers(); !refused.isEmpty()) {
        status->tellAboutFields(Messages().rsNotANumber + refused.join(QStringLiteral(", ")));
        return false;
    }
    const CellEditor::State typed = editor->state();
    list->change(languageTexts.control(QStringLiteral("ApplyBtn")),
                 [&](ListDocument::State &state) { EditsToCell(state.cells.item(index)); });
    const Measurand &cell = list->cells().item(index);
    CellToEdits(cell);
    // What the limits changed is told: a caption cut, a temperature raised, an empty text
    // replaced by its default.
    const QStringList limited = editor->limitedFields(typed, cell);
    status->set(StatusLine::Outcome,
                limited.isEmpty()
                    ? languageTexts.control(QStringLiteral("ApplyDone")).arg(editorCell + 1)
                    : Messages().rsApplyLimited + limited.join(QStringLiteral(", ")));
    ShowDisplayView(cell);
    files->showTitle();
    bar->markPending(editorCell, editor->isPending(), list->cells());
    return true;
}

void TMainFrm::Pow3BtnClick() {
    editor->appendToUnit(QStringLiteral("^3"));
}

void TMainFrm::DegreeBtnClick() {
    editor->appendToUnit(QStringLiteral("\u00B0"));
}

bool TMainFrm::mayDropEdits() {
    if (!editor->isPending())
        return true;
    switch (dialogs->askApply(this, Messages().rsApplyEdits)) {
    case WindowDialogs::ApplyAnswer::Apply:
        return ApplyBtnClick(); // a text that is no number stops here, told
    case WindowDialogs::ApplyAnswer::Discard:
        CellToEdits(list->cells().item(static_cast<size_t>(editorCell)));
        bar->markPending(editorCell, false, list->cells());
        return true;
    case WindowDialogs::ApplyAnswer::Cancel:
        break;
    }
    return false;
}
