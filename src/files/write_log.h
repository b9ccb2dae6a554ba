#pragma once

// The write log: one JSON object on one line for every attempt to write cells into an
// instrument, appended and flushed to disk before the attempt's outcome is reported, so that a
// laboratory can show which configuration went into which instrument, and when.

#include "base/result.h"
#include "model/mlist.h"
#include "settings.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct WriteLogEntry {
    QDateTime time; // UTC
    QString vendor;
    QString product;
    QString serial;
    QString source; // the file the cells came from; empty when none
    Measurand_list cells;
    QString outcome; // "done", "not done" or "interrupted"
    // Whether the cells read back were the same; nothing when they were not read back.
    std::optional<bool> verified;
    QStringList differences;
};

// The line of an entry (no line break in it): time (ISO 8601, milliseconds, UTC), version,
// vendor, product, serial, source, outcome, verification with its differences, cells (as the
// CLI's convert writes them).
QByteArray WriteLogLine(const WriteLogEntry &entry);

// Where the log goes: the settings' [Log] File (relative to `settingsDir`, the settings file's
// folder), else $XDG_STATE_HOME/kesta9-uc/writes.jsonl (~/.local/state when that is not set);
// empty when the settings turn the log off ([Log] Enabled=0).
QString WriteLogPath(const Settings &settings, const QString &settingsDir);

// Appends the entry's line to the log at `path`, making its folders, under an exclusive lock of
// the file so that programs appending at once never mix their lines, and flushes it to disk.
Result<void> AppendWriteLog(const QString &path, const WriteLogEntry &entry);

// The entries of a log, oldest first; a line that is no JSON object is passed over.
Result<std::vector<QJsonObject>> ReadWriteLog(const QString &path);
