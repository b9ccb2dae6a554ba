#pragma once

// Instrument > History of writes: the write log as a table, newest first (time on the writer's
// clock with its offset from UTC, serial, source file, outcome, verification, user), approvals
// among the writes, filtered by serial; the cells of the selected entry (the newest until another
// is chosen) and what it changed, field by field, with its reason; Load into the list and Compare
// with the instrument hand those cells to the window, Restore writes back what the instrument
// held before, Export PDF... makes its record and Print the trail... the log's, and each says
// here where it went. While the log is read, a line says so and how many entries have come; below,
// whether the chain of entries is whole, with the newest line's hash, or where it breaks (that
// entry's row marked).

#include "files/language_texts.h"
#include "history_rows.h"
#include "jobs/chain_check_pass.h"
#include "jobs/write_history.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

// Threads: the window's thread. The log is read on a thread of the reader's, from its end, and
// its rows come in batches: the newest stand at once, whatever the log's size, and the window's
// thread is never held up. A write appended later (by this program or another) comes as a row at
// the top, read from where the reading stopped. The cells of an entry are read from its line
// when it is selected. Ctrl+End while the log is still read goes to the oldest entry once the
// reading has ended, not to the oldest read so far.
class HistoryDialog : public QDialog {
    Q_OBJECT

public:
    using Hand = std::function<void(const WriteLogEntry &entry)>;
    // An entry with the hash of its line and what the chain of entries says of it; what became of
    // its record (saved where, or why not), told in the dialog; empty when none was asked for.
    using Record = std::function<QString(const WriteLogEntry &entry, const QString &hash,
                                         const EntryChain &chain)>;

    // An entry with the hash of its line (Restore what it held before).
    using Restore = std::function<void(const WriteLogEntry &entry, const QString &hash)>;
    // Prints the trail on paper, away from the window's thread. `told` is told, on the window's
    // thread, where it is being printed, then, `ended`, what became of it (saved where, or why
    // not; empty: cancelled).
    using Told = std::function<void(const QString &told, bool ended)>;
    using Trail = std::function<void(Told told)>;

    // `logPath` is the write log (empty: the settings turn it off); `load` puts an entry's cells
    // into the working list, `compare` compares them with the instrument, `record` exports it as
    // a PDF, `restore` writes back what the instrument held before it, `trail` prints the log's
    // trail.
    HistoryDialog(QWidget *parent, const LanguageTexts &texts, const QString &logPath, Hand load,
                  Hand compare, Record record, Restore restore, Trail trail);

    // Reads what was appended to the log since: new entries come at the top, and the chain is
    // checked on from where its last check stopped.
    void follow();
    // Reads the log anew as the file holds it now, its rows and the whole chain (Refresh, and
    // the history shown again).
    void reload();
    // The entry selected, with its cells, or none.
    const WriteLogEntry *currentEntry() const;
    // The change list of the entry selected (what it changed, or why that is not known).
    const QTableWidget &changesTable() const { return *changeTable; }
    // The log has been read back to its start.
    bool hasReadAll() const { return readAll; }
    // Compare needs an instrument that is free.
    void setCompareEnabled(bool enabled);

protected:
    // Ctrl+End in the table while the log is read waits for the reading's end; any other key or
    // click there takes that back.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The newest entry shown is selected, its cells in view, until another is chosen.
    void selectNewest();
    void showCells();
    // What the entry selected changed, field by field, its reason and what it restores.
    void showChanges();
    void updateButtons();
    // Serials the filter offers: one for each the entries name.
    void updateSerials();
    void tellState();
    // The line that says the log is being read, shown while it is.
    void tellReading();
    bool isReading() const { return !logPath.isEmpty() && !readAll && failure.isEmpty(); }
    // The oldest entry shown (the last row) is selected and in view.
    void selectOldest();
    // Each column as wide as its texts need (those of rows `first` up to `end` where they are
    // known only from the rows); never narrower than before.
    void fitColumns(int first = 0, int end = 0);
    // No rows, nothing selected; then the rows read again from the log's end.
    void forgetRows();
    void readRows();
    // What the check of the chain found, under the table.
    void tellChain(const LogChainCheck &chain);
    QString text(const char *key) const;

    const LanguageTexts &texts;
    QString logPath;
    WriteHistoryReader *reader;
    ChainCheckPass *chainCheck;
    QLabel *chainLabel;
    std::optional<WriteLogEntry> selected; // the entry selected, read from its line
    QString selectedHash;                  // the hash of that line
    qint64 selectedOffset = -1;            // where that line and the next begin
    qint64 selectedNext = -1;
    std::optional<LogChainCheck> lastCheck; // what the last check of the chain found
    size_t passedOver = 0;
    bool readAll = false;
    QString failure;
    QString recordTold;        // what became of the last record asked for
    bool oldestWanted = false; // Ctrl+End came while the log was read
    std::array<int, HistoryRows::kColumns> columnWidths{}; // as wide as their texts were so far
    Hand load;
    Hand compare;
    Record record;
    Restore restore;
    Trail trail;
    bool compareEnabled = false;
    QComboBox *serialBox;
    HistoryRows *rows;
    QTableView *entryTable;
    QTableWidget *cellTable;
    QTableWidget *changeTable;
    QLabel *changesLabel; // before the change list: why there is none, or what it restores
    QLabel *reasonLabel;
    QLabel *readingLabel;
    QLabel *messageLabel;
    QPushButton *loadButton;
    QPushButton *compareButton;
    QPushButton *recordButton;
    QPushButton *restoreButton;
};
