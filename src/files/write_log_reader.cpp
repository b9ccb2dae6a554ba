#include "write_log_reader.h"

#include "base/platform.h"
#include "file_io.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>

OpenLog::OpenLog(const QString &path) : opened(OpenRegularFile(path, O_RDONLY)) {}

OpenLog::~OpenLog() {
    if (opened)
        Platform::CloseFile(*opened);
}

qint64 OpenLog::size() const {
    return WholeLogSize(*opened);
}

bool OpenLog::read(qint64 offset, qint64 length, QByteArray &into, int &error) const {
    into.resize(static_cast<qsizetype>(length));
    error = ReadAllAt(*opened, into, offset);
    return error == 0;
}

qint64 WholeLogSize(int fd) {
    int error = 0;
    const bool locked = LockFile(fd, FileLock::Shared, kWriteLogLockWaitMs, error);
    const qint64 size = Platform::StatusOf(fd).size;
    if (locked)
        UnlockFile(fd);
    return size;
}

Result<LogLinesRead> ReadLogLinesFrom(const QString &path, qint64 from, const LogLine &line,
                                      bool unfinishedToo, qint64 chunkBytes,
                                      const LongLogLine &tooLong) {
    auto fail = [&path](const QString &reason) { return Error{FileReadError(path, reason)}; };
    const OpenLog log(path);
    if (!log.fd())
        return fail(log.fd().error());
    LogLinesRead read;
    read.end = from;
    const qint64 size = log.size();
    QByteArray pending; // the start of a line that goes on in the next chunk
    qint64 pendingAt = from;
    bool skipping = false; // inside a line too long to keep
    QByteArray chunk;
    for (qint64 at = from; at < size;) {
        int error = 0;
        if (!log.read(at, std::min(chunkBytes, size - at), chunk, error))
            return fail(SystemError(error));
        if (chunk.isEmpty())
            break;
        QByteArrayView rest(chunk);
        qint64 restAt = at;
        at += chunk.size();
        // A line longer than kLongestLogLine is passed over whatever the chunks it spans: the
        // same lines are handed reading forward as backward.
        auto passOver = [&] {
            pending.clear();
            ++read.tooLong;
            if (tooLong)
                tooLong(pendingAt);
        };
        for (qsizetype end = rest.indexOf('\n'); end >= 0; end = rest.indexOf('\n')) {
            if (skipping) {
                skipping = false;
            } else if (pending.size() + end > kLongestLogLine) {
                passOver();
            } else if (pending.isEmpty()) {
                if (!line(rest.first(end), restAt))
                    return read;
            } else {
                pending.append(rest.first(end));
                if (!line(pending, pendingAt))
                    return read;
                pending.clear();
            }
            rest = rest.sliced(end + 1);
            restAt += end + 1;
            read.end = restAt;
            pendingAt = restAt;
        }
        if (skipping) {
            // still inside a line passed over
        } else if (pending.size() + rest.size() > kLongestLogLine) {
            passOver();
            skipping = true;
        } else {
            pending.append(rest);
        }
    }
    if (unfinishedToo && !skipping && !pending.isEmpty())
        line(pending, pendingAt);
    return read;
}

Result<LogLinesRead> ReadLogLinesBackward(const QString &path, const LogLine &line,
                                          qint64 chunkBytes) {
    auto fail = [&path](const QString &reason) { return Error{FileReadError(path, reason)}; };
    const OpenLog log(path);
    if (!log.fd())
        return fail(log.fd().error());
    LogLinesRead read;
    qint64 at = log.size();
    QByteArray chunk;
    QByteArray tail;           // the end of a line whose beginning lies in an earlier chunk
    bool lastEndFound = false; // the file's last line end: what follows it is left for later
    bool skipping = false;     // inside a line too long to keep, from its end backwards
    while (at > 0) {
        const qint64 start = std::max<qint64>(0, at - chunkBytes);
        int error = 0;
        if (!log.read(start, at - start, chunk, error))
            return fail(SystemError(error));
        at = start;
        const QByteArray bytes = chunk + tail;
        tail.clear();
        qsizetype end = bytes.size(); // lines end here, going backwards
        if (!lastEndFound) {
            const qsizetype lastEnd = bytes.lastIndexOf('\n');
            if (lastEnd < 0)
                continue; // an unfinished line only, so far: nothing of it is kept
            lastEndFound = true;
            read.end = start + lastEnd + 1;
            end = lastEnd;
        }
        while (end > 0) {
            const qsizetype begin = bytes.lastIndexOf('\n', end - 1);
            if (begin < 0)
                break;
            if (skipping)
                skipping = false;
            else if (end - begin - 1 > kLongestLogLine)
                ++read.tooLong; // passed over, as reading forward passes it over
            else if (!line(QByteArrayView(bytes).sliced(begin + 1, end - begin - 1),
                           start + begin + 1))
                return read;
            end = begin;
        }
        // bytes[0, end) ends a line that began in an earlier chunk, or is the file's first line.
        if (skipping)
            continue;
        if (end > kLongestLogLine) {
            skipping = true;
            ++read.tooLong;
            continue;
        }
        tail = bytes.left(end);
        if (start == 0 && !line(tail, 0))
            return read;
    }
    return read;
}

std::optional<QByteArray> LogLineAt(const QString &path, qint64 offset) {
    std::optional<QByteArray> found;
    (void)ReadLogLinesFrom(path, offset, [&](QByteArrayView line, qint64) {
        found = line.toByteArray();
        return false;
    });
    return found;
}

std::optional<WriteLogEntry> WriteLogEntryAt(const QString &path, qint64 offset) {
    const std::optional<QByteArray> line = LogLineAt(path, offset);
    return line ? WriteLogEntryOf(*line) : std::nullopt;
}

Result<size_t> ReadWriteLog(const QString &path,
                            const std::function<void(const WriteLogEntry &)> &entry) {
    size_t passedOver = 0;
    const Result<LogLinesRead> read = ReadLogLinesFrom(
        path, 0,
        [&](QByteArrayView line, qint64) {
            if (line.trimmed().isEmpty())
                return true;
            if (const std::optional<WriteLogEntry> read = WriteLogEntryOf(line))
                entry(*read);
            else
                ++passedOver;
            return true;
        },
        true);
    if (!read)
        return Error{read.error()};
    return passedOver + read->tooLong;
}
