// Work done on threads of its own, its calls handed back to the owner's thread: in order, dropped
// once the work is stopped, the last one after the thread has been joined; the owner going away
// waits for the work it started.

#include "base/background_work.h"
#include "support.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {
using Task = BackgroundWork::Task;
using Finish = BackgroundWork::Finish;

// Set when the thread it belongs to ends, before a join of that thread returns.
struct ThreadEndMark {
    std::atomic<bool> *ended = nullptr;
    ~ThreadEndMark() {
        if (ended)
            ended->store(true);
    }
};
thread_local ThreadEndMark threadEnd;

// A piece's calls run on the owner's thread in the order posted, then its last call, once its
// thread has ended and been joined: there the work no longer runs, and may start another piece.
TEST(BackgroundWorkTest, CallsRunInOrderAndTheLastAfterTheJoin) {
    BackgroundWork work;
    QThread *const owner = QThread::currentThread();
    std::vector<int> ran; // touched on the owner's thread only
    int offThread = 0;
    std::atomic<bool> threadEnded = false;
    bool endedBeforeLast = false;
    bool runningInLast = true;
    bool secondDone = false;
    work.start([&](const Task &task) -> Finish {
        threadEnd.ended = &threadEnded;
        for (int i = 0; i < 100; ++i) {
            task.post([&, i] {
                offThread += QThread::currentThread() != owner ? 1 : 0;
                ran.push_back(i);
            });
        }
        return [&] {
            offThread += QThread::currentThread() != owner ? 1 : 0;
            ran.push_back(-1);
            endedBeforeLast = threadEnded.load();
            runningInLast = work.isRunning();
            work.start([&](const Task &) -> Finish { return [&] { secondDone = true; }; });
        };
    });
    EXPECT_TRUE(work.isRunning());
    ASSERT_TRUE(spin([&] { return secondDone; }));
    EXPECT_FALSE(work.isRunning());
    EXPECT_EQ(offThread, 0);
    ASSERT_EQ(ran.size(), 101U);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    EXPECT_EQ(ran.back(), -1);
    EXPECT_TRUE(endedBeforeLast);
    EXPECT_FALSE(runningInLast);
}

// Once stop() has returned, no call of the work stopped runs: neither those it had handed over
// that had not run yet, nor those it hands over while it ends, nor its last. Work started
// afterwards is not touched by the stop.
TEST(BackgroundWorkTest, AStoppedPiecesCallsAreDropped) {
    BackgroundWork work;
    std::promise<void> posted;
    bool early = false;
    bool late = false;
    bool last = false;
    bool sawStop = false;
    work.start([&](const Task &task) -> Finish {
        task.post([&] { early = true; });
        posted.set_value();
        while (!task.stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        task.post([&] { late = true; });
        return [&] { last = true; };
    });
    posted.get_future().wait(); // its first call waits in the queue: no event loop ran since
    work.stop();
    EXPECT_FALSE(work.isRunning());

    bool after = false;
    work.start([&](const Task &task) -> Finish {
        sawStop = task.stopRequested();
        return [&] { after = true; };
    });
    ASSERT_TRUE(spin([&] { return after; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(early);
    EXPECT_FALSE(late);
    EXPECT_FALSE(last);
    EXPECT_FALSE(sawStop);
}

// Stopping asks every piece at once, then waits for each: pieces that wait for the request end
// together.
TEST(BackgroundWorkTest, StopAsksEveryPiece) {
    const Watchdog watchdog("pieces waiting to be stopped");
    BackgroundWork work;
    std::atomic<int> stopped = 0;
    for (int i = 0; i < 4; ++i) {
        work.start([&](const Task &task) -> Finish {
            while (!task.stopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++stopped;
            return nullptr;
        });
    }
    work.stop();
    EXPECT_EQ(stopped.load(), 4);
    EXPECT_FALSE(work.isRunning());
}

// Destroyed while its pieces run, it asks them to stop and waits for each: one that heeds the
// request ends early, one that does not (an append to the write log) runs to its end first. No
// call of either runs afterwards.
TEST(BackgroundWorkTest, DestructionWaitsForEveryPiece) {
    struct Case {
        const char *name;
        bool heedsStop;
    };
    const Case cases[] = {{"heeds the stop", true}, {"does not heed it", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Watchdog watchdog(c.name);
        std::promise<void> began;
        std::atomic<bool> done = false;
        bool called = false;
        {
            auto work = std::make_unique<BackgroundWork>();
            work->start([&, heeds = c.heedsStop](const Task &task) -> Finish {
                began.set_value();
                for (int i = 0; i < 50 && !(heeds && task.stopRequested()); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                task.post([&] { called = true; });
                done = true;
                return [&] { called = true; };
            });
            began.get_future().wait();
            work.reset();
            EXPECT_TRUE(done.load());
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(called);
    }
}
} // namespace
