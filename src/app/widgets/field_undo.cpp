/*
 * Answers the ShortcutOverride event that Qt sends to a focused field before it matches shortcuts,
 * and withholds it from the field when the field's own undo or redo stack has nothing for that
 * key.
 */
#include "field_undo.h"

#include <QKeyEvent>
#include <QLineEdit>

void FieldUndo::passOn(QLineEdit *field) {
    field->installEventFilter(new FieldUndo(field));
}

bool FieldUndo::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto *field = static_cast<QLineEdit *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool undo = key->matches(QKeySequence::Undo) && !field->isUndoAvailable();
    const bool redo = (key->matches(QKeySequence::Redo) ||
                       key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z) ||
                       key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y)) &&
                      !field->isRedoAvailable();
    if (!undo && !redo)
        return false;
    // Not taken by the field: the window's shortcut for the list takes the key.
    event->ignore();
    // Returning true keeps the event from QLineEdit, which would accept it and so claim the key.
    return true;
}
