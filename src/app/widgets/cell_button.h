#pragma once

#include <QFont>
#include <QStringList>
#include <QToolButton>

// A button of the cell bar: a numbered square that stands for one cell of the working list (its
// tag is the cell's index) or for none (tag -1). Under its picture and number it shows the cell's
// menu caption whole, as long as a cell's may be: in the button's font where it fits, else in the
// largest smaller one in which it fits on one line or on two; its tooltip gives the caption and
// the unit.
//
// Seen through the accessibility bus, it is named by its number and menu caption, and described
// by its tooltip; its press and toggle actions are a click: they select the cell, ask about
// pending edits and leave the button checked only when the cell is selected, just as a mouse
// click or Space does.
class CellButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr QSize kSize{68, 68};

    // The menu caption as the button shows it: in which font, on which lines.
    struct Caption {
        QFont font;
        QStringList lines;
    };

    explicit CellButton(QWidget *parent = nullptr);

    // Shows the cell's menu caption under the number, and its caption and unit as the tooltip
    // (all empty: a button that stands for no cell).
    void showCell(const QString &menuCaption, const QString &caption, const QString &unit);
    QString menuCaption() const { return menuCap; }
    // How the menu caption stands: each line within captionWidth(), all of them within the room
    // under the number.
    Caption caption() const;
    int captionWidth() const { return contentArea().width(); }

    int tag = -1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Inside the frame, where the picture, the number and the caption stand.
    QRect contentArea() const { return rect().adjusted(3, 3, -3, -3); }
    // The picture (with the room the style leaves under it) and the number above the caption.
    int numberHeight() const;

    QString menuCap;
};
