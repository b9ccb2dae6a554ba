// The working list as a document, without a window: a list opened or read, changes made and
// undone, the modified mark, the file it belongs to, a list loaded from the history of writes,
// and what it tells its listeners of each change: once, by the narrowest notice that covers it.

#include "app/document/list_document.h"
#include "support.h"

#include <QUndoStack>

#include <functional>

namespace {
// Every notice of the document, in order: "list", "cell 1", "selection 0", "selected 1"
// (the selected cell in view, by its index; "selected none"), "file".
struct Watched {
    ListDocument document;
    QStringList told;
    Watched() {
        QObject::connect(&document, &ListDocument::listChanged, [this] { told << "list"; });
        QObject::connect(&document, &ListDocument::cellChanged,
                         [this](int index) { told << QStringLiteral("cell %1").arg(index); });
        QObject::connect(&document, &ListDocument::selectionChanged,
                         [this](int index) { told << QStringLiteral("selection %1").arg(index); });
        QObject::connect(&document, &ListDocument::selectedCellChanged,
                         [this](const Measurand *cell) {
                             told << (cell ? QStringLiteral("selected %1").arg(document.selected())
                                           : QStringLiteral("selected none"));
                         });
        QObject::connect(&document, &ListDocument::fileStateChanged, [this] { told << "file"; });
    }
    // What `step` made the document tell.
    QStringList after(const std::function<void(ListDocument &)> &step) {
        told.clear();
        step(document);
        return told;
    }
};

Measurand captioned(const QString &caption) {
    Measurand cell;
    cell.setCaption(caption);
    return cell;
}

TEST(ListDocumentTest, OpenChangeUndoRedo) {
    Watched watched;
    ListDocument &document = watched.document;
    EXPECT_FALSE(document.isModified());

    // Open: the file's cells, the first selected, not modified, shown as a whole.
    EXPECT_EQ(watched.after([](ListDocument &d) {
        d.take(distinctCells(2), QStringLiteral("/lab/a.ucd"), QStringLiteral("Open"));
    }),
              QStringList({"list", "selected 0", "file"}));
    EXPECT_EQ(document.cells(), distinctCells(2));
    EXPECT_EQ(document.file(), QStringLiteral("/lab/a.ucd"));
    EXPECT_EQ(document.selected(), 0);
    EXPECT_FALSE(document.isModified());

    // Apply to cell 2: one step, modified.
    EXPECT_EQ(watched.after([](ListDocument &d) { d.select(1); }),
              QStringList({"selection 1", "selected 1"}));
    const int before = document.revision();
    EXPECT_EQ(watched.after([](ListDocument &d) {
        Measurand cell = d.cells().item(1);
        cell.setCaption(QStringLiteral("Sugar"));
        d.store(1, cell, QStringLiteral("Apply"));
    }),
              QStringList({"cell 1", "selected 1", "file"}));
    EXPECT_EQ(document.cells().item(1).getCaption(), QStringLiteral("Sugar"));
    EXPECT_TRUE(document.isModified());
    EXPECT_NE(document.revision(), before);
    EXPECT_EQ(document.history().undoText(), QStringLiteral("Apply"));

    // A cell stored as it is is no step, but it is shown again as stored.
    EXPECT_EQ(watched.after(
                  [](ListDocument &d) { d.store(1, d.cells().item(1), QStringLiteral("Apply")); }),
              QStringList({"cell 1", "selected 1"}));
    // A change that changes nothing is no step, and tells nothing.
    EXPECT_EQ(watched.after([](ListDocument &d) {
        d.change(QStringLiteral("Apply"), [](ListDocument::State &) {});
    }),
              QStringList());
    EXPECT_EQ(document.history().count(), 2);

    // Undo puts the cells and the selection back, as they were, and tells the one cell; redo
    // again.
    EXPECT_EQ(watched.after([](ListDocument &d) { d.undo(); }),
              QStringList({"cell 1", "selected 1", "file"}));
    EXPECT_EQ(document.cells(), distinctCells(2));
    EXPECT_EQ(document.selected(), 1);
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(watched.after([](ListDocument &d) { d.redo(); }),
              QStringList({"cell 1", "selected 1", "file"}));
    EXPECT_EQ(document.cells().item(1).getCaption(), QStringLiteral("Sugar"));
    EXPECT_TRUE(document.isModified());

    // Saved as another file: it belongs to that file, and is not modified: one notice.
    EXPECT_EQ(watched.after([](ListDocument &d) { d.saved(QStringLiteral("/lab/b.ucd")); }),
              QStringList({"file"}));
    EXPECT_EQ(document.file(), QStringLiteral("/lab/b.ucd"));
    EXPECT_FALSE(document.isModified());
}

// Each kind of change is told by the narrowest notice that covers it, once; the selected cell
// only when the one in view changed.
TEST(ListDocumentTest, EachChangeIsToldOnce) {
    struct Case {
        const char *what;
        std::function<void(ListDocument &)> step;
        QStringList told;
    };
    const std::vector<Case> cases = {
        {"a cell not in view changes",
         [](ListDocument &d) { d.store(2, captioned(QStringLiteral("Salt")), "Apply"); },
         {"cell 2", "file"}},
        {"a cell added and selected",
         [](ListDocument &d) {
             d.change("Add", [](ListDocument::State &state) {
                 state.cells.appendDefault();
                 state.selected = static_cast<int>(state.cells.count()) - 1;
             });
         },
         {"list", "selected 3", "file"}},
        {"the selected cell deleted",
         [](ListDocument &d) {
             d.change("Delete", [](ListDocument::State &state) {
                 state.cells.removeAt(0);
                 state.selected = -1;
             });
         },
         {"list", "selected none", "file"}},
        {"two cells changed at once",
         [](ListDocument &d) {
             d.change("Fit", [](ListDocument::State &state) {
                 state.cells.item(1).setCaption(QStringLiteral("x"));
                 state.cells.item(2).setCaption(QStringLiteral("y"));
             });
         },
         {"list", "selected 0", "file"}},
        {"another selection", [](ListDocument &d) { d.select(2); }, {"selection 2", "selected 2"}},
        {"the same selection", [](ListDocument &d) { d.select(0); }, {}},
        {"no selection", [](ListDocument &d) { d.select(-1); }, {"selection -1", "selected none"}},
        {"the same list read again",
         [](ListDocument &d) { d.take(distinctCells(3), "/lab/a.ucd", "Read"); },
         {}},
        {"written as it stands", [](ListDocument &d) { d.markUnmodified(); }, {}},
        {"a list loaded from the history",
         [](ListDocument &d) {
             d.change("Load", [](ListDocument::State &state) {
                 state = {distinctCells(1, 5), -1, QString()};
             });
         },
         {"list", "selected none", "file"}},
        {"another list restored",
         [](ListDocument &d) {
             d.restore({distinctCells(2), 1, {}});
         },
         {"list", "selected 1", "file"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Watched watched;
        watched.document.take(distinctCells(3), QStringLiteral("/lab/a.ucd"), "Open");
        EXPECT_EQ(watched.after(c.step), c.told);
    }
}

// A list loaded from the history of writes belongs to no file and is modified until saved or
// written; a list read from the instrument is not modified; undo brings the file's list back.
TEST(ListDocumentTest, LoadFromHistoryAndRead) {
    ListDocument document;
    document.take(distinctCells(3), QStringLiteral("/lab/a.ucd"), QStringLiteral("Open"));
    document.change(QStringLiteral("Load into the list"), [](ListDocument::State &state) {
        state = {distinctCells(1, 5), -1, QString()};
    });
    EXPECT_EQ(document.cells(), distinctCells(1, 5));
    EXPECT_TRUE(document.file().isEmpty());
    EXPECT_TRUE(document.isModified());
    document.markUnmodified(); // written into the instrument as it stands
    EXPECT_FALSE(document.isModified());
    document.undo();
    EXPECT_EQ(document.cells(), distinctCells(3));
    EXPECT_EQ(document.file(), QStringLiteral("/lab/a.ucd"));

    document.take(distinctCells(2), QString(), QStringLiteral("Read"));
    EXPECT_TRUE(document.file().isEmpty());
    EXPECT_FALSE(document.isModified());
    ASSERT_NE(document.selectedCell(), nullptr);
    EXPECT_EQ(*document.selectedCell(), distinctCells(2).item(0));
    // An empty list read: nothing to select.
    document.take(Measurand_list(), QString(), QStringLiteral("Read"));
    EXPECT_EQ(document.selectedCell(), nullptr);
    document.take(distinctCells(2), QString(), QStringLiteral("Read"));
}
} // namespace
