#pragma once

// How the window's parts make their controls: named as the window names them, labelled for
// assistive technology, laid out in the groups' grids.

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <QWidget>

// A widget of `parent` with the object name `name`.
template <typename Widget> Widget *make(QWidget *parent, const char *name) {
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QLabel *label(QWidget *parent, const char *name, const QString &text = QString()) {
    auto *widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// An edit of `width` with its label above it; the label carries the edit's name + "Label" and
// names it for assistive technology. The number edits keep the widths their number forms need
// (the text edits are sized for their fields' longest texts); the labels and groups grow with the
// texts of the language.
inline QLineEdit *labelledEdit(QWidget *parent, QGridLayout *grid, const char *name, int row,
                               int column, int width, int labelColumns = 1, int editColumns = 1) {
    auto *edit = make<QLineEdit>(parent, name);
    edit->setFixedWidth(width);
    auto *caption = new QLabel(parent);
    caption->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    caption->setBuddy(edit);
    grid->addWidget(caption, row, column, 1, labelColumns);
    grid->addWidget(edit, row + 1, column, 1, editColumns, Qt::AlignLeft);
    return edit;
}

// Marks an edit whose text is refused (no number), by colour and to assistive technology;
// `why` empty unmarks it. The mark sets the text's colour with the background's, so that it reads
// in a dark palette too, and it leaves the edit's font as it was.
inline void MarkRefused(QLineEdit *edit, const QString &why) {
    if (why.isEmpty()) {
        edit->setPalette(QPalette()); // the parent's palette again
    } else {
        QPalette marked = edit->palette();
        marked.setColor(QPalette::Base, QColor(0xff, 0xd6, 0xd6));
        marked.setColor(QPalette::Text, QColor(0x20, 0x00, 0x00));
        edit->setPalette(marked);
    }
    edit->setAccessibleDescription(why);
}

// Whether an edit carries the mark of a refused text.
inline bool IsMarkedRefused(const QLineEdit *edit) {
    return !edit->accessibleDescription().isEmpty();
}

// The grid of a group box, with the spacing the editor's groups share.
inline QGridLayout *gridOf(QGroupBox *group) {
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(11, 6, 11, 11);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    return grid;
}
