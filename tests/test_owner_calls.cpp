// Calls handed to the owner's thread from other threads, woken through an eventfd and through
// Qt's queue (the way taken when no eventfd can be had).

#include "base/owner_calls.h"
#include "support.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {
struct WakeCase {
    const char *name;
    OwnerCalls::Wake wake;
};

const WakeCase kWakes[] = {
    {"eventfd", OwnerCalls::Wake::EventFd},
    {"Qt's queue", OwnerCalls::Wake::QtQueue},
};

// Calls from several threads at once all run, on the owner's thread, each thread's in the order
// it handed them over; what a call leaves behind is seen by the next.
TEST(OwnerCallsTest, CallsFromOtherThreadsRunOnTheOwnersThreadInOrder) {
    constexpr int kThreads = 3;
    constexpr int kCallsEach = 200;
    for (const WakeCase &c : kWakes) {
        SCOPED_TRACE(c.name);
        OwnerCalls calls(nullptr, c.wake);
        // Touched only by the calls, on this thread.
        std::vector<std::pair<int, int>> ran;
        int offThread = 0;
        QThread *const owner = QThread::currentThread();
        std::vector<std::thread> posters;
        for (int poster = 0; poster < kThreads; ++poster) {
            posters.emplace_back([&, poster] {
                for (int i = 0; i < kCallsEach; ++i) {
                    calls.post([&, poster, i] {
                        if (QThread::currentThread() != owner)
                            ++offThread;
                        ran.emplace_back(poster, i);
                    });
                }
            });
        }
        for (std::thread &poster : posters)
            poster.join();
        ASSERT_TRUE(spin([&] { return ran.size() == size_t{kThreads * kCallsEach}; }));
        EXPECT_EQ(offThread, 0);
        std::vector<int> next(kThreads, 0);
        for (const auto &[poster, i] : ran)
            EXPECT_EQ(i, next[static_cast<size_t>(poster)]++) << "from thread " << poster;
    }
}

// A call handed over while the owner's thread waits in its event loop wakes it; calls still queued
// when the object goes are dropped.
TEST(OwnerCallsTest, WakesAWaitingOwnerAndDropsCallsLeftAtItsEnd) {
    for (const WakeCase &c : kWakes) {
        SCOPED_TRACE(c.name);
        auto calls = std::make_unique<OwnerCalls>(nullptr, c.wake);
        bool ran = false;
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            calls->post([&] { ran = true; });
        });
        EXPECT_TRUE(spin([&] { return ran; }));
        later.join();

        bool dropped = true;
        std::thread([&] { calls->post([&] { dropped = false; }); }).join();
        calls.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dropped);
    }
}
} // namespace
