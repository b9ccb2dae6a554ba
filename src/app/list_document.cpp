#include "list_document.h"

#include <QUndoStack>

#include <utility>

// One change of the list: undo puts back the state before it, redo the state after it. The
// change itself has been made when the command is pushed, so its first redo does nothing.
class ListChange : public QUndoCommand {
public:
    ListChange(ListDocument *document, ListDocument::State before, ListDocument::State after,
               const QString &what)
        : QUndoCommand(what), document(document), before(std::move(before)),
          after(std::move(after)) {}

    void undo() override { document->restore(before); }
    void redo() override {
        if (std::exchange(made, false))
            return;
        document->restore(after);
    }

private:
    ListDocument *document;
    ListDocument::State before;
    ListDocument::State after;
    bool made = true;
};

ListDocument::ListDocument(QObject *parent) : QObject(parent), undo(new QUndoStack(this)) {
    current.cells = Measurand_list(10);
    connect(undo, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit modifiedChanged(!clean); });
}

const Measurand *ListDocument::selectedCell() const {
    if (current.selected < 0 || static_cast<size_t>(current.selected) >= current.cells.count())
        return nullptr;
    return &current.cells.item(static_cast<size_t>(current.selected));
}

void ListDocument::change(const QString &what, const std::function<void(State &)> &edit) {
    State before = current;
    edit(current);
    if (current.cells == before.cells && current.file == before.file)
        return; // nothing changed: no step to undo, nothing modified
    undo->push(new ListChange(this, std::move(before), current, what));
}

void ListDocument::take(Measurand_list cells, const QString &file, const QString &what) {
    State before = current;
    // The first cell is selected, so that the editor shows what was read.
    const int first = cells.count() > 0 ? 0 : -1;
    current = {std::move(cells), first, file};
    emit restored();
    if (!(current.cells == before.cells && current.file == before.file))
        undo->push(new ListChange(this, std::move(before), current, what));
    undo->setClean();
}

void ListDocument::select(int index) {
    current.selected = index;
}

void ListDocument::saved(const QString &file) {
    current.file = file;
    undo->setClean();
}

void ListDocument::markUnmodified() {
    undo->setClean();
}

bool ListDocument::isModified() const {
    return !undo->isClean();
}

int ListDocument::revision() const {
    return undo->index();
}

void ListDocument::restore(const State &state) {
    current = state;
    emit restored();
}
