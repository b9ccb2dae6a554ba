#pragma once

// The write log: one JSON object on one line for every attempt to write cells into an
// instrument, appended and flushed to disk before the attempt's outcome is reported, so that a
// laboratory can show which configuration went into which instrument, and when.

#include "base/result.h"
#include "model/mlist.h"
#include "settings.h"
#include "write_result.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct WriteLogEntry {
    // ISO 8601, UTC, with milliseconds (WriteLogTime); as the log holds it when read back.
    QString time;
    QString version = QStringLiteral(KESTA_VERSION); // of the program that wrote it
    QString vendor;
    QString product;
    QString serial;
    QString source; // the file the cells came from; empty when none
    // The cells as they were sent: each text as the instrument's code page carries it.
    Measurand_list cells;
    // How the write ended: kept whole in the line (`outcome`, `readBack`, `failure`,
    // `simulated`). A line older than `readBack` and `failure` reads its read-back from its
    // verification and has no failure.
    WriteResult result;
    // The differences the read-back found (with ReadBack::Same or Different, the line's
    // `verification` object; null otherwise).
    QStringList differences;
    // Who and where: the login name of the effective user, the machine's name, and the station
    // run the write belongs to (empty outside a station). Empty in lines older than these fields.
    QString user;
    QString host;
    QString run;
    // The SHA-256 (hex) of the log's line before this one, without its line end; "" for the
    // log's first line, nothing for a line written before the entries were chained.
    std::optional<QString> prev;
    // What the instrument held before the write, as it was read in the write's own job (its
    // texts as the instrument gave them); nothing when it could not be read whole (the write
    // then sent nothing) and in lines older than the field.
    std::optional<Measurand_list> before;
    // Why the cells were written (empty: no reason given).
    QString reason;
    // The cells' hash (CellsHash): what an approval of these cells names.
    QString cellsHash;
    // A restore: the hash of the line whose `before` it writes back (empty: no restore).
    QString restores;
    // The writer's clock: its offset from UTC ("+01:00") and whether it was kept synchronised
    // ("synchronized", "unsynchronized", "unknown"). Empty in lines older than the fields.
    QString tz;
    QString clock;
    // What the line records: empty for a write (lines without `kind` are writes), kApprovalKind
    // for an approval of cells (`cellsHash`, `source` its file), which holds instead of an
    // outcome its `meaning` ("reviewed", "approved"), the approver's `principal` and the
    // `signature` (OpenSSH's armoured text) over ApprovalText.
    QString kind;
    QString meaning;
    QString principal;
    QString signature;
};

inline const QString kApprovalKind = QStringLiteral("approval");

// The SHA-256 of a log line's bytes (without its line end), in lower-case hex: what the next
// line's `prev` holds.
QString LogLineHash(QByteArrayView line);

// The time of an entry made at `time`.
QString WriteLogTime(const QDateTime &time);

// The line of an entry (no line break in it): time, version, vendor, product, serial, source,
// the result (outcome, read-back, failure, simulated) with the verification and its differences,
// who and where, the hash of the line before, the reason, the cells' hash, the entry restored,
// the clock's offset and state, what the instrument held before and the cells (both as the CLI's
// convert writes them). A text that is empty and was added after the first lines is left out.
QByteArray WriteLogLine(const WriteLogEntry &entry);

// The entry of a line: a JSON object whose outcome is one of the log's words; a text that is
// missing or no string is empty, as are cells that are missing. Nothing for a line that is no
// entry, also where its cells do not read as a cell file's would.
std::optional<WriteLogEntry> WriteLogEntryOf(QByteArrayView line);

// What the chain of entries needs of a line, read without its cells: whether it is an entry (an
// object with one of the outcome words) and its link to the line before, when it has one.
struct LogLink {
    bool entry = false;
    std::optional<QString> prev;
};
LogLink WriteLogLinkOf(QByteArrayView line);

// The bytes every entry for `serial` holds, as the writer writes them (`"serial":"…"`, escaped as
// it escapes): a line without them is no entry for that serial, and need not be parsed to know.
QByteArray WriteLogSerialBytes(const QString &serial);

// Where the log goes: the settings' [Log] File (relative to `settingsDir`, the settings file's
// folder), else kesta9-uc/writes.jsonl in the user's state folder (Platform::UserStateFolder:
// ~/.local/state on Linux, %LOCALAPPDATA% on Windows); empty when the settings turn the log off
// ([Log] Enabled=0). Fails, saying why, when there is no state folder to put it in.
Result<QString> WriteLogPath(const Settings &settings, const QString &settingsDir);

// How long an append waits for another program to release the log's lock.
inline constexpr int kWriteLogLockWaitMs = 2000;

// Appends the entry's line to the log at `path`, making its folders, under an exclusive lock of
// the file so that programs appending at once never mix their lines, and flushes it to disk. The
// line holds, as `prev`, the hash of the line before it, read under the same lock, so that the
// lines form a chain that shows any line changed, removed or inserted afterwards (whatever
// `entry.prev` holds is replaced).
// It never blocks for long: only a regular file (or none yet) is appended to, never a FIFO or a
// device; the lock is waited for at most `lockWaitMs`. A last line without its line end (a
// crash, a copy cut short) gets one first, so the new entry stands on a line of its own and
// chains to that line as it stands. A line
// that cannot be written whole (a full disk, a file-size limit) is taken back off.
Result<void> AppendWriteLog(const QString &path, const WriteLogEntry &entry,
                            int lockWaitMs = kWriteLogLockWaitMs);
