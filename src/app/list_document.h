#pragma once

// The working list as a document, without widgets: its cells, the file it belongs to, the cell
// selected, and the history of its changes (undo and redo) with the modified mark. The window
// shows it, and Apply, Add, Delete, Open, Save, Read, the history's Load and Fit's Use change it,
// all through this one interface.

#include "model/mlist.h"

#include <QObject>
#include <QString>

#include <functional>

class QUndoStack;

class ListDocument : public QObject {
    Q_OBJECT

public:
    // The list with its selected cell (-1: none) and its file (empty: none).
    struct State {
        Measurand_list cells;
        int selected = -1;
        QString file;
    };

    explicit ListDocument(QObject *parent = nullptr);

    const State &state() const { return current; }
    const Measurand_list &cells() const { return current.cells; }
    const QString &file() const { return current.file; }
    int selected() const { return current.selected; }
    // The selected cell; nullptr when none is.
    const Measurand *selectedCell() const;

    // One change of the list, named `what`, undone and redone as one step: `edit` changes the
    // state (the cells, the selection). Nothing is recorded when the cells and the file stay as
    // they were. The one who changes it shows the change; `restored` is not emitted.
    void change(const QString &what, const std::function<void(State &)> &edit);
    // A list a file or the instrument holds becomes the document, its first cell selected (none
    // when it is empty), as a step named `what`; it is not modified afterwards. `restored` tells
    // the window to show it.
    void take(Measurand_list cells, const QString &file, const QString &what);
    // The cell selected (-1: none): no step of the history.
    void select(int index);
    // The list was saved as `file`: it belongs to it, and is not modified.
    void saved(const QString &file);
    // The list as it stands is the one the instrument holds now (a write): not modified.
    void markUnmodified();
    // Puts `state` in place without a step of the history, as undo and redo do.
    void restore(const State &state);

    // True while the list differs from the last one opened, saved, read or written.
    bool isModified() const;
    // A mark of the history's place: the same while no change has been made, undone or redone.
    int revision() const;
    // The history, for the Undo and Redo actions.
    QUndoStack &history() const { return *undo; }

signals:
    // Undo, redo or take put another state in place: the window shows it as a whole.
    void restored();
    // The modified mark changed.
    void modifiedChanged(bool modified);

private:
    State current;
    QUndoStack *undo;
};
