#pragma once

// The cell bar: Add and Delete, then one numbered button for each cell the instrument can hold,
// in a row that scrolls sideways. It shows the working list and its selection as the document
// tells them, and says which button was clicked; what a click does is the window's.

#include "app/document/list_document.h"
#include "cell_button.h"
#include "files/language_texts.h"

#include <QFrame>

#include <vector>

class QButtonGroup;
class QScrollArea;
class QToolButton;

// Threads: the window's thread.
class CellBar : public QFrame {
    Q_OBJECT

public:
    // Shows `document` and follows what it says changed.
    CellBar(QWidget *parent, const ListDocument &document);
    void applyLanguage(const LanguageTexts &texts);

    // A further button at the end of the row: the bar has room for one cell more.
    CellButton *CreateCellButton();
    const std::vector<CellButton *> &buttons() const { return cellButtons; }
    // The selected cell's button carries a "*" while the editor holds edits of it not yet
    // applied.
    void markPending(bool pending);
    // The step names of the list's history: Add's and Delete's texts.
    QString addText() const;
    QString deleteText() const;
    // The densities a button's picture draws its cell's curve over: the plot's range.
    void setCurveRange(double from, double to);
    // Add, Delete and the cell buttons, in the order the Tab key goes through them.
    std::vector<QWidget *> tabOrder() const;

signals:
    void addClicked();
    void deleteClicked();
    // The button of cell `index` was clicked. The selection stays as the document has it until
    // the document selects that cell.
    void cellClicked(int index);

private:
    // A button for each cell, numbered, the selected one checked; the others stand for no cell.
    void UpdateCellBar();
    // The button of cell `index` shows it as it is now.
    void showCell(size_t index);
    // The selected cell's button checked and scrolled into view (none when no cell is); Add
    // usable while the list has room, Delete while a cell is selected.
    void showSelection();
    // The number a button shows: with a "*" on the selected cell's while edits are pending.
    QString numberOf(size_t index) const;
    QPixmap picture(const Measurand &cell) const;

    const ListDocument &document;
    bool pending = false;
    std::vector<CellButton *> cellButtons;
    double curveFrom = 0.6;
    double curveTo = 2.0;
    QToolButton *AddBtn = nullptr;
    QToolButton *DelBtn = nullptr;
    QScrollArea *FlowPnl = nullptr;
    QWidget *flowRow = nullptr;
    QButtonGroup *cellGroup = nullptr;
};
