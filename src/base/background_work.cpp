#include "background_work.h"

#include <utility>

void BackgroundWork::Task::post(std::function<void()> call) const {
    calls.post([token = token, call = std::move(call)] {
        if (!token.stop_requested())
            call();
    });
}

BackgroundWork::BackgroundWork(QObject *parent) : QObject(parent) {}

BackgroundWork::~BackgroundWork() {
    stop();
}

void BackgroundWork::start(Work work) {
    const quint64 id = nextId++;
    running.emplace(id, std::jthread([this, id, work = std::move(work)](std::stop_token token) {
                        Finish finish = work(Task(calls, std::move(token)));
                        // The last thing the thread does: the owner's thread joins it when this
                        // runs. A piece stopped meanwhile was joined and taken out by stop().
                        calls.post([this, id, finish = std::move(finish)] {
                            const auto ended = running.find(id);
                            if (ended == running.end())
                                return;
                            ended->second.join();
                            running.erase(ended);
                            if (finish)
                                finish();
                        });
                    }));
}

void BackgroundWork::stop() {
    // Every piece is asked first, so that they end together; then each is joined.
    for (auto &[id, thread] : running)
        thread.request_stop();
    running.clear();
}
