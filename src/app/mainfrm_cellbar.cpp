// The cell bar in the window: a button for each cell, a click selecting the cell (after asking
// about edits not yet applied), Add and Delete as steps of the list's history.

#include "main.h"
#include "status_line.h"

CellButton *TMainFrm::CreateCellButton() {
    return bar->createButton();
}

void TMainFrm::UpdateCellBar(const Measurand_list &list) {
    bar->showList(list);
}

void TMainFrm::CellButtonClick(CellButton *sender) {
    // Edits not yet applied are not dropped without asking; while the question is open, and
    // after Cancel, the cell they belong to stays selected.
    const std::vector<CellButton *> &buttons = bar->buttons();
    if (editor->isPending() && static_cast<size_t>(editorCell) < buttons.size()) {
        buttons[static_cast<size_t>(editorCell)]->setChecked(true);
        if (!mayDropEdits())
            return;
        if (sender)
            sender->setChecked(true);
    }
    const Measurand_list &cells = list->cells();
    if (!sender || sender->tag < 0 || static_cast<size_t>(sender->tag) >= cells.count())
        return;
    editorCell = sender->tag;
    list->select(sender->tag);
    bar->showSelection(sender->tag, cells.count() < maxCells);
    const Measurand &cell = cells.item(static_cast<size_t>(sender->tag));
    CellToEdits(cell);
    EnableEditor();
    ShowDisplayView(cell);
    bar->markPending(editorCell, editor->isPending(), cells);
}

void TMainFrm::AddBtnClick() {
    if (list->cells().count() >= maxCells || !mayDropEdits())
        return;
    // The new cell is selected, in view and in the editor, so that what is typed next goes into
    // it; one step of the history with the selection.
    list->change(bar->addText(), [](ListDocument::State &state) {
        state.cells.appendDefault();
        state.selected = static_cast<int>(state.cells.count()) - 1;
    });
    const Measurand_list &cells = list->cells();
    UpdateCellBar(cells);
    // The pending edits were asked about above: the click selects the new cell at once.
    CellButtonClick(bar->buttons()[cells.count() - 1]);
    status->set(StatusLine::Outcome,
                languageTexts.control(QStringLiteral("AddDone")).arg(cells.count()));
}

void TMainFrm::DelBtnClick() {
    if (!mayDropEdits())
        return;
    const int selected = list->selected();
    if (selected < 0)
        return;
    list->change(bar->deleteText(), [selected](ListDocument::State &state) {
        state.cells.removeAt(static_cast<size_t>(selected));
        state.selected = -1;
    });
    UpdateCellBar(list->cells());
    bar->showSelection(-1, true);
    ClearEditor();
    status->set(StatusLine::Outcome,
                languageTexts.control(QStringLiteral("DelDone")).arg(selected + 1));
}
