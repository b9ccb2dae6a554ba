#pragma once

// The write log read line by line, forward from a place or backward from its end, in bounded
// memory whatever its size: how `log`, the history of writes and the tests read it. Only a
// regular file is read.

#include "base/result.h"
#include "write_log.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// The size of the log open at `fd` that holds whole lines only, as far as appends go: taken
// under the log's lock (shared, held only to learn the size, never through a reading), so that
// an append under way is never taken for a line cut short. When another program holds the lock
// longer than an append takes, the size as it is.
qint64 WholeLogSize(int fd);

// The log opened for reading (only a regular file: never a FIFO or a device that would hold the
// reader up), closed when it goes out of scope.
class OpenLog {
public:
    explicit OpenLog(const QString &path);
    ~OpenLog();
    OpenLog(const OpenLog &) = delete;
    OpenLog &operator=(const OpenLog &) = delete;

    // The descriptor, or why the log could not be opened.
    const Result<int> &fd() const { return opened; }
    // The size of what it holds whole now (WholeLogSize).
    qint64 size() const;
    // Up to `length` bytes at `offset` into `into` (cut at the file's end); false, with the
    // errno in `error`, when the read failed.
    bool read(qint64 offset, qint64 length, QByteArray &into, int &error) const;

private:
    Result<int> opened;
};

// A line longer than any entry can be (a damaged log) is passed over without being kept.
inline constexpr qsizetype kLongestLogLine = qsizetype{16} << 20;

// Where a reading ended, and the lines it passed over for their length.
struct LogLinesRead {
    qint64 end = 0; // the offset just after the last complete line read: where to go on from
    size_t tooLong = 0;
};

// Each line: its bytes (without the line end) and the offset of its first byte. Returning false
// stops the reading.
using LogLine = std::function<bool(QByteArrayView line, qint64 offset)>;

// The offset of a line passed over for its length.
using LongLogLine = std::function<void(qint64 offset)>;

// The complete lines from offset `from` to the end of the file as it is now (WholeLogSize),
// oldest first; a last line without its line end is left for a later reading (it may be being
// written), unless `unfinishedToo` asks for it as well. A line too long to keep goes to `tooLong`,
// when given.
Result<LogLinesRead> ReadLogLinesFrom(const QString &path, qint64 from, const LogLine &line,
                                      bool unfinishedToo = false,
                                      qint64 chunkBytes = qint64{1} << 20,
                                      const LongLogLine &tooLong = nullptr);
// The complete lines from the end of the file as it is now back to its start, newest first (an
// unfinished last line is left for later); `end` is where the last complete line ends.
Result<LogLinesRead> ReadLogLinesBackward(const QString &path, const LogLine &line,
                                          qint64 chunkBytes = qint64{1} << 20);

// The line that begins at `offset` (without its line end); nothing when there is none.
std::optional<QByteArray> LogLineAt(const QString &path, qint64 offset);
// The entry of the line that begins at `offset`; nothing when there is none or it is no entry.
std::optional<WriteLogEntry> WriteLogEntryAt(const QString &path, qint64 offset);

// Reads the log at `path` from the first line to the last, handing each entry (WriteLogEntryOf)
// to `entry` as it goes. Lines that are no entry (cut short, damaged, too long) are passed over
// and counted: the count is the result; a last line without its line end counts too.
Result<size_t> ReadWriteLog(const QString &path,
                            const std::function<void(const WriteLogEntry &)> &entry);
