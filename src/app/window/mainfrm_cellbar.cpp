// The cell bar's commands: a click selecting the cell (after asking about edits not yet
// applied), Add and Delete as steps of the list's history. The document tells the parts what
// changed.

#include "app/widgets/cell_bar.h"
#include "app/widgets/status_line.h"
#include "main.h"

void TMainFrm::CellButtonClick(int index) {
    // Edits not yet applied are not dropped without asking; while the question is open, and
    // after Cancel, the cell they belong to stays selected.
    if (index < 0 || static_cast<size_t>(index) >= list->cells().count() || !mayDropEdits())
        return;
    list->select(index);
}

void TMainFrm::AddBtnClick() {
    if (list->cells().count() >= bar->buttons().size() || !mayDropEdits())
        return;
    // The new cell is selected, in view and in the editor, so that what is typed next goes into
    // it; one step of the history with the selection.
    list->change(bar->addText(), [](ListDocument::State &state) {
        state.cells.appendDefault();
        state.selected = static_cast<int>(state.cells.count()) - 1;
    });
    status->set(StatusLine::Outcome,
                languageTexts.control(QStringLiteral("AddDone")).arg(list->cells().count()));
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
    status->set(StatusLine::Outcome,
                languageTexts.control(QStringLiteral("DelDone")).arg(selected + 1));
}
