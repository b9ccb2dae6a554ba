#pragma once

#include <QToolButton>

// A button of the cell bar: a numbered square that stands for one cell of the working list (its
// tag is the cell's index) or for none (tag -1). Under its number it shows the cell's menu
// caption, shortened to the button's width; its tooltip gives the caption and the unit.
//
// Seen through the accessibility bus, it is named by its number and menu caption, and described
// by its tooltip; its press and toggle actions are a click: they select the cell, ask about
// pending edits and leave the button checked only when the cell is selected, just as a mouse
// click or Space does.
class CellButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr QSize kSize{68, 68};

    explicit CellButton(QWidget *parent = nullptr);

    // Shows the cell's menu caption under the number, and its caption and unit as the tooltip
    // (all empty: a button that stands for no cell).
    void showCell(const QString &menuCaption, const QString &caption, const QString &unit);
    QString menuCaption() const { return menuCap; }

    int tag = -1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString menuCap;
};
