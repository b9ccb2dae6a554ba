/*
 * Each append becomes one background task, and the closure it returns carries the outcome to the
 * caller.
 */
#include "write_log_appender.h"

#include <utility>

WriteLogAppender::WriteLogAppender(QObject *parent) : QObject(parent) {}

void WriteLogAppender::append(const QString &path, const WriteLogEntry &entry, Done done) {
    work.start([path, entry,
                done = std::move(done)](const BackgroundWork::Task &) -> BackgroundWork::Finish {
        const Result<void> logged = AppendWriteLog(path, entry);
        // Without a callback the outcome, even a failure, is dropped here.
        if (!done)
            return nullptr;
        return [logged, done] { done(logged); };
    });
}
