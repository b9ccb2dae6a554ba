#pragma once

// Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) in a text field: the field's own undo and redo while it has
// something of its own to take back, the list's Undo and Redo otherwise. A field that has just
// been applied (its text rewritten from the cell) has nothing of its own, so the keys reach the
// list without leaving the field.

#include <QObject>

class QLineEdit;

// Threads: the window's thread.
class FieldUndo : public QObject {
    Q_OBJECT

public:
    // Passes the keys on for `field` when it has nothing to undo or redo; owned by the field.
    static void passOn(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
