#pragma once

#include <QToolButton>

// A button of the cell bar: a numbered square that stands for one cell of the working list (its
// tag is the cell's index) or for none (tag -1).
class CellButton : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;

    int tag = -1;
};
