// The cell editor in the window: the selected cell shown in it, Apply storing it back into the
// list as one step of the history, and the question before edits not yet applied are dropped.

#include "main.h"

#include <QLabel>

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
    updatePlot();
    updateFitTarget();
}

void TMainFrm::ApplyBtnClick() {
    applyEdits();
}

void TMainFrm::Pow3BtnClick() {
    editor->appendToUnit(QStringLiteral("^3"));
}

void TMainFrm::DegreeBtnClick() {
    editor->appendToUnit(QStringLiteral("\u00B0"));
}

bool TMainFrm::applyEdits() {
    // The cell the editor shows: the selected one, also while a click on another cell asks.
    if (editorCell < 0 || static_cast<size_t>(editorCell) >= list->cells().count())
        return false;
    const auto index = static_cast<size_t>(editorCell);
    // A number edit whose text is no number stops Apply: nothing of the cell changes, the edit
    // is marked and the status bar names it.
    if (const QStringList refused = editor->refuseNonNumbers(); !refused.isEmpty()) {
        setStatus(1, Messages().rsNotANumber + refused.join(QStringLiteral(", ")));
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
    if (!limited.isEmpty())
        setStatus(1, Messages().rsApplyLimited + limited.join(QStringLiteral(", ")));
    ShowDisplayView(cell);
    updateTitle();
    updatePendingMark();
    return true;
}

bool TMainFrm::editsPending() const {
    const Measurand_list &cells = list->cells();
    if (editorCell < 0 || static_cast<size_t>(editorCell) >= cells.count() || !editor->isOpen())
        return false;
    return !(editor->state() == CellEditor::stateOf(cells.item(static_cast<size_t>(editorCell))));
}

void TMainFrm::updatePendingMark() {
    // The button of the cell whose edits are pending carries a "*", as the title does for a
    // changed list. Its menu caption and tooltip follow what Apply stored.
    const bool pending = editsPending();
    const Measurand_list &cells = list->cells();
    for (CellButton *button : cellButtons) {
        if (button->tag < 0 || static_cast<size_t>(button->tag) >= cells.count())
            continue;
        const QString number = QString::number(button->tag + 1);
        button->setText(pending && button->tag == editorCell ? number + u'*' : number);
        const Measurand &cell = cells.item(static_cast<size_t>(button->tag));
        button->showCell(cell.getMenuCap(), cell.getCaption(), cell.getUnit());
    }
}

bool TMainFrm::mayDropEdits() {
    if (!editsPending())
        return true;
    switch (dialogs->askApply(this, Messages().rsApplyEdits)) {
    case WindowDialogs::ApplyAnswer::Apply:
        return applyEdits(); // a text that is no number stops here, told
    case WindowDialogs::ApplyAnswer::Discard:
        CellToEdits(list->cells().item(static_cast<size_t>(editorCell)));
        updatePendingMark();
        return true;
    case WindowDialogs::ApplyAnswer::Cancel:
        break;
    }
    return false;
}
