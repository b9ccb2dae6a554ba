#pragma once

// The cell bar: Add and Delete, then one numbered button for each cell the instrument can hold,
// in a row that scrolls sideways. It shows a list and says which button was clicked; what a
// click does is the window's.

#include "cell_button.h"
#include "files/language_texts.h"
#include "model/mlist.h"

#include <QFrame>

#include <vector>

class QButtonGroup;
class QScrollArea;
class QToolButton;

// Threads: the window's thread.
class CellBar : public QFrame {
    Q_OBJECT

public:
    explicit CellBar(QWidget *parent);
    void applyLanguage(const LanguageTexts &texts);

    // A further button at the end of the row, standing for no cell until the bar shows a list.
    CellButton *createButton();
    const std::vector<CellButton *> &buttons() const { return cellButtons; }
    // A button for each cell of `list`, numbered, none of them checked; the others stand for no
    // cell.
    void showList(const Measurand_list &list);
    // The button of cell `index` checked and scrolled into view (-1: none checked); Add usable
    // while the list has room, Delete while a cell is selected.
    void showSelection(int index, bool room);
    // The button of cell `index` carries a "*" while the editor holds edits of it not yet
    // applied; every button's caption and tooltip follow `list`.
    void markPending(int index, bool pending, const Measurand_list &list);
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
    void cellClicked(CellButton *button);

private:
    QPixmap picture(const Measurand &cell) const;

    std::vector<CellButton *> cellButtons;
    double curveFrom = 0.6;
    double curveTo = 2.0;
    QToolButton *AddBtn = nullptr;
    QToolButton *DelBtn = nullptr;
    QScrollArea *FlowPnl = nullptr;
    QWidget *flowRow = nullptr;
    QButtonGroup *cellGroup = nullptr;
};
