#pragma once

// What differs between Linux and Windows below the window and the CLI, in one place: how files
// are opened, read at an offset, flushed, locked and replaced; who runs the program; how a thread
// wakes the owner's event loop; how a decimal text becomes a number whatever the locale.
// platform_posix.cpp and platform_windows.cpp implement it; the build takes the one of its
// target. Files are named by their paths and used through C file descriptors on both.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>

namespace Platform {

// Opens `path` as open() does with `flags` (O_RDONLY, O_RDWR, O_CREAT, O_EXCL, O_APPEND, …) and
// `mode` for a new file; what the platform needs besides is added: close-on-exec and no blocking
// on a FIFO on Linux, binary mode on Windows. The descriptor, or -1 with errno set.
int OpenFile(const QString &path, int flags, int mode = 0644);
int CloseFile(int fd);

enum class FileKind {
    Missing, // nothing by that name (errno ENOENT or ENOTDIR), or it could not be looked at
    Regular,
    Folder,
    Other, // a FIFO, a device, a socket; on Windows also the device names CON, NUL, COM1, …
};

struct FileStatus {
    FileKind kind = FileKind::Missing;
    int error = 0; // errno when the file could not be looked at (kind Missing)
    // Which file it is: the same pair for the same file, whatever the name it was reached by.
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0; // since the epoch
    int permissions = 0;    // the mode's permission bits, where the platform keeps them
};

// The file that `path` names, symbolic links followed.
FileStatus StatusOf(const QString &path);
// The file open as `fd`.
FileStatus StatusOf(int fd);

// Reads up to `size` bytes at `offset` without moving the file's position; the bytes read, 0 at
// the end, or -1 with errno set.
int64_t ReadAt(int fd, char *data, int64_t size, int64_t offset);
// The file's size, the position moved to its end; -1 with errno set on failure.
int64_t SeekToEnd(int fd);
// 0, or the errno of the failure.
int Truncate(int fd, int64_t size);
// Puts what was written on the disk before it returns: 0, or the errno of the failure (none
// where the file system cannot be flushed).
int Flush(int fd);

// An advisory lock on the whole file, taken now or not at all: 0, EWOULDBLOCK where another
// holds it, else the errno. On Windows, whose locks are mandatory, a byte range far past any
// data is locked, so that readers that do not lock still read every byte.
int TryLock(int fd, bool exclusive);
void Unlock(int fd);

// Gives `from` the name `to`, replacing a file there in one step: 0, or the errno. On Windows a
// file that another program holds open cannot be replaced: EBUSY, which ErrorText words so.
int Replace(const QString &from, const QString &to);
// 0, or the errno.
int Remove(const QString &path);
// The file that `path` leads to through symbolic links; `path` itself when none or no such file.
QString Resolved(const QString &path);
// Gives `fd` the permissions of `like` where the platform keeps them.
void CopyPermissions(int fd, const FileStatus &like);

// What the errno `error` means, as the system words it; on Windows EBUSY says that another
// program holds the file open.
QString ErrorText(int error);

// The login name of the user the program runs as, never empty: on Linux the effective user's,
// from the password database (not from $USER, which anyone may set), "uid N" for a user the
// database does not know; on Windows the account's (GetUserName).
QString LoginName();
// Whether the system clock is kept synchronised with a time source, as far as the system says.
enum class ClockState { Synchronized, Unsynchronized, Unknown };
// Linux: the kernel's clock status (adjtimex: unsynchronised when it says so). Windows: the time
// service's settings (unsynchronised when it is told not to synchronise or is disabled; it keeps
// no status a program can read without rights, so unknown otherwise).
ClockState ClockStatus();

// The user's home folder: on Linux $HOME, else the one the password database gives the effective
// user (a service or a container may run without HOME); on Windows %USERPROFILE%. Empty when
// none is an absolute path.
QString HomeFolder();

// The folders where the program keeps its files outside its own folder, each without the
// program's subfolder; a relative value counts as unset, and empty (none) is returned then.
//   Linux: the user's settings in $XDG_CONFIG_HOME (~/.config), the system's in each folder of
//   $XDG_CONFIG_DIRS separated by ':' (/etc/xdg when none is left), what it remembers and logs in
//   $XDG_STATE_HOME (~/.local/state).
//   Windows: %APPDATA%, %PROGRAMDATA% and %LOCALAPPDATA%, else the shell's known folders.
QString UserSettingsFolder();
QStringList SystemSettingsFolders();
QString UserStateFolder();
// Whether `exeDir` is where the program was installed, so that no settings beside it count: on
// Linux a folder under /usr (the package's), on Windows the folder that the installer's registry
// key (HKEY_CURRENT_USER, else HKEY_LOCAL_MACHINE, Software\kesta9-uc, InstallDir) names. A
// build or a copied folder, such as the portable zip, keeps its settings beside the program.
bool InstalledProgramFolder(const QString &exeDir);

// A descriptor another thread writes to, to wake the owner's event loop, which a socket
// notifier watches; -1 where the platform has none (then Qt's event queue carries the wake-up).
int MakeWakeDescriptor();
void Wake(int wake);
void Drained(int wake);
void CloseWakeDescriptor(int wake);

// `text` (digits, '.', an exponent) as a long double, with '.' as the decimal separator
// whatever locale is in force; end as strtold gives it.
long double DecimalToLongDouble(const char *text, char **end);

// What `cleanup` does (async-signal-safe calls only) is done when the process is ended from
// outside before it ends as it would have: SIGINT, SIGTERM and SIGHUP on Linux (a signal the
// caller chose to ignore stays ignored; past a file-size limit a write fails with EFBIG instead of
// ending the process), Ctrl+C, Ctrl+Break and the console's closing on Windows.
void OnAbruptEnd(void (*cleanup)());

// Whether the arguments in main's argv are the names as the system keeps them (Linux: bytes, to
// be checked as UTF-8); false where they are a lossy translation and Qt reads the true ones
// itself (Windows: the ANSI code page, Qt takes the wide command line).
bool ArgumentsAreNames();

// The standard streams carry bytes as they are: no line-end translation (Windows).
void UseBinaryStandardStreams();

} // namespace Platform
