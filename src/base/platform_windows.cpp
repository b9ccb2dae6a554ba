// The platform below the faces on Windows (built with MinGW-w64, whose C library gives the file
// descriptors; the rest through the Windows API).

#include "platform.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

namespace {
std::wstring wide(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// errno for the Windows error of the last call.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
        return EBUSY; // another program holds it open
    case ERROR_LOCK_VIOLATION:
        return EWOULDBLOCK;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    default:
        return EIO;
    }
}

int64_t nanosecondsSinceEpoch(const FILETIME &time) {
    // A FILETIME counts 100 ns since 1601-01-01.
    const int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    constexpr int64_t kEpochTicks = 116444736000000000LL;
    return (ticks - kEpochTicks) * 100;
}

// The lock covers one byte far past any data: Windows locks are mandatory, and the bytes readers
// read must stay readable while an append holds the lock.
constexpr DWORD kLockOffsetHigh = 0x7fffffff;
} // namespace

namespace Platform {

int OpenFile(const QString &path, int flags, int mode) {
    const int fd = ::_wopen(wide(path).c_str(), flags | _O_BINARY | _O_NOINHERIT,
                            (mode & 0200) ? (_S_IREAD | _S_IWRITE) : _S_IREAD);
    if (fd < 0)
        return fd;
    // A device name (CON, NUL, COM1, …) opens as a device, not as a file on the disk.
    if (::GetFileType(handleOf(fd)) != FILE_TYPE_DISK) {
        ::_close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

int CloseFile(int fd) {
    return ::_close(fd);
}

FileStatus StatusOf(int fd) {
    FileStatus status;
    const HANDLE handle = handleOf(fd);
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        status.kind = FileKind::Other;
        return status;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        status.error = errnoOf(::GetLastError());
        return status;
    }
    status.kind =
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
    status.device = info.dwVolumeSerialNumber;
    status.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    status.size = (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    status.modifiedNs = nanosecondsSinceEpoch(info.ftLastWriteTime);
    status.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644;
    return status;
}

FileStatus StatusOf(const QString &path) {
    // Opened for its attributes only, folders too (backup semantics), links followed.
    const HANDLE handle =
        ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        FileStatus status;
        status.error = errnoOf(::GetLastError());
        return status;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    if (fd < 0) {
        ::CloseHandle(handle);
        FileStatus status;
        status.error = EMFILE;
        return status;
    }
    const FileStatus status = StatusOf(fd);
    ::_close(fd);
    return status;
}

int64_t ReadAt(int fd, char *data, int64_t size, int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xffffffff);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<int64_t>(size, 1 << 30));
    if (::ReadFile(handleOf(fd), data, wanted, &got, &at))
        return got;
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF)
        return 0;
    errno = errnoOf(error);
    return -1;
}

int64_t SeekToEnd(int fd) {
    return ::_lseeki64(fd, 0, SEEK_END);
}

int Truncate(int fd, int64_t size) {
    return ::_chsize_s(fd, size);
}

int Flush(int fd) {
    return ::FlushFileBuffers(handleOf(fd)) ? 0 : errnoOf(::GetLastError());
}

int TryLock(int fd, bool exclusive) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (::LockFileEx(handleOf(fd), flags, 0, 1, 0, &at))
        return 0;
    const DWORD error = ::GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK
                                                                      : errnoOf(error);
}

void Unlock(int fd) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    ::UnlockFileEx(handleOf(fd), 0, 1, 0, &at);
}

int Replace(const QString &from, const QString &to) {
    // Fails where another program holds the file open without sharing its deletion: the caller
    // says so, and the temporary file goes.
    if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return errnoOf(::GetLastError());
}

int Remove(const QString &path) {
    return ::DeleteFileW(wide(path).c_str()) ? 0 : errnoOf(::GetLastError());
}

QString Resolved(const QString &path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

void CopyPermissions(int fd, const FileStatus &like) {
    Q_UNUSED(fd);
    Q_UNUSED(like); // a new file on Windows takes the folder's access rules
}

QString ErrorText(int error) {
    // The C library's text for EBUSY ("Resource device") tells an operator nothing.
    if (error == EBUSY)
        return QStringLiteral("another program holds the file open; close it there and try again");
    return QString::fromLocal8Bit(std::strerror(error));
}

QString LoginName() {
    wchar_t name[257] = {};
    DWORD size = 257;
    if (::GetUserNameW(name, &size) && name[0])
        return QString::fromWCharArray(name);
    return QStringLiteral("unknown user");
}

ClockState ClockStatus() {
    // The time service's own settings: "NoSync" as its type, or the service disabled (start 4),
    // keep the clock from being synchronised. Anything else may synchronise, which the service
    // does not tell a program without rights.
    wchar_t type[64] = {};
    DWORD size = sizeof type - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE,
                       L"SYSTEM\\CurrentControlSet\\Services\\W32Time\\Parameters", L"Type",
                       RRF_RT_REG_SZ, nullptr, type, &size) == ERROR_SUCCESS &&
        QString::fromWCharArray(type).compare(u"NoSync", Qt::CaseInsensitive) == 0)
        return ClockState::Unsynchronized;
    DWORD start = 0;
    size = sizeof start;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\W32Time",
                       L"Start", RRF_RT_REG_DWORD, nullptr, &start, &size) == ERROR_SUCCESS &&
        start == SERVICE_DISABLED)
        return ClockState::Unsynchronized;
    return ClockState::Unknown;
}

QString HomeFolder() {
    const QString profile = qEnvironmentVariable("USERPROFILE");
    return profile.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(profile));
}

namespace {
// A folder as the program names paths: '/' between the names, no trailing one.
QString folderName(const QString &native) {
    return QDir::cleanPath(QDir::fromNativeSeparators(native));
}

// The folder that the environment variable `variable` names, else the shell's known folder
// `id` (a service may run without the variables); empty when neither is an absolute path.
QString knownFolder(const char *variable, const KNOWNFOLDERID &id) {
    if (const QString value = folderName(qEnvironmentVariable(variable));
        !value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    wchar_t *path = nullptr;
    QString folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)))
        folder = folderName(QString::fromWCharArray(path));
    ::CoTaskMemFree(path);
    return QDir::isAbsolutePath(folder) ? folder : QString();
}

// The folder the installer wrote into `root`\Software\kesta9-uc as InstallDir; empty if none.
QString installedFolder(HKEY root) {
    wchar_t value[MAX_PATH + 1] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    if (::RegGetValueW(root, L"Software\\kesta9-uc", L"InstallDir", RRF_RT_REG_SZ, nullptr, value,
                       &size) != ERROR_SUCCESS)
        return QString();
    return folderName(QString::fromWCharArray(value));
}
} // namespace

QString UserSettingsFolder() {
    return knownFolder("APPDATA", FOLDERID_RoamingAppData);
}

QStringList SystemSettingsFolders() {
    const QString folder = knownFolder("PROGRAMDATA", FOLDERID_ProgramData);
    return folder.isEmpty() ? QStringList() : QStringList{folder};
}

QString UserStateFolder() {
    return knownFolder("LOCALAPPDATA", FOLDERID_LocalAppData);
}

bool InstalledProgramFolder(const QString &exeDir) {
    const QString folder = folderName(exeDir);
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        if (const QString installed = installedFolder(root);
            !installed.isEmpty() && installed.compare(folder, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int MakeWakeDescriptor() {
    return -1; // a socket notifier watches sockets only: Qt's event queue wakes the owner
}

void Wake(int) {}
void Drained(int) {}
void CloseWakeDescriptor(int) {}

long double DecimalToLongDouble(const char *text, char **end) {
    // MinGW's own conversion, which reads '.' as the C locale does; the program never changes
    // the C library's locale on Windows.
    return ::__mingw_strtold(text, end);
}

namespace {
void (*abruptEndCleanup)() = nullptr;

BOOL WINAPI cleanUpAndEnd(DWORD) {
    abruptEndCleanup();
    return FALSE; // the handlers before, and in the end the system's, end the process
}
} // namespace

void OnAbruptEnd(void (*cleanup)()) {
    abruptEndCleanup = cleanup;
    ::SetConsoleCtrlHandler(cleanUpAndEnd, TRUE);
}

bool ArgumentsAreNames() {
    return false;
}

void UseBinaryStandardStreams() {
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
}

} // namespace Platform
