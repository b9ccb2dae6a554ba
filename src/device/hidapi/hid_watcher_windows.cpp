// The device watcher on Windows: hidapi's enumeration at a pace, on the watcher's thread.

#include "hid_watcher.h"

#include <algorithm>

HidWatcher::HidWatcher(Report report, std::chrono::milliseconds interval, HidWatcherSources sources)
    : report(std::move(report)), interval(std::min(interval, kWindowsPace)),
      sources(std::move(sources)) {
    thread = std::thread([this] { run(); });
}

HidWatcher::~HidWatcher() {
    stopping = true;
    wake();
    thread.join();
}

void HidWatcher::SurveyNow() {
    surveyRequested = true;
    wake();
}

// The flags are set before this lock is taken. The waiting thread holds it from testing them until
// it sleeps, so the notification cannot fall between the two and leave a request to wait out the
// interval.
void HidWatcher::wake() {
    std::lock_guard guard(sleepLock);
    wakeUp.notify_all();
}

void HidWatcher::listen() {}

void HidWatcher::run() {
    while (!stopping) {
        survey();
        std::unique_lock guard(sleepLock);
        wakeUp.wait_for(guard, interval, [this] { return stopping || surveyRequested; });
    }
}
