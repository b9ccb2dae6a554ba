#include "write_log.h"

#include "file_io.h"
#include "json_cells.h"
#include "program_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

QByteArray WriteLogLine(const WriteLogEntry &entry) {
    QJsonObject object;
    object.insert(QStringLiteral("time"), entry.time.toUTC().toString(Qt::ISODateWithMs));
    object.insert(QStringLiteral("version"), QStringLiteral(KESTA_VERSION));
    object.insert(QStringLiteral("vendor"), entry.vendor);
    object.insert(QStringLiteral("product"), entry.product);
    object.insert(QStringLiteral("serial"), entry.serial);
    object.insert(QStringLiteral("source"), entry.source);
    object.insert(QStringLiteral("outcome"), entry.outcome);
    if (entry.verified) {
        QJsonObject verification;
        verification.insert(QStringLiteral("equal"), *entry.verified);
        verification.insert(QStringLiteral("differences"),
                            QJsonArray::fromStringList(entry.differences));
        object.insert(QStringLiteral("verification"), verification);
    } else {
        object.insert(QStringLiteral("verification"), QJsonValue::Null);
    }
    // The cells as convert writes them (numbers in their shortest exact form), not as a double
    // would print them.
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    line.chop(1); // the closing brace
    return line + ",\"cells\":" + CellsToJson(entry.cells, JsonLayout::OneLine) + '}';
}

QString WriteLogPath(const Settings &settings, const QString &settingsDir) {
    if (!settings.logEnabled)
        return QString();
    if (!settings.logFile.isEmpty())
        return QDir(settingsDir).filePath(settings.logFile);
    return XdgFolder("XDG_STATE_HOME", ".local/state") + QStringLiteral("/kesta9-uc/writes.jsonl");
}

Result<void> AppendWriteLog(const QString &path, const WriteLogEntry &entry) {
    auto fail = [&path](int error) { return Error{FileWriteError(path, systemError(error))}; };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Error{FileWriteError(path, QStringLiteral("its folder cannot be made"))};
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(errno);
    // The lock keeps another program's line from landing in the middle of this one, also should
    // the kernel take it in more than one piece.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            return fail(error);
        }
    }
    // A line that cannot be written whole is taken back, so that the log stays whole lines.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    const QByteArray line = WriteLogLine(entry) + '\n';
    const char *data = line.constData();
    size_t left = static_cast<size_t>(line.size());
    int error = 0;
    while (left > 0 && error == 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : ENOSPC;
            break;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    if (error != 0 && end >= 0 && left < static_cast<size_t>(line.size()) &&
        ::ftruncate(fd, end) != 0) {
        // The part stays; the failure is reported all the same, and readers pass over it.
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd); // releases the lock
    if (error != 0)
        return fail(error);
    return {};
}

Result<std::vector<QJsonObject>> ReadWriteLog(const QString &path) {
    const Result<QByteArray> bytes = ReadRegularFile(path);
    if (!bytes)
        return Error{bytes.error()};
    std::vector<QJsonObject> entries;
    for (const QByteArray &line : bytes->split('\n')) {
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            entries.push_back(document.object());
    }
    return entries;
}
