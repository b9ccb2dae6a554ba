// The working list as a document, without a window: a list opened or read, changes made and
// undone, the modified mark, the file it belongs to, and a list loaded from the history of
// writes.

#include "app/list_document.h"
#include "support.h"

#include <QUndoStack>

namespace {
struct Watched {
    ListDocument document;
    int restored = 0;
    std::vector<bool> modified; // each change of the mark
    Watched() {
        QObject::connect(&document, &ListDocument::restored, [this] { ++restored; });
        QObject::connect(&document, &ListDocument::modifiedChanged,
                         [this](bool now) { modified.push_back(now); });
    }
};

TEST(ListDocumentTest, OpenChangeUndoRedo) {
    Watched watched;
    ListDocument &document = watched.document;
    EXPECT_FALSE(document.isModified());

    // Open: the file's cells, the first selected, not modified, shown as a whole.
    document.take(distinctCells(2), QStringLiteral("/lab/a.ucd"), QStringLiteral("Open"));
    EXPECT_EQ(document.cells(), distinctCells(2));
    EXPECT_EQ(document.file(), QStringLiteral("/lab/a.ucd"));
    EXPECT_EQ(document.selected(), 0);
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(watched.restored, 1);

    // Apply to cell 2: one step, modified; the one who changed it shows it.
    document.select(1);
    const int before = document.revision();
    document.change(QStringLiteral("Apply"), [](ListDocument::State &state) {
        state.cells.item(1).setCaption(QStringLiteral("Sugar"));
    });
    EXPECT_EQ(document.cells().item(1).getCaption(), QStringLiteral("Sugar"));
    EXPECT_TRUE(document.isModified());
    EXPECT_NE(document.revision(), before);
    EXPECT_EQ(watched.restored, 1);
    EXPECT_EQ(document.history().undoText(), QStringLiteral("Apply"));

    // A change that changes nothing is no step.
    document.change(QStringLiteral("Apply"), [](ListDocument::State &) {});
    EXPECT_EQ(document.history().count(), 2);

    // Undo puts the cells and the selection back, as they were, and shows them; redo again.
    document.history().undo();
    EXPECT_EQ(document.cells(), distinctCells(2));
    EXPECT_EQ(document.selected(), 1);
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(watched.restored, 2);
    document.history().redo();
    EXPECT_EQ(document.cells().item(1).getCaption(), QStringLiteral("Sugar"));
    EXPECT_TRUE(document.isModified());
    // The window's title follows the mark.
    ASSERT_FALSE(watched.modified.empty());
    EXPECT_TRUE(watched.modified.back());

    // Saved as another file: it belongs to that file, and is not modified.
    document.saved(QStringLiteral("/lab/b.ucd"));
    EXPECT_EQ(document.file(), QStringLiteral("/lab/b.ucd"));
    EXPECT_FALSE(document.isModified());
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
    document.history().undo();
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
