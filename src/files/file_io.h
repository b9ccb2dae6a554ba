#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdio>
#include <optional>

// How the program reads and writes files: only regular files (standard input and output where a
// caller offers "-"), inputs of a bounded size, outputs whole or not at all. So no input makes it
// wait forever (a FIFO without a writer, a terminal) or read without end (/dev/zero), and no
// output replaces a device, a FIFO or a folder, or leaves half a file behind.

// The most bytes an input may hold: a cell file, a measurement table, the simulated instrument's
// memory.
inline constexpr qint64 kMaxInputBytes = qint64{64} << 20;
// The most bytes of a settings file, a language file or the window's state file: far more than
// any of them holds, little enough that a wrong file in their place costs nothing.
inline constexpr qint64 kMaxSettingsBytes = qint64{1} << 20;

// The system's words for an errno ("No space left on device").
QString SystemError(int error);

// The one-line messages of a file that cannot be read or written, naming it and the reason.
QString FileReadError(const QString &path, const QString &reason);
QString FileWriteError(const QString &path, const QString &reason);

// Opens `path` with the open(2) `flags` given (close-on-exec and non-blocking added) only when it
// is a regular file, or with O_CREAT none yet: a folder, device, FIFO or socket is refused before
// it is opened, since opening a FIFO waits for its other end, and again once open, should one have
// been put in its place meanwhile. The open descriptor, or why not (naming no file).
Result<int> OpenRegularFile(const QString &path, int flags);

// The whole of a regular file. A folder, device, FIFO or socket is refused without being waited
// on, and so is a file of more than `limit` bytes. The error names the file and the reason.
Result<QByteArray> ReadRegularFile(const QString &path, qint64 limit = kMaxInputBytes);
// Why the file at `path` could not be read as ReadRegularFile(path, limit) would read it, without
// reading it (nothing when it could); a missing file gives the system's reason.
std::optional<QString> RegularFileProblem(const QString &path, qint64 limit = kMaxInputBytes);
// Writes all of `bytes` to the open descriptor, again after an interrupted or short write; the
// errno of a failure (ENOSPC where the descriptor takes nothing more), 0 when all is written.
int WriteAll(int fd, QByteArrayView bytes);
// Reads `into.size()` bytes at `offset` of the open descriptor, again after an interrupted or
// short read; `into` is cut to what there was before the file's end. The errno of a failure, 0
// when read.
int ReadAllAt(int fd, QByteArray &into, qint64 offset);
// An advisory lock of the whole file open at `fd` (flock: one per open file, so two opens in one
// process exclude each other too): exclusive for a writer, shared for a reader. Waits at most
// `waitMs` for another holder to release it; false, with `error` (EWOULDBLOCK when it was held
// all that time), when it cannot be had. Closing the descriptor releases it, as UnlockFile does.
enum class FileLock { Shared, Exclusive };
bool LockFile(int fd, FileLock kind, int waitMs, int &error);
void UnlockFile(int fd);

// Standard input to its end, at most kMaxInputBytes.
Result<QByteArray> ReadStandardInput();

// True when `path` names this process's standard input or output (as /dev/stdin, /dev/stdout
// do) and that is not a regular file, so that it is read or written as "-" would be.
bool IsStandardInput(const QString &path);
bool IsStandardOutput(const QString &path);
// True for "-", which names standard input or output where a file is asked for, and for the
// names above.
bool IsStandardInputName(const QString &path);
bool IsStandardOutputName(const QString &path);

// Writes all of `bytes` to standard output (or `stream`) and flushes it; an error names standard
// output and the reason.
Result<void> WriteStandardOutput(const QByteArray &bytes, std::FILE *stream = stdout);

// Writes all of `bytes` to `path`, or leaves it as it was: the bytes go to a temporary file in
// the same folder, which is flushed to disk and then renamed over the target. Only a regular
// file is replaced (through a symbolic link, its target); a folder, device, FIFO or socket is
// refused. An existing file keeps its permissions. The error names the file and the system's
// reason ("No space left on device").
Result<void> SaveFileAtomically(const QString &path, const QByteArray &bytes);

// A save under way: its temporary file exists from construction until commit() has renamed it
// over the target or the object is destroyed (which removes it). While it exists, a signal that
// ends the process removes it too (see InstallFileSignalHandling). One at a time per process.
class PendingSave {
public:
    explicit PendingSave(const QString &path);
    ~PendingSave();
    PendingSave(const PendingSave &) = delete;
    PendingSave &operator=(const PendingSave &) = delete;

    // Once anything failed, every later call fails the same way.
    Result<void> write(const QByteArray &bytes);
    Result<void> commit();
    QString temporaryPath() const { return temporary; }

private:
    void discard();
    // Keeps the system's `error` as the reason the save failed.
    Error fail(int error);

    QString named;  // as the caller gave it, for messages
    QString target; // the file replaced (where a link leads)
    QString temporary;
    int fd = -1;
    QString failure;
};

// Makes SIGINT, SIGTERM and SIGHUP (where not ignored) remove the temporary file of a save under
// way before they end the process, and a file-size limit fail a write ("File too large") rather
// than end the process with SIGXFSZ. Call once, early, from the program's main thread.
void InstallFileSignalHandling();
