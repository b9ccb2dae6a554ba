// The working list in the window: the document's state shown whole after undo, redo or a list
// taken; the window's title with the list's file and whether it has changed since it was last
// opened, saved, read or written; a changed list is not set aside without asking.

#include "main.h"
#include "plot_view.h"

#include <QFileInfo>
#include <QToolButton>

void TMainFrm::showList() {
    const Measurand_list &cells = list->cells();
    UpdateCellBar(cells);
    AddBtn->setEnabled(cells.count() < maxCells);
    const int selected = list->selected();
    if (const Measurand *cell = list->selectedCell();
        cell && static_cast<size_t>(selected) < cellButtons.size()) {
        cellButtons[static_cast<size_t>(selected)]->setChecked(true);
        DelBtn->setEnabled(true);
        editorCell = selected;
        CellToEdits(*cell);
        EnableEditor();
        ShowDisplayView(*cell);
    } else {
        list->select(-1);
        DelBtn->setEnabled(false);
        ClearEditor();
    }
    updateTitle();
    updatePlot();
}

void TMainFrm::takeList(Measurand_list cells, const QString &file, const QString &what) {
    list->take(std::move(cells), file, what);
    // The notes belong to the list that was read before.
    fieldNotes = FieldNotes();
    showFieldNotesButton();
}

void TMainFrm::updateTitle() {
    // The platform adds the application's name; "[*]" becomes "*" while the list is modified.
    const QString &file = list->file();
    const QString name = file.isEmpty() ? Messages().rsUntitled : QFileInfo(file).fileName();
    setWindowTitle(name + QStringLiteral("[*]"));
    setWindowModified(list->isModified());
}

bool TMainFrm::maySetListAside() {
    if (!list->isModified())
        return true;
    switch (dialogs->askSave(this, Messages().rsSaveChanges)) {
    case WindowDialogs::Answer::Save:
        SaveActClick();
        // Saved when the list is no longer modified; a cancelled dialog or a failed save stops.
        return !list->isModified();
    case WindowDialogs::Answer::Discard:
        return true;
    case WindowDialogs::Answer::Cancel:
        break;
    }
    return false;
}
