#include "list_document.h"

#include <QUndoStack>

#include <optional>
#include <utility>

// One change of the list: undo puts back the state before it, redo the state after it. The
// change itself has been made when the command is pushed, so its first redo does nothing. The
// document tells what changed once the history has moved.
class ListChange : public QUndoCommand {
public:
    ListChange(ListDocument *document, ListDocument::State before, ListDocument::State after,
               const QString &what)
        : QUndoCommand(what), document(document), before(std::move(before)),
          after(std::move(after)) {}

    void undo() override { document->current = before; }
    void redo() override {
        if (std::exchange(made, false))
            return;
        document->current = after;
    }

private:
    ListDocument *document;
    ListDocument::State before;
    ListDocument::State after;
    bool made = true;
};

ListDocument::ListDocument(QObject *parent) : QObject(parent), steps(new QUndoStack(this)) {
    current.cells = Measurand_list(10);
}

const Measurand *ListDocument::selectedCell() const {
    if (current.selected < 0 || static_cast<size_t>(current.selected) >= current.cells.count())
        return nullptr;
    return &current.cells.item(static_cast<size_t>(current.selected));
}

void ListDocument::change(const QString &what, const std::function<void(State &)> &edit) {
    const State before = current;
    edit(current);
    // Nothing changed but perhaps the selection: no step to undo, nothing modified.
    if (!(current.cells == before.cells && current.file == before.file))
        steps->push(new ListChange(this, before, current, what));
    tell(before);
}

void ListDocument::store(int index, const Measurand &cell, const QString &what) {
    if (index < 0 || static_cast<size_t>(index) >= current.cells.count())
        return;
    if (current.cells.item(static_cast<size_t>(index)) == cell) {
        // The cell holds it already: shown again as stored, no step.
        emit cellChanged(index);
        if (index == current.selected)
            emit selectedCellChanged(selectedCell());
        return;
    }
    change(what, [&](State &state) { state.cells.item(static_cast<size_t>(index)) = cell; });
}

void ListDocument::take(Measurand_list cells, const QString &file, const QString &what) {
    const State before = current;
    // The first cell is selected, so that the editor shows what was read.
    const int first = cells.count() > 0 ? 0 : -1;
    current = {std::move(cells), first, file};
    if (!(current.cells == before.cells && current.file == before.file))
        steps->push(new ListChange(this, before, current, what));
    steps->setClean();
    tell(before);
}

void ListDocument::select(int index) {
    const State before = current;
    current.selected = index;
    tell(before);
}

void ListDocument::saved(const QString &file) {
    const State before = current;
    current.file = file;
    steps->setClean();
    tell(before);
}

void ListDocument::markUnmodified() {
    steps->setClean();
    tell(current);
}

void ListDocument::restore(const State &state) {
    const State before = current;
    current = state;
    tell(before);
}

void ListDocument::undo() {
    const State before = current;
    steps->undo();
    tell(before);
}

void ListDocument::redo() {
    const State before = current;
    steps->redo();
    tell(before);
}

bool ListDocument::isModified() const {
    return !steps->isClean();
}

int ListDocument::revision() const {
    return steps->index();
}

void ListDocument::tell(const State &before) {
    bool inView = false;
    if (!(current.cells == before.cells)) {
        // The one cell that changed, when only one did and the selection stayed.
        std::optional<size_t> only;
        bool several =
            current.cells.count() != before.cells.count() || current.selected != before.selected;
        for (size_t i = 0; !several && i < current.cells.count(); ++i) {
            if (current.cells.item(i) == before.cells.item(i))
                continue;
            several = only.has_value();
            only = i;
        }
        if (several || !only) {
            emit listChanged();
            inView = true;
        } else {
            const int index = static_cast<int>(*only);
            emit cellChanged(index);
            inView = index == current.selected;
        }
    } else if (current.selected != before.selected) {
        emit selectionChanged(current.selected);
        inView = true;
    }
    if (inView)
        emit selectedCellChanged(selectedCell());
    if (current.file != toldFile || isModified() != toldModified) {
        toldFile = current.file;
        toldModified = isModified();
        emit fileStateChanged();
    }
}
