// The working list's history: every change (Apply, Add, Delete, Open, Read) can be undone and
// redone; the window's title shows the list's file and whether the list has changed since it
// was last opened, saved, read or written; a changed list is not set aside without asking.

#include "main.h"
#include "plot_view.h"

#include <QFileInfo>
#include <QToolButton>
#include <QUndoStack>

namespace {
// One change of the list: undo puts back the state before it, redo the state after it. The
// change itself has been made when the command is pushed, so its first redo does nothing.
class ListChange : public QUndoCommand {
public:
    ListChange(TMainFrm *window, TMainFrm::ListState before, TMainFrm::ListState after,
               const QString &what)
        : QUndoCommand(what), window(window), before(std::move(before)), after(std::move(after)) {}

    void undo() override { window->restoreState(before); }
    void redo() override {
        if (std::exchange(made, false))
            return;
        window->restoreState(after);
    }

private:
    TMainFrm *window;
    TMainFrm::ListState before;
    TMainFrm::ListState after;
    bool made = true;
};
} // namespace

int TMainFrm::selectedIndex() const {
    for (const CellButton *button : cellButtons) {
        if (button->isChecked() && button->tag >= 0 &&
            static_cast<size_t>(button->tag) < cells.count())
            return button->tag;
    }
    return -1;
}

TMainFrm::ListState TMainFrm::captureState() const {
    return {cells, selectedIndex(), currentFile};
}

void TMainFrm::restoreState(const ListState &state) {
    cells = state.cells;
    currentFile = state.file;
    UpdateCellBar(cells);
    AddBtn->setEnabled(cells.count() < maxCells);
    const auto selected = static_cast<size_t>(state.selected);
    if (state.selected >= 0 && selected < cells.count() && selected < cellButtons.size()) {
        cellButtons[selected]->setChecked(true);
        DelBtn->setEnabled(true);
        editorCell = state.selected;
        CellToEdits(cells.item(selected));
        EnableEditor();
        ShowDisplayView(cells.item(selected));
    } else {
        DelBtn->setEnabled(false);
        ClearEditor();
    }
    updateTitle();
    updatePlot();
}

void TMainFrm::recordChange(const ListState &before, const QString &what) {
    ListState after = captureState();
    if (after.cells == before.cells && after.file == before.file)
        return; // nothing changed: no step to undo, nothing modified
    history->push(new ListChange(this, before, std::move(after), what));
    updateTitle();
}

void TMainFrm::markUnmodified() {
    history->setClean();
}

bool TMainFrm::isListModified() const {
    return !history->isClean();
}

void TMainFrm::updateTitle() {
    // The platform adds the application's name; "[*]" becomes "*" while the list is modified.
    const QString name =
        currentFile.isEmpty() ? Messages().rsUntitled : QFileInfo(currentFile).fileName();
    setWindowTitle(name + QStringLiteral("[*]"));
    setWindowModified(isListModified());
}

bool TMainFrm::maySetListAside() {
    if (!isListModified())
        return true;
    switch (dialogs->askSave(this, Messages().rsSaveChanges)) {
    case WindowDialogs::Answer::Save:
        SaveActClick();
        // Saved when the list is no longer modified; a cancelled dialog or a failed save stops.
        return !isListModified();
    case WindowDialogs::Answer::Discard:
        return true;
    case WindowDialogs::Answer::Cancel:
        break;
    }
    return false;
}
