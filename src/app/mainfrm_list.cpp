// The working list in the window: the document's state shown whole after undo, redo, a list
// taken, the history's Load or Fit's Use.

#include "main.h"

void TMainFrm::showList() {
    const Measurand_list &cells = list->cells();
    UpdateCellBar(cells);
    const int selected = list->selected();
    const Measurand *cell = list->selectedCell();
    if (cell && static_cast<size_t>(selected) < bar->buttons().size()) {
        editorCell = selected;
        bar->showSelection(selected, cells.count() < maxCells);
        CellToEdits(*cell);
        EnableEditor();
        ShowDisplayView(*cell);
    } else {
        list->select(-1);
        bar->showSelection(-1, cells.count() < maxCells);
        ClearEditor();
    }
    files->showTitle();
    beside->follow();
}
