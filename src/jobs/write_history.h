#pragma once

// The write log as the window's History shows it: every entry, newest first, and the entries of
// one serial.

#include "base/result.h"
#include "files/write_log.h"

#include <QString>
#include <QStringList>

#include <vector>

struct WriteHistory {
    // Newest first (the log holds them in the order the writes ended).
    std::vector<WriteLogEntry> entries;
    // Lines of the log that are no entry (cut short, damaged), passed over.
    size_t passedOver = 0;

    // Each serial the log names, once, in order.
    QStringList serials() const;
    // The positions in `entries` of those written into `serial`, newest first (empty: all).
    std::vector<size_t> ofSerial(const QString &serial) const;
};

// The history of the log at `path`: none yet when nothing has been logged (the file is not there).
Result<WriteHistory> ReadWriteHistory(const QString &path);
