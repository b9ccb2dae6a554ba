#pragma once

#include <QToolButton>

// A button of the cell bar: a numbered square that stands for one cell of the working list (its
// tag is the cell's index) or for none (tag -1).
//
// Seen through the accessibility bus, its press and toggle actions are a click: they select the
// cell, ask about pending edits and leave the button checked only when the cell is selected, just
// as a mouse click or Space does.
class CellButton : public QToolButton {
    Q_OBJECT

public:
    explicit CellButton(QWidget *parent = nullptr);

    int tag = -1;
};
