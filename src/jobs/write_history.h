#pragma once

// The history of writes as the window shows it: the write log read from its end, newest entries
// first, away from the owner's thread and in batches, so that the first rows of a log of any size
// stand at once; then followed from where it was read, so that a write appended by this program
// or another shows without the log being read again.

#include "base/background_work.h"
#include "files/write_log.h"

#include <QObject>
#include <QString>

#include <vector>

// One write as a row of the history shows it, and where its line lies (its cells are read from
// there when they are asked for, so that a long history keeps no cells).
struct HistoryEntry {
    QString time;
    QString serial;
    QString source;
    // How the write ended, and the instrument (vendor and product) the words of why name.
    WriteResult result;
    QString instrument;
    size_t cells = 0;
    QString user;      // who wrote it (empty in lines older than that field)
    qint64 offset = 0; // of its line in the log
    QString tz;        // the writer's offset from UTC (empty in older lines)
    // An approval (kind kApprovalKind) rather than a write: what it says, who signed it, and the
    // hash of the cells it is about.
    QString kind;
    QString meaning;
    QString principal;
    QString cellsHash;
};

HistoryEntry HistoryEntryOf(const WriteLogEntry &entry, qint64 offset);

// Reads the log at one path. Each reading runs on a thread of its own; its batches come back on
// the owner's thread, in order.
//
// Threads: made, used and destroyed on the owner's thread; the reading thread, one of `work`'s,
// touches only its own copies. The destructor stops a reading at its next line and joins it.
class WriteHistoryReader : public QObject {
    Q_OBJECT

public:
    explicit WriteHistoryReader(QObject *parent = nullptr);

    // Reads the log at `path` from its end back to its start (`older` batches, then `ended`); a
    // reading under way is stopped first. No log yet is no fault: it ends at once, empty.
    void open(const QString &path);
    // Reads what was appended since the last reading (`newer`); after the opening reading when
    // one runs. A log that was replaced by a shorter one is opened again (`reopened`).
    void follow();
    bool isReading() const { return work.isRunning(); }

signals:
    // Entries further back, newest first, continuing the ones before.
    void older(const std::vector<HistoryEntry> &entries);
    // The whole log has been read back to its start; `passedOver` lines are no entry.
    void ended(size_t passedOver);
    // Entries appended since, newest first: they stand before all others.
    void newer(const std::vector<HistoryEntry> &entries, size_t passedOver);
    // The log was replaced: its entries come again, from its end.
    void reopened();
    // The log cannot be read: why.
    void failed(const QString &error);

private:
    void start(bool backward);

    QString path;
    qint64 end = 0;      // where the last reading stopped: the next follows on from there
    bool opened = false; // the opening reading has ended
    bool followAfter = false;
    // Last, so that it is destroyed first: a reading under way is stopped before anything it
    // hands back could reach the members above.
    BackgroundWork work;
};
