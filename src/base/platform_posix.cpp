// The platform below the faces on Linux (and other POSIX systems).

#include "platform.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/timex.h>
#include <unistd.h>

namespace {
// Callers use the returned bytes as a temporary, which lives until the end of the full expression
// and so through the system call.
QByteArray native(const QString &path) {
    return QFile::encodeName(path);
}

Platform::FileStatus statusFrom(const struct stat &info) {
    Platform::FileStatus status;
    status.kind = S_ISREG(info.st_mode)   ? Platform::FileKind::Regular
                  : S_ISDIR(info.st_mode) ? Platform::FileKind::Folder
                                          : Platform::FileKind::Other;
    status.device = static_cast<uint64_t>(info.st_dev);
    status.inode = static_cast<uint64_t>(info.st_ino);
    status.size = static_cast<int64_t>(info.st_size);
    // Widened before the multiplication, so that a 32-bit time_t cannot overflow: 2 s and 5 ns
    // give 2000000005.
    status.modifiedNs =
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    // Drops the file type and keeps the set-id, sticky and rwx bits: 0100644 becomes 0644.
    status.permissions = static_cast<int>(info.st_mode & 07777);
    return status;
}

// Takes its reason from errno, so it has to run straight after the failing call, before anything
// else can overwrite it.
Platform::FileStatus failed() {
    Platform::FileStatus status;
    status.error = errno;
    return status;
}
} // namespace

namespace Platform {

// For a new file the process's umask still takes bits away from `mode`. O_NOCTTY keeps a terminal
// named by `path` from becoming the controlling terminal of the process.
int OpenFile(const QString &path, int flags, int mode) {
    // No blocking: a FIFO put where a file was expected must not hang the program in open().
    return ::open(native(path).constData(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                  static_cast<mode_t>(mode));
}

int CloseFile(int fd) {
    return ::close(fd);
}

FileStatus StatusOf(const QString &path) {
    struct stat info {};
    return ::stat(native(path).constData(), &info) == 0 ? statusFrom(info) : failed();
}

FileStatus StatusOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? statusFrom(info) : failed();
}

// pread may give fewer bytes than asked for before the end of the file, so a short count alone
// does not mean the end; 0 does when `size` is above 0.
int64_t ReadAt(int fd, char *data, int64_t size, int64_t offset) {
    return ::pread(fd, data, static_cast<size_t>(size), static_cast<off_t>(offset));
}

int64_t SeekToEnd(int fd) {
    return ::lseek(fd, 0, SEEK_END);
}

int Truncate(int fd, int64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int Flush(int fd) {
    if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS)
        return 0; // a file system that cannot be flushed (a pipe, a read-only mount)
    return errno;
}

// flock ties the lock to the open file description: a second open of the same file conflicts even
// within this process, while a duplicated descriptor shares the lock. Changing between shared and
// exclusive is not atomic, so a failed change can lose the lock already held.
int TryLock(int fd, bool exclusive) {
    for (;;) {
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return 0;
        // An interrupted call says nothing about the lock, so it is tried again.
        if (errno != EINTR)
            return errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
    }
}

void Unlock(int fd) {
    ::flock(fd, LOCK_UN);
}

// rename works within one file system; across two it fails with EXDEV, so the new file has to be
// written on the same one as its target.
int Replace(const QString &from, const QString &to) {
    return ::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

int Remove(const QString &path) {
    return ::unlink(native(path).constData()) == 0 ? 0 : errno;
}

QString Resolved(const QString &path) {
    // realpath requires room for PATH_MAX bytes when it is given a buffer.
    char resolved[PATH_MAX];
    if (::realpath(native(path).constData(), resolved))
        return QFile::decodeName(resolved);
    return path;
}

void CopyPermissions(int fd, const FileStatus &like) {
    (void)::fchmod(fd, static_cast<mode_t>(like.permissions));
}

QString LoginName() {
    const uid_t uid = ::geteuid();
    // getpwuid returns storage that a later call may overwrite, so the name is copied into a
    // QString at once.
    if (const struct passwd *user = ::getpwuid(uid); user && user->pw_name && user->pw_name[0])
        return QString::fromLocal8Bit(user->pw_name);
    return QStringLiteral("uid %1").arg(uid);
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

ClockState ClockStatus() {
    // Read only: no mode bit is set, so no right is needed and nothing changes.
    timex status{};
    const int state = ::adjtimex(&status);
    if (state == -1)
        return ClockState::Unknown;
    // Either sign is enough: the returned clock state or the status flag.
    return state == TIME_ERROR || (status.status & STA_UNSYNC) != 0 ? ClockState::Unsynchronized
                                                                    : ClockState::Synchronized;
}

QString HomeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    // A relative HOME is passed over, since it would change meaning with the working directory;
    // the password database is asked instead.
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return QDir::cleanPath(home);
    if (const struct passwd *user = ::getpwuid(::geteuid());
        user && user->pw_dir && user->pw_dir[0] == '/')
        return QDir::cleanPath(QFile::decodeName(user->pw_dir));
    return QString();
}

namespace {
// The folder named by the XDG variable `variable`, else `fallback` under the home folder.
QString xdgFolder(const char *variable, const char *fallback) {
    const QString value = qEnvironmentVariable(variable);
    // With the variable set to "cfg", which is relative, and /home/a as home, the fallback
    // ".config" gives "/home/a/.config".
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    const QString home = HomeFolder();
    if (home.isEmpty())
        return QString();
    // The root as home gives "/.config", not "//.config".
    return (home == u'/' ? QString() : home) + u'/' + QLatin1String(fallback);
}
} // namespace

QString UserSettingsFolder() {
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

QStringList SystemSettingsFolders() {
    QStringList folders;
    const QStringList listed =
        qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    // The listed order is kept: "/etc/a:rel::/opt/b/" gives "/etc/a" and "/opt/b".
    for (const QString &folder : listed) {
        if (QDir::isAbsolutePath(folder))
            folders << QDir::cleanPath(folder);
    }
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg");
    return folders;
}

QString UserStateFolder() {
    return xdgFolder("XDG_STATE_HOME", ".local/state");
}

bool InstalledProgramFolder(const QString &exeDir) {
    // The slash after "usr" keeps a folder such as "/usrdata" from matching. Cleaning comes first,
    // so "/usr/../opt/x" is compared as "/opt/x".
    return QDir::cleanPath(exeDir).startsWith(QLatin1String("/usr/"));
}

int MakeWakeDescriptor() {
    return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

// Adds 1 to the eventfd's counter, which makes it readable. The result can be ignored when the
// counter is full, since the descriptor is then readable already.
void Wake(int wake) {
    const uint64_t one = 1;
    (void)!::write(wake, &one, sizeof one);
}

// One read returns the whole count and sets it to zero, so three wake-ups before it are cleared
// together. With the count at zero the non-blocking read returns at once.
void Drained(int wake) {
    uint64_t count = 0;
    (void)!::read(wake, &count, sizeof count);
}

void CloseWakeDescriptor(int wake) {
    ::close(wake);
}

// The locale object is made on the first call and kept for the life of the process; initialising a
// function's static is thread-safe, so first calls may race.
long double DecimalToLongDouble(const char *text, char **end) {
    // The window runs in the user's locale, whose decimal separator may be a comma.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return ::strtold_l(text, end, c);
}

namespace {
void (*abruptEndCleanup)() = nullptr;

// The signal is blocked while its own handler runs, so the raised one stays pending and takes
// effect on return. By then the default action is back, which keeps the handler from being entered
// again.
extern "C" void cleanUpAndEnd(int signal) {
    abruptEndCleanup();
    // The process ends by the signal as it would have without this handler.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}
} // namespace

void OnAbruptEnd(void (*cleanup)()) {
    // Set before any handler is installed, because the handler calls it without a null check.
    abruptEndCleanup = cleanup;
    ::signal(SIGXFSZ, SIG_IGN);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        // Under nohup, for instance, SIGHUP arrives here as ignored and keeps that setting, while
        // SIGINT and SIGTERM are still judged on their own.
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue; // a signal the caller chose to ignore stays ignored
        struct sigaction handler {};
        handler.sa_handler = cleanUpAndEnd;
        // With an empty mask another of these signals can interrupt the handler, so `cleanup` has
        // to bear being entered a second time.
        sigemptyset(&handler.sa_mask);
        ::sigaction(signal, &handler, nullptr);
    }
}

bool ArgumentsAreNames() {
    return true;
}

void UseBinaryStandardStreams() {}

} // namespace Platform
