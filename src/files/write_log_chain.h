#pragma once

// The write log's chain checked: each line holds, as `prev`, the hash of the line before it, so a
// line changed, removed, inserted or moved afterwards shows where the chain breaks. Read in
// bounded memory whatever the log's size.

#include "base/result.h"

#include <QString>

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

    bool whole() const { return breakAt == 0 && damagedAt == 0; }
};

// Checks the chain of the log at `path` as it is now.
Result<LogChainCheck> CheckWriteLogChain(const QString &path);
