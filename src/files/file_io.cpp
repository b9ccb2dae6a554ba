/*
 * Reads bounded input from regular files and standard input, and replaces files by way of a
 * temporary one. Reads open through OpenRegularFile, which checks the kind by path and again by
 * descriptor, and then readAll enforces the size limit while the bytes arrive. A save goes through
 * PendingSave: the constructor creates the temporary file, write() fills it, and commit() flushes,
 * closes and renames it. The first failure is kept and returned by later calls, and the destructor
 * removes what was not committed. The temporary's path is also kept in a static buffer, from which
 * a signal handler can unlink it.
 */
#include "file_io.h"

#include "base/platform.h"
#include "model/message_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {
QString notRegular(const Platform::FileStatus &status) {
    return status.kind == Platform::FileKind::Folder ? Messages().rsIsFolder
                                                     : Messages().rsNotRegularFile;
}

// Limits are whole MiB.
QString tooLarge(qint64 limit) {
    return Messages().rsTooLarge.arg(limit >> 20);
}

// Reads `fd` to its end into `out`, expecting about `expected` bytes; false when it holds more
// than `limit` bytes or a read failed (then `error` is the errno, or 0 for too large).
bool readAll(int fd, QByteArray &out, int &error, qint64 limit, qint64 expected = 0) {
    constexpr qsizetype kChunk = qsizetype{64} * 1024;
    // The extra chunk leaves room for the last read, which finds the end, so a file of the
    // expected size is read without growing the buffer. The limit caps what a large expected size
    // can reserve.
    out.reserve(static_cast<qsizetype>(std::min(expected, limit)) + kChunk);
    for (;;) {
        // Exactly `limit` bytes are allowed. Going over is noticed after the read that did it, so
        // at most one chunk too many is held.
        if (out.size() > limit) {
            error = 0;
            return false;
        }
        const qsizetype used = out.size();
        if (out.capacity() < used + kChunk)
            out.reserve(std::max(2 * out.capacity(), used + kChunk)); // grows geometrically
        out.resize(used + kChunk);
        const ssize_t got = ::read(fd, out.data() + used, kChunk);
        if (got < 0 && errno == EINTR) {
            // Drops the chunk just added, or its unread bytes would count as data on the next
            // turn.
            out.resize(used);
            continue;
        }
        if (got < 0) {
            error = errno;
            out.clear();
            return false;
        }
        out.resize(used + got);
        if (got == 0)
            return true;
    }
}

bool sameFile(const QString &path, int fd) {
    const Platform::FileStatus named = Platform::StatusOf(path);
    const Platform::FileStatus open = Platform::StatusOf(fd);
    // Only a stream that is no regular file matches. With output redirected to a regular file,
    // /dev/stdout is therefore not treated as "-".
    return named.kind != Platform::FileKind::Missing && open.kind == Platform::FileKind::Other &&
           named.device == open.device && named.inode == open.inode;
}

// The temporary file of the save under way, for the signal handler. Written only while no
// temporary file is registered (`pendingSet` 0), read by the handler only while it is 1.
char pendingPath[4096 + 1]; // PATH_MAX on Linux; Windows paths are shorter
volatile std::sig_atomic_t pendingSet = 0;

void registerPending(const QByteArray &path) {
    const size_t length =
        std::min<size_t>(static_cast<size_t>(path.size()), sizeof pendingPath - 1);
    std::memcpy(pendingPath, path.constData(), length);
    pendingPath[length] = '\0';
    // Keeps the compiler from setting the flag before the path is complete, since a signal may
    // arrive between any two steps.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pendingSet = 1;
}

void unregisterPending() {
    // Cleared before the buffer may be written again, so the handler does not read a path half
    // replaced.
    pendingSet = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Called as the process is ended abruptly, where only async-signal-safe calls may be made.
void removePending() {
    if (pendingSet)
        ::unlink(pendingPath);
}

QString randomSuffix() {
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    // The 36 letters and digits give 36^6, about 2.2 billion, suffixes; the bound of 36 leaves out
    // the string's closing null.
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kDigits[QRandomGenerator::global()->bounded(36)]);
    return suffix;
}
} // namespace

QString FileReadError(const QString &path, const QString &reason) {
    return Messages().rsCannotRead.arg(QDir::toNativeSeparators(path), reason);
}

QString FileWriteError(const QString &path, const QString &reason) {
    return Messages().rsCannotWrite.arg(QDir::toNativeSeparators(path), reason);
}

// The caller owns the descriptor returned and must close it; on a refusal after opening it is
// closed here.
Result<int> OpenRegularFile(const QString &path, int flags) {
    const Platform::FileStatus named = Platform::StatusOf(path);
    if (named.kind == Platform::FileKind::Missing) {
        // A status that could not be had for another reason, such as a folder without access, is
        // an error even with O_CREAT.
        if (named.error != ENOENT || !(flags & O_CREAT))
            return Error{SystemError(named.error)};
    } else if (named.kind != Platform::FileKind::Regular) {
        return Error{notRegular(named)};
    }
    const int fd = Platform::OpenFile(path, flags);
    if (fd < 0)
        return Error{SystemError(errno)};
    if (const Platform::FileStatus open = Platform::StatusOf(fd);
        open.kind != Platform::FileKind::Regular) {
        Platform::CloseFile(fd);
        return Error{notRegular(open)};
    }
    return fd;
}

Result<QByteArray> ReadRegularFile(const QString &path, qint64 limit) {
    auto fail = [&](const QString &reason) { return Error{FileReadError(path, reason)}; };
    const Result<int> opened = OpenRegularFile(path, O_RDONLY);
    if (!opened)
        return fail(opened.error());
    const int fd = *opened;
    const Platform::FileStatus info = Platform::StatusOf(fd);
    // Refuses by the reported size before anything is read. readAll applies the limit again,
    // because the file may grow meanwhile.
    if (info.kind != Platform::FileKind::Regular || info.size > limit) {
        Platform::CloseFile(fd);
        return fail(tooLarge(limit));
    }
    QByteArray bytes;
    int error = 0;
    const bool read = readAll(fd, bytes, error, limit, info.size);
    Platform::CloseFile(fd);
    // An error of 0 is how readAll says that the limit was passed.
    if (!read)
        return fail(error ? SystemError(error) : tooLarge(limit));
    return bytes;
}

std::optional<QString> RegularFileProblem(const QString &path, qint64 limit) {
    const Result<int> opened = OpenRegularFile(path, O_RDONLY);
    if (!opened)
        return opened.error();
    const Platform::FileStatus info = Platform::StatusOf(*opened);
    const bool fits = info.kind == Platform::FileKind::Regular && info.size <= limit;
    Platform::CloseFile(*opened);
    if (!fits)
        return tooLarge(limit);
    return std::nullopt;
}

Result<QByteArray> ReadStandardInput() {
    QByteArray bytes;
    int error = 0;
    // No size is known beforehand, so the buffer starts at one chunk and doubles as needed.
    if (!readAll(STDIN_FILENO, bytes, error, kMaxInputBytes)) {
        return Error{QStringLiteral("Cannot read standard input: %1")
                         .arg(error ? SystemError(error) : tooLarge(kMaxInputBytes))};
    }
    return bytes;
}

bool IsStandardInput(const QString &path) {
    return sameFile(path, STDIN_FILENO);
}

bool IsStandardOutput(const QString &path) {
    return sameFile(path, STDOUT_FILENO);
}

Result<void> WriteStandardOutput(const QByteArray &bytes, std::FILE *stream) {
    const size_t size = static_cast<size_t>(bytes.size());
    // A short output may only reach the stream's buffer in fwrite; the flush brings out an error
    // such as a full disk.
    if (std::fwrite(bytes.constData(), 1, size, stream) != size || std::fflush(stream) != 0)
        return Error{QStringLiteral("Cannot write standard output: %1").arg(SystemError(errno))};
    return {};
}

// A failure here is not thrown but kept in `failure`, where write() and commit() find it, so a
// caller learns of it from its first call.
PendingSave::PendingSave(const QString &path) : named(path), target(path) {
    const Platform::FileStatus info = Platform::StatusOf(path);
    const bool existing = info.kind != Platform::FileKind::Missing;
    if (existing) {
        if (info.kind != Platform::FileKind::Regular) {
            failure = FileWriteError(path, notRegular(info));
            return;
        }
        // Through a symbolic link, the file it leads to is replaced and the link stays.
        target = Platform::Resolved(path);
    } else if (info.error != ENOENT) {
        failure = FileWriteError(path, SystemError(info.error));
        return;
    }
    // The temporary file lies in the folder of the resolved target, not of the link, because a
    // rename cannot cross file systems.
    const QFileInfo where(target);
    int error = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // For notes.txt this gives a name such as .notes.txt.k3x9ab, with a new suffix on each
        // attempt.
        temporary = where.dir().filePath(u'.' + where.fileName() + u'.' + randomSuffix());
        // O_EXCL makes an existing name fail with EEXIST, which alone leads to another attempt.
        // When a file is being replaced, the new one is open to its owner only until the old
        // permissions are copied, so private contents are not exposed meanwhile.
        fd = Platform::OpenFile(temporary, O_WRONLY | O_CREAT | O_EXCL, existing ? 0600 : 0666);
        // Saved at once, since later calls may change errno.
        error = errno;
        if (fd < 0 && error != EEXIST)
            break;
    }
    if (fd < 0) {
        // discard() removes whatever this names, and after a collision that would be a file
        // belonging to someone else.
        temporary.clear();
        failure = FileWriteError(path, SystemError(error));
        return;
    }
    // Encoded now, because the signal handler may not allocate or convert. Registered only once
    // the file has been created by this save.
    registerPending(QFile::encodeName(temporary));
    if (existing)
        Platform::CopyPermissions(fd, info);
}

PendingSave::~PendingSave() {
    // After a successful commit() there is neither descriptor nor temporary name left, so this
    // does nothing.
    discard();
}

int WriteAll(int fd, QByteArrayView bytes) {
    const char *data = bytes.data();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 would otherwise repeat without end. After a short write, say 4 of 10
        // bytes, the loop goes on with the remaining 6.
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        data += written;
        left -= static_cast<size_t>(written);
    }
    return 0;
}

// Reaching the end early is no error: 100 bytes asked for at offset 950 of a 1000-byte file give 0
// and an `into` of 50 bytes. Callers that need them all must check its size.
int ReadAllAt(int fd, QByteArray &into, qint64 offset) {
    qsizetype got = 0;
    while (got < into.size()) {
        const int64_t n = Platform::ReadAt(fd, into.data() + got, into.size() - got, offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        got += n;
    }
    into.resize(got);
    return 0;
}

Result<void> PendingSave::write(const QByteArray &bytes) {
    if (!failure.isEmpty())
        return Error{failure};
    if (const int error = WriteAll(fd, bytes))
        return fail(error);
    return {};
}

Result<void> PendingSave::commit() {
    if (!failure.isEmpty())
        return Error{failure};
    // On disk before it takes the target's place, so that a crash leaves the old file or the new.
    if (const int error = Platform::Flush(fd))
        return fail(error);
    const int closed = Platform::CloseFile(fd);
    // Forgotten even if closing failed, so that discard() does not close a number that may by then
    // belong to another file.
    fd = -1;
    if (closed != 0)
        return fail(errno);
    // A failed rename leaves `temporary` set, and the destructor then removes the file.
    if (const int error = Platform::Replace(temporary, target))
        return fail(error);
    // Only after the rename: a signal before this line finds the temporary name already gone, and
    // the unlink does no harm.
    unregisterPending();
    temporary.clear();
    return {};
}

Error PendingSave::fail(int error) {
    // Names the path the caller gave, not the resolved target or the temporary file.
    failure = FileWriteError(named, SystemError(error));
    return Error{failure};
}

void PendingSave::discard() {
    if (fd >= 0) {
        // Closed first, since Windows does not remove a file that is open in the ordinary way.
        Platform::CloseFile(fd);
        fd = -1;
    }
    if (!temporary.isEmpty()) {
        Platform::Remove(temporary);
        // Unregistered after the removal, so a signal in between still has the path to unlink.
        unregisterPending();
        temporary.clear();
    }
}

Result<void> SaveFileAtomically(const QString &path, const QByteArray &bytes) {
    PendingSave save(path);
    // On an early return the destructor of `save` removes the temporary file.
    if (Result<void> written = save.write(bytes); !written)
        return written;
    return save.commit();
}

void InstallFileSignalHandling() {
    Platform::OnAbruptEnd(removePending);
}

bool LockFile(int fd, FileLock kind, int waitMs, int &error) {
    // A steady clock, so setting the system's time neither shortens nor lengthens the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const int tried = Platform::TryLock(fd, kind == FileLock::Exclusive);
        if (tried == 0)
            return true;
        // Only a lock held elsewhere is worth waiting for; another error ends the wait at once.
        // The deadline is checked after a try, so a `waitMs` of 0 still tries once.
        if (tried != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            error = tried;
            return false;
        }
        // A lock has no deadline of its own; one is held only for one line's append, or while
        // a reader learns the file's size.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void UnlockFile(int fd) {
    Platform::Unlock(fd);
}

bool IsStandardInputName(const QString &path) {
    return path == u"-" || IsStandardInput(path);
}

bool IsStandardOutputName(const QString &path) {
    return path == u"-" || IsStandardOutput(path);
}

QString SystemError(int error) {
    return Platform::ErrorText(error);
}
