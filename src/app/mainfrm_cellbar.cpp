// The cell bar: one numbered button per possible cell, Add and Delete.

#include "main.h"
#include "pictures.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

CellButton *TMainFrm::CreateCellButton() {
    auto *button = new CellButton(flowRow);
    button->setObjectName(QStringLiteral("CellButton%1").arg(cellButtons.size() + 1));
    button->setCheckable(true);
    button->setEnabled(false);
    button->setFixedSize(CellButton::kSize);
    // The picture leaves room for two lines under it: the number and the menu caption.
    button->setIconSize(QSize(40, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setText(Messages().rsEmpty);
    flowRow->layout()->addWidget(button);
    cellGroup->addButton(button);
    connect(button, &CellButton::clicked, this, [this, button] { CellButtonClick(button); });
    return button;
}

void TMainFrm::UpdateCellBar(const Measurand_list &list) {
    const size_t used = std::min(list.count(), cellButtons.size());
    static const QIcon picture(Pictures::cellPicture());
    // The group allows no button to be up while it is exclusive; let go of it to release all.
    cellGroup->setExclusive(false);
    for (size_t i = 0; i < cellButtons.size(); ++i) {
        CellButton *button = cellButtons[i];
        const bool stands = i < used;
        button->setText(stands ? QString::number(i + 1) : Messages().rsEmpty);
        if (stands) {
            const Measurand &cell = list.item(i);
            button->showCell(cell.getMenuCap(), cell.getCaption(), cell.getUnit());
        } else {
            button->showCell(QString(), QString(), QString());
        }
        button->setIcon(stands ? picture : QIcon());
        button->setEnabled(stands);
        button->setChecked(false);
        button->tag = stands ? static_cast<int>(i) : -1;
    }
    cellGroup->setExclusive(true);
}

void TMainFrm::CellButtonClick(CellButton *sender) {
    // Edits not yet applied are not dropped without asking; while the question is open, and
    // after Cancel, the cell they belong to stays selected.
    if (editsPending() && static_cast<size_t>(editorCell) < cellButtons.size()) {
        cellButtons[static_cast<size_t>(editorCell)]->setChecked(true);
        if (!mayDropEdits())
            return;
        if (sender)
            sender->setChecked(true);
    }
    selectCell(sender);
}

void TMainFrm::selectCell(CellButton *button) {
    DelBtn->setEnabled(true);
    const Measurand_list &cells = list->cells();
    if (!button || button->tag < 0 || static_cast<size_t>(button->tag) >= cells.count())
        return;
    editorCell = button->tag;
    list->select(button->tag);
    const Measurand &cell = cells.item(static_cast<size_t>(button->tag));
    CellToEdits(cell);
    EnableEditor();
    ShowDisplayView(cell);
    updatePendingMark();
}

void TMainFrm::AddBtnClick() {
    if (list->cells().count() >= maxCells || !mayDropEdits())
        return;
    // The new cell is selected, in view and in the editor, so that what is typed next goes into
    // it; one step of the history with the selection.
    list->change(AddBtn->toolTip(), [](ListDocument::State &state) {
        state.cells.appendDefault();
        state.selected = static_cast<int>(state.cells.count()) - 1;
    });
    const Measurand_list &cells = list->cells();
    UpdateCellBar(cells);
    if (cells.count() == maxCells)
        AddBtn->setEnabled(false);
    CellButton *added = cellButtons[cells.count() - 1];
    added->setChecked(true);
    FlowPnl->ensureWidgetVisible(added);
    selectCell(added); // the pending edits were asked about above
    updateTitle();
}

void TMainFrm::DelBtnClick() {
    if (!mayDropEdits())
        return;
    const int selected = list->selected();
    if (selected < 0)
        return;
    list->change(DelBtn->toolTip(), [selected](ListDocument::State &state) {
        state.cells.removeAt(static_cast<size_t>(selected));
        state.selected = -1;
    });
    UpdateCellBar(list->cells());
    AddBtn->setEnabled(true);
    DelBtn->setEnabled(false);
    ClearEditor();
    updateTitle();
}
