#pragma once

// The rows of the history of writes: the entries its serial filter lets through, newest first, as
// a table model. Rows come as the log is read, further back at the end and newly written ones at
// the top, without the rows before being made again, and a view asks only for the rows in sight.

#include "files/language_texts.h"
#include "jobs/write_history.h"

#include <QAbstractTableModel>
#include <QMap>

class QFontMetrics;

#include <deque>
#include <vector>

class HistoryRows : public QAbstractTableModel {
public:
    enum Column {
        kTime,
        kSerial,
        kSource,
        kOutcome,
        kVerification,
        kWhy,
        kUser,
        kNote, // a write into the simulated instrument, where the chain of entries breaks
        kColumns
    };

    HistoryRows(const LanguageTexts &texts, QObject *parent);

    // No rows (the log opened again, or none).
    void clear();
    // Entries further back, newest first: rows at the end.
    void appendOlder(const std::vector<HistoryEntry> &entries);
    // Entries written since, newest first: rows at the top.
    void prependNewer(const std::vector<HistoryEntry> &entries);
    // Shows the entries written into `serial` (empty: all).
    void filter(const QString &serial);
    // Each serial the entries name, once, in order.
    QStringList serials() const { return serialsSeen.keys(); }
    // The entry of a row, or none.
    const HistoryEntry *entry(int row) const;
    // Every entry read, shown or not.
    size_t entryCount() const { return newest.size() + oldest.size(); }
    // Marks the entries whose lines begin at `offsets` as where the chain of entries is not whole
    // (none: the chain is whole); their rows stand out, and say so.
    void markBreaks(const QList<qint64> &offsets);
    // How wide the widest text of `column` is in `metrics`: for the texts known before the rows
    // stand, every one (every time at its widest digits, every serial read so far, every outcome
    // and verification); for the others, those of rows `first` up to `end` (and the mark of a
    // row where the chain breaks, wherever that row is).
    int widestText(int column, const QFontMetrics &metrics, int first, int end) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString text(const HistoryEntry &entry, int column) const;
    bool shows(const HistoryEntry &entry) const;

    const LanguageTexts &texts;
    QString serial; // the filter (empty: all)
    // Entries written since the log was opened, oldest first (the last is the top row), and those
    // read back from its end, newest first; the positions of those the filter shows, in the same
    // orders. Those read back grow by batches to a million rows and more: a deque takes each
    // batch without moving the rows before it, where a vector would move them all now and then,
    // holding up the window's thread for half a second.
    std::vector<HistoryEntry> newest;
    std::deque<HistoryEntry> oldest;
    std::vector<size_t> shownNewest;
    std::deque<size_t> shownOldest;
    QMap<QString, bool> serialsSeen;
    QList<qint64> breakOffsets;
    bool isBreak(const HistoryEntry &entry) const { return breakOffsets.contains(entry.offset); }
};
