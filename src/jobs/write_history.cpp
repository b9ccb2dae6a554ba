#include "write_history.h"

#include <QFileInfo>

#include <algorithm>

QStringList WriteHistory::serials() const {
    QStringList found;
    for (const WriteLogEntry &entry : entries)
        found << entry.serial;
    found.removeDuplicates();
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<size_t> WriteHistory::ofSerial(const QString &serial) const {
    std::vector<size_t> found;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (serial.isEmpty() || entries[i].serial == serial)
            found.push_back(i);
    }
    return found;
}

Result<WriteHistory> ReadWriteHistory(const QString &path) {
    WriteHistory history;
    // A log is made by the first write; before it there is nothing to show, which is no fault.
    // Anything else at the path (a folder, a file that cannot be read) is told as ReadWriteLog
    // tells it.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return history;
    const Result<size_t> passedOver =
        ReadWriteLog(path, [&](const WriteLogEntry &entry) { history.entries.push_back(entry); });
    if (!passedOver)
        return Error{passedOver.error()};
    history.passedOver = *passedOver;
    std::reverse(history.entries.begin(), history.entries.end());
    return history;
}
