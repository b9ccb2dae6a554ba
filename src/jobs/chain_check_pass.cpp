#include "chain_check_pass.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

#include <sys/stat.h>

ChainCheckPass::ChainCheckPass(QObject *parent) : QObject(parent) {}

ChainCheckPass::~ChainCheckPass() {
    stopping = true;
    if (checking.joinable())
        checking.join();
}

std::optional<ChainCheckPass::Stamp> ChainCheckPass::stampOf(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Stamp{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
                 static_cast<qint64>(info.st_size),
                 static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void ChainCheckPass::check(const QString &logPath, bool fromStart) {
    if (checking.joinable()) {
        if (logPath == path && !fromStart) {
            again = true; // once the check under way has ended
            return;
        }
        stopping = true; // another log, or from the start: the check under way is of no use
        checking.join();
        stopping = false;
        again = false;
    }
    if (fromStart || logPath != path) {
        checker = LogChainChecker();
        checkedStamp.reset();
        checkedOnce = false;
    }
    path = logPath;
    start();
}

void ChainCheckPass::start() {
    const std::optional<Stamp> now = stampOf(path);
    if (checkedOnce && now == checkedStamp)
        return; // the file is as it was checked: the verdict stands
    const QString logPath = path;
    const int id = ++generation; // what a check stopped before still hands back is dropped
    checking = std::thread([this, logPath, id, now, checker = checker]() mutable {
        // No log yet is an empty chain, and whole.
        Result<void> read;
        bool anew = false;
        if (now || QFileInfo(logPath).isSymLink()) {
            Result<LogChainChecker::Reading> reading = checker.readOn(logPath, &stopping);
            if (reading && *reading == LogChainChecker::Reading::Rewritten) {
                anew = true;
                checker = LogChainChecker();
                reading = checker.readOn(logPath, &stopping);
            }
            if (!reading)
                read = Error{reading.error()};
            else if (*reading == LogChainChecker::Reading::Stopped)
                return;
        } else {
            checker = LogChainChecker();
        }
        if (stopping)
            return;
        calls.post(
            [this, id, now, read = std::move(read), anew, checker = std::move(checker)]() mutable {
                if (id != generation)
                    return;
                checking.join();
                if (!read) {
                    emit failed(read.error());
                } else {
                    this->checker = std::move(checker);
                    checkedStamp = now;
                    checkedOnce = true;
                    if (anew)
                        emit rewritten();
                    emit checked(this->checker.result());
                }
                if (std::exchange(again, false))
                    start();
            });
    });
}
