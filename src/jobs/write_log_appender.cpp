#include "write_log_appender.h"

WriteLogAppender::WriteLogAppender(QObject *parent) : QObject(parent) {}

WriteLogAppender::~WriteLogAppender() {
    for (auto &[id, thread] : appending)
        thread.join();
}

void WriteLogAppender::append(const QString &path, const WriteLogEntry &entry, Done done) {
    const int id = nextId++;
    // The thread posts its outcome as the last thing it does; the owner's thread joins it then.
    appending.emplace(id, std::thread([this, id, path, entry, done = std::move(done)] {
                          const Result<void> logged = AppendWriteLog(path, entry);
                          calls.post([this, id, logged, done] {
                              const auto ended = appending.find(id);
                              ended->second.join();
                              appending.erase(ended);
                              if (done)
                                  done(logged);
                          });
                      }));
}
