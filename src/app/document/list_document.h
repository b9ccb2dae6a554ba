#pragma once

// The working list as a document, without widgets: its cells, the file it belongs to, the cell
// selected, and the history of its changes (undo and redo) with the modified mark. Apply, Add,
// Delete, Open, Save, Read, the history's Load and Fit's Use change it through this one
// interface; the window's parts (the cell bar, the editor, the preview, the plot and fit windows,
// the title) listen to what it says changed and show it, so no handler updates a part by hand.

#include "model/mlist.h"

#include <QObject>
#include <QString>

#include <functional>

class QUndoStack;

// Threads: the window's thread.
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

    const Measurand_list &cells() const { return current.cells; }
    const QString &file() const { return current.file; }
    int selected() const { return current.selected; }
    // The selected cell; nullptr when none is.
    const Measurand *selectedCell() const;

    // One change of the list, named `what`, undone and redone as one step: `edit` changes the
    // state (the cells, the selection). Nothing is recorded when the cells and the file stay as
    // they were.
    void change(const QString &what, const std::function<void(State &)> &edit);
    // `cell` is stored as cell `index` (Apply), as one step named `what` when it differs. The
    // cell is told as changed either way, so that what shows it shows it as stored.
    void store(int index, const Measurand &cell, const QString &what);
    // A list a file or the instrument holds becomes the document, its first cell selected (none
    // when it is empty), as a step named `what`; it is not modified afterwards.
    void take(Measurand_list cells, const QString &file, const QString &what);
    // The cell selected (-1: none): no step of the history.
    void select(int index);
    // The list was saved as `file`: it belongs to it, and is not modified.
    void saved(const QString &file);
    // The list as it stands is the one the instrument holds now (a write): not modified.
    void markUnmodified();
    // Puts `state` in place without a step of the history, as undo and redo do.
    void restore(const State &state);
    // Undo and redo of the history's steps.
    void undo();
    void redo();

    // True while the list differs from the last one opened, saved, read or written.
    bool isModified() const;
    // A mark of the history's place: the same while no change has been made, undone or redone.
    int revision() const;
    // The history, for the Undo and Redo actions' texts and state.
    QUndoStack &history() const { return *steps; }

signals:
    // Each change is told once, by the narrowest of the first three that covers it, then by
    // selectedCellChanged when the cell in view changed with it.
    //
    // The cells changed as a whole: their number, several at once, or another list (Add,
    // Delete, Open, Read, Load, Undo and Redo of those). The selection may have changed too.
    void listChanged();
    // Only cell `index` changed (Apply, Fit's Use, or Undo and Redo of them).
    void cellChanged(int index);
    // Only the selection changed (-1: none selected).
    void selectionChanged(int index);
    // The selected cell is another one, or holds other fields (nullptr: none selected).
    void selectedCellChanged(const Measurand *cell);
    // The file the list belongs to, or the modified mark, changed.
    void fileStateChanged();

private:
    // Undo and redo put the states it keeps in place; the document tells what changed.
    friend class ListChange;

    // Tells what differs between `before` and the state now; then the file state when it differs
    // from what was told last.
    void tell(const State &before);

    State current;
    QUndoStack *steps;
    // The file state told last.
    QString toldFile;
    bool toldModified = false;
};
