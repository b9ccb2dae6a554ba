// The USB side of the HID access: the watcher that surveys devices off the owner's thread.

#include "device/hidapi/hid_watcher.h"
#include "device/hidapi/udev_rule.h"
#include "model/instrument.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
using namespace std::chrono_literals;

// Waits up to `limit` for `done`.
template <typename Done> bool waitFor(Done done, std::chrono::milliseconds limit = 2000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(2ms);
    return done();
}

TEST(HidWatcherTest, ReportsAtStartAndOnRequestButNotWhileNothingChanges) {
    std::atomic<int> reports{0};
    {
        HidWatcher watcher([&](const HidDeviceInfos &) { ++reports; }, 10ms);
        ASSERT_TRUE(waitFor([&] { return reports == 1; }));
        // Many surveys' worth of time (where no udev daemon runs) with the same devices attached:
        // the owner hears nothing.
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(reports, 1);
        watcher.SurveyNow();
        EXPECT_TRUE(waitFor([&] { return reports == 2; }));
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(reports, 2);
    }
    // Stopping joins the thread; nothing is reported after.
    const int after = reports;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(reports, after);
}

TEST(HidWatcherTest, StopsPromptlyWhateverItsInterval) {
    const auto start = std::chrono::steady_clock::now();
    {
        HidWatcher watcher([](const HidDeviceInfos &) {}, std::chrono::hours(1));
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}
} // namespace

namespace {
// The packaged rule is the rule the program shows: its one rule line is the one UdevRule gives
// for the instrument's own strings.
TEST(UdevRuleTest, PackagedRuleIsTheRuleTheProgramShows) {
    QFile file(QStringLiteral(KESTA_PACKAGING_DIR "/60-kesta9-uc.rules"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList rules;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.trimmed().isEmpty() && !line.startsWith(u'#'))
            rules << line;
    }
    EXPECT_EQ(rules, QStringList{UdevRule(Instrument::vendorName(), Instrument::productName())});
}
} // namespace
