#pragma once

// The write log's chain checked: each line holds, as `prev`, the hash of the line before it, so a
// line changed, removed, inserted or moved afterwards shows where the chain breaks. Read in
// bounded memory whatever the log's size.

#include "base/result.h"

#include <QString>

#include <atomic>

struct LogChainCheck {
    size_t entries = 0; // lines that are entries
    qint64 lines = 0;   // lines read, a last line without its line end included
    QString newest;     // the hash of the last line; "" for an empty log
    // The first line (counted from 1) whose `prev` is not the hash of the line before it, or
    // that has none after the chain began; 0 when there is none. Lines before the first one
    // with a `prev` were written before the entries were chained: the chain starts after them.
    qint64 breakAt = 0;
    // The first line that is no entry (cut short by a crash, damaged, or too long to be one);
    // 0 when there is none. Its own link is not checked; the next line's is, against its bytes.
    qint64 damagedAt = 0;
    // The last line has no line end: an append was cut short.
    bool cutAtEnd = false;
    // Where the lines breakAt and damagedAt begin in the file (-1: none), to find their entries.
    qint64 breakOffset = -1;
    qint64 damagedOffset = -1;

    bool whole() const { return breakAt == 0 && damagedAt == 0; }

    // What to tell first: the problem on the earlier line.
    enum class Problem { None, Break, Damaged, CutAtEnd };
    Problem first() const {
        if (breakAt != 0 && (damagedAt == 0 || breakAt < damagedAt))
            return Problem::Break;
        if (damagedAt == 0)
            return Problem::None;
        return cutAtEnd && damagedAt == lines ? Problem::CutAtEnd : Problem::Damaged;
    }
};

// Checks the chain of the log at `path` as it is now. `stopping`, when given and set meanwhile,
// ends the check at the next line (what it found so far is no verdict on the log).
Result<LogChainCheck> CheckWriteLogChain(const QString &path,
                                         const std::atomic<bool> *stopping = nullptr);
