#pragma once

// Instrument > History of writes: the write log as a table, newest first (time, serial, source
// file, outcome, verification), filtered by serial; the cells of the selected entry (the newest
// until another is chosen); Load into the list and Compare with the instrument hand those cells
// to the window.

#include "files/language_texts.h"
#include "jobs/write_history.h"

#include <QDialog>

#include <functional>

class HistoryRows;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

// Threads: the window's thread. The log is read there when the dialog is shown or refreshed: a
// line of about 850 bytes per write of five cells; 25,000 writes are shown in about 0.6 s.
class HistoryDialog : public QDialog {
    Q_OBJECT

public:
    using Hand = std::function<void(const WriteLogEntry &entry)>;

    // `logPath` is the write log (empty: the settings turn it off); `load` puts an entry's cells
    // into the working list, `compare` compares them with the instrument.
    HistoryDialog(QWidget *parent, const LanguageTexts &texts, const QString &logPath, Hand load,
                  Hand compare);

    // Reads the log again; the serial chosen and the entry selected stay when they still are.
    void reload();
    // The entry selected, or none.
    const WriteLogEntry *currentEntry() const;
    // Compare needs an instrument that is free.
    void setCompareEnabled(bool enabled);

private:
    // The newest entry shown is selected, its cells in view, until another is chosen.
    void selectNewest();
    void showCells();
    void updateButtons();
    QString text(const char *key) const;

    const LanguageTexts &texts;
    QString logPath;
    Hand load;
    Hand compare;
    bool compareEnabled = false;
    QComboBox *serialBox;
    HistoryRows *rows;
    QTableView *entryTable;
    QTableWidget *cellTable;
    QLabel *messageLabel;
    QPushButton *loadButton;
    QPushButton *compareButton;
};
