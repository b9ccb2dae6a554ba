/*
 * Runs a LogChainChecker over the write log in the background and keeps its state, so that the
 * next check can go on from there. check() settles which file and from where, start() compares
 * stamps and hands a copy of the checker to the worker, and the closure the worker returns stores
 * the outcome and emits the signals.
 */
#include "chain_check_pass.h"

#include "base/platform.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

ChainCheckPass::ChainCheckPass(QObject *parent) : QObject(parent) {}

std::optional<ChainCheckPass::Stamp> ChainCheckPass::stampOf(const QString &path) {
    const Platform::FileStatus info = Platform::StatusOf(path);
    if (info.kind == Platform::FileKind::Missing)
        return std::nullopt;
    return Stamp{.device = info.device,
                 .inode = info.inode,
                 .size = info.size,
                 .modifiedNs = info.modifiedNs};
}

void ChainCheckPass::check(const QString &logPath, bool fromStart) {
    if (work.isRunning()) {
        if (logPath == path && !fromStart) {
            again = true; // once the check under way has ended
            return;
        }
        work.stop(); // another log, or from the start: the check under way is of no use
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
    // `checkedOnce` is needed because a missing log has an empty stamp too, equal to the one
    // before any check. No signal is emitted on this way out.
    if (checkedOnce && now == checkedStamp)
        return; // the file is as it was checked: the verdict stands
    work.start([this, logPath = path, now, checker = checker](
                   const BackgroundWork::Task &task) mutable -> BackgroundWork::Finish {
        // No log yet is an empty chain, and whole.
        Result<void> read;
        bool anew = false;
        // A link whose target is missing has no stamp either, but it goes to readOn instead of
        // passing for an empty log.
        if (now || QFileInfo(logPath).isSymLink()) {
            Result<LogChainChecker::Reading> reading = checker.readOn(logPath, task.stopToken());
            if (reading && *reading == LogChainChecker::Reading::Rewritten) {
                anew = true;
                checker = LogChainChecker();
                reading = checker.readOn(logPath, task.stopToken());
            }
            if (!reading)
                read = Error{reading.error()};
            else if (*reading == LogChainChecker::Reading::Stopped)
                return nullptr;
        } else {
            checker = LogChainChecker();
        }
        return [this, now, read = std::move(read), anew, checker = std::move(checker)]() mutable {
            if (!read) {
                emit failed(read.error());
            } else {
                this->checker = std::move(checker);
                // The stamp was taken before the reading, so lines appended meanwhile make the
                // next stamp differ and are checked then. After a failure neither stamp nor
                // checker changes, and the next check tries again.
                checkedStamp = now;
                checkedOnce = true;
                if (anew)
                    emit rewritten();
                emit checked(this->checker.result());
            }
            if (std::exchange(again, false))
                start();
        };
    });
}
