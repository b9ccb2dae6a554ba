// The USB side of the HID access: the watcher that surveys devices off the owner's thread.

#include "base/text_rules.h"
#include "device/hidapi/hid_watcher.h"
#include "device/hidapi/udev_rule.h"
#include "device/hidapi/usb_access_help.h"
#include "device/instrument_link.h"
#include "files/ini_file.h"
#include "files/language_texts.h"
#include "model/instrument.h"
#include "support.h"
#include "udev_rule_parser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/syscall.h>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;

// Waits up to `limit` for `done`.
template <typename Done> bool waitFor(Done done, std::chrono::milliseconds limit = 2000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(2ms);
    return done();
}

// The kernel's id of the calling thread.
pid_t threadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// How a thread of this process waits, as the kernel shows it. A watcher's thread found asleep in
// poll without a timeout after something happened has taken it in, surveyed for it if it was to,
// and runs again only when a further event comes: nothing more comes of what happened.
enum class Waiting {
    ForEvents,   // asleep in poll without a timeout: only a ready descriptor wakes it
    WithTimeout, // asleep in poll until a timeout at the latest
    Otherwise,   // running, about to run, or waiting for something else
};

Waiting waitingOf(pid_t thread) {
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (thread == 0 || !file.open(QIODevice::ReadOnly))
        return Waiting::Otherwise;
    // "running", or the number of the call the thread sleeps in, then its arguments.
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    bool sleeping = false;
    const long call = fields.value(0).toLong(&sleeping);
    if (!sleeping || fields.size() < 4)
        return Waiting::Otherwise;
    const qulonglong timeout = fields[3].toULongLong(nullptr, 0);
#ifdef SYS_poll
    if (call == SYS_poll) // poll(fds, count, ms): a negative int waits for ever
        return static_cast<int32_t>(static_cast<uint32_t>(timeout)) < 0 ? Waiting::ForEvents
                                                                        : Waiting::WithTimeout;
#endif
    if (call == SYS_ppoll) // ppoll(fds, count, timespec, mask): none waits for ever
        return timeout == 0 ? Waiting::ForEvents : Waiting::WithTimeout;
    return Waiting::Otherwise;
}

// Whether a thread of this process has ended and the kernel has taken it away.
bool ended(pid_t thread) {
    return !QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(thread));
}

// The instrument as the system's records list it.
const HidDeviceInfo kInstrument{"/dev/hidraw3", 0x1234, 0x5678, "KALDOR", "KESTA-9", "00417"};

// Without udev and with a device folder that cannot be watched, the watcher surveys at its pace:
// many surveys with the same devices attached, and the owner hears only of the first and of the
// one it asked for. Stopping joins the thread: nothing surveys or reports after.
TEST(HidWatcherTest, ReportsAtStartAndOnRequestButNotWhileNothingChanges) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::atomic<int> surveys{0};
    std::atomic<int> reports{0};
    std::atomic<pid_t> thread{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStopping{0}; // surveys and reports once the watcher is gone
    HidWatcherSources sources;
    sources.udev = false;
    sources.deviceFolder = folder.filePath(QStringLiteral("absent")).toStdString();
    sources.enumerate = [&] {
        thread = threadId();
        afterStopping += stopped ? 1 : 0;
        ++surveys;
        return HidDeviceInfos{kInstrument};
    };
    {
        HidWatcher watcher(
            [&](const HidDeviceInfos &) {
                afterStopping += stopped ? 1 : 0;
                ++reports;
            },
            10ms, sources);
        ASSERT_TRUE(waitFor([&] { return reports == 1; }));
        // Ten surveys more with the same devices attached: the owner hears nothing.
        const int first = surveys;
        ASSERT_TRUE(waitFor([&] { return surveys >= first + 10; }));
        EXPECT_EQ(reports, 1);
        watcher.SurveyNow();
        EXPECT_TRUE(waitFor([&] { return reports == 2; }));
        // Nor after the one it asked for.
        const int asked = surveys;
        ASSERT_TRUE(waitFor([&] { return surveys >= asked + 5; }));
        EXPECT_EQ(reports, 2);
    }
    // Once the kernel has taken the thread away, nothing can come any more: nothing came after
    // the watcher was gone.
    stopped = true;
    EXPECT_TRUE(waitFor([&] { return ended(thread); }));
    EXPECT_EQ(afterStopping, 0);
}

// Where no udev daemon runs, the watcher sleeps on the device folder and surveys when a hidraw
// node comes or goes there, and once more a moment later: the kernel takes a node away before
// the device's records in /sys, so the first survey after it can still list the device. Other
// files in the folder do not wake a survey. Its pace is an hour: only those events can bring
// the reports in time. Each step ends with its thread asleep again without a timeout: it has
// taken in what happened, and nothing more comes of it.
TEST(HidWatcherTest, SurveysWhenAHidrawNodeComesOrGoes) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::mutex lock;
    HidDeviceInfos listed;    // what the system's records hold
    HidDeviceInfos lingering; // records of a device whose node went, found by the next survey
    int surveys = 0;
    pid_t thread = 0;
    // Each report: the devices it told of, and which survey found them (from 1).
    std::vector<std::pair<size_t, int>> reports;
    HidWatcherSources sources;
    sources.udev = false;
    sources.deviceFolder = folder.path().toStdString();
    sources.enumerate = [&] {
        std::lock_guard guard(lock);
        thread = threadId();
        ++surveys;
        return lingering.empty() ? listed : std::exchange(lingering, {});
    };
    HidWatcher watcher(
        [&](const HidDeviceInfos &devices) {
            std::lock_guard guard(lock);
            reports.emplace_back(devices.size(), surveys);
        },
        std::chrono::hours(1), sources);
    const auto locked = [&](auto read) {
        std::lock_guard guard(lock);
        return read();
    };
    const auto reported = [&](std::vector<std::pair<size_t, int>> expected) {
        return waitFor([&] { return locked([&] { return reports == expected; }); });
    };
    const auto sleepsForEvents = [&] {
        return waitFor(
            [&] { return waitingOf(locked([&] { return thread; })) == Waiting::ForEvents; });
    };
    const auto surveyed = [&] { return locked([&] { return surveys; }); };
    const auto node = [&](const char *name) { return folder.filePath(QString::fromLatin1(name)); };
    ASSERT_TRUE(reported({{0, 1}}));

    // Another device's node: no survey at once, and none to come a moment later.
    QFile(node("tty5")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(sleepsForEvents());
    EXPECT_EQ(surveyed(), 1) << "another device's node woke a survey";

    locked([&] {
        listed.push_back(kInstrument);
        return 0;
    });
    // The instrument's node: reported by the survey it wakes, surveyed once more after.
    QFile(node("hidraw3")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(reported({{0, 1}, {1, 2}}));
    ASSERT_TRUE(sleepsForEvents());
    EXPECT_EQ(surveyed(), 3) << "not one survey once more after the node came";

    // The node goes while the records still list the device: the survey its removal wakes still
    // finds them, the one after the settling time finds them gone and reports it; then nothing
    // more.
    locked([&] {
        lingering = std::exchange(listed, {});
        return 0;
    });
    QFile::remove(node("hidraw3"));
    EXPECT_TRUE(reported({{0, 1}, {1, 2}, {0, 5}}));
    ASSERT_TRUE(sleepsForEvents());
    EXPECT_EQ(locked([&] { return reports.size(); }), 3U);
    EXPECT_EQ(surveyed(), 5);
}

// A survey asked for while the survey once more after an event is due (an instrument that failed
// asks for one as it is unplugged) takes nothing away from it: the records the asked survey still
// finds are gone by the time the due one comes, and it reports the device gone.
TEST(HidWatcherTest, ASurveyAskedForWhileSettlingLeavesTheSettlingSurvey) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::mutex lock;
    HidDeviceInfos listed{kInstrument};
    int lingering = 0; // surveys that still find the records of a device whose node went
    bool askOnNextSurvey = false;
    HidWatcher *watching = nullptr;
    std::vector<size_t> reports; // how many devices each report told of
    HidWatcherSources sources;
    sources.udev = false;
    sources.deviceFolder = folder.path().toStdString();
    sources.enumerate = [&] {
        std::lock_guard guard(lock);
        // The survey the removal wakes asks for another at once, as a failed read does.
        if (std::exchange(askOnNextSurvey, false))
            watching->SurveyNow();
        if (lingering > 0) {
            --lingering;
            return HidDeviceInfos{kInstrument};
        }
        return listed;
    };
    HidWatcher watcher(
        [&](const HidDeviceInfos &devices) {
            std::lock_guard guard(lock);
            reports.push_back(devices.size());
        },
        std::chrono::hours(1), sources);
    {
        std::lock_guard guard(lock);
        watching = &watcher;
    }
    const auto reported = [&](std::vector<size_t> expected) {
        return waitFor([&] {
            std::lock_guard guard(lock);
            return reports == expected;
        });
    };
    ASSERT_TRUE(reported({1}));
    {
        std::lock_guard guard(lock);
        listed.clear();
        lingering = 2; // the survey the removal wakes, and the one it asks for
        askOnNextSurvey = true;
    }
    // The node comes and goes at once, as when an instrument is unplugged while it starts.
    QFile(folder.filePath(QStringLiteral("hidraw3"))).open(QIODevice::WriteOnly);
    QFile::remove(folder.filePath(QStringLiteral("hidraw3")));
    // The survey asked for reports what it finds, the records still there; the due one after it
    // finds them gone.
    EXPECT_TRUE(reported({1, 1, 0})) << "the device was never reported gone";
}

// Stopped while its thread sleeps, for events or for its hour, the watcher ends at once.
TEST(HidWatcherTest, StopsPromptlyWhateverItsInterval) {
    std::atomic<pid_t> thread{0};
    HidWatcherSources sources;
    sources.enumerate = [&] {
        thread = threadId();
        return EnumerateHidDevices();
    };
    const auto start = std::chrono::steady_clock::now();
    {
        HidWatcher watcher([](const HidDeviceInfos &) {}, std::chrono::hours(1), sources);
        // Its first survey made, its thread sleeps.
        ASSERT_TRUE(waitFor([&] { return waitingOf(thread) != Waiting::Otherwise; }));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}
} // namespace

namespace {
// The packaged rule is the rule the program makes for the instrument's own strings: its one rule
// line is the one UdevRule gives.
TEST(UdevRuleTest, PackagedRuleIsTheRuleTheProgramShows) {
    QFile file(QStringLiteral(KESTA_PACKAGING_DIR "/60-kesta9-uc.rules"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList rules;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.trimmed().isEmpty() && !line.startsWith(u'#'))
            rules << line;
    }
    const Result<QString> rule = UdevRule(Instrument::vendorName(), Instrument::productName());
    ASSERT_TRUE(rule);
    EXPECT_EQ(rules, QStringList{*rule});
    const auto keys = ParseUdevRule(rules.value(0));
    ASSERT_TRUE(keys);
    EXPECT_EQ(UdevValue(*keys, QStringLiteral("TAG")), QStringLiteral("uaccess"));
}

// A device that tells the strings it is given, to ask IsInstrument about them.
class NamedDevice : public HidDevice {
public:
    NamedDevice(QString vendor, QString product)
        : vendor(std::move(vendor)), product(std::move(product)) {}
    QString VendorName() const override { return vendor; }
    QString ProductName() const override { return product; }
    QString SerialNumber() const override { return QString(); }
    QString Path() const override { return QString(); }
    int OutputReportByteLength() const override { return 65; }
    bool WriteFile(const QByteArray &) override { return false; }

private:
    QString vendor, product;
};

// The rule matches a device exactly when the program takes it for the instrument: the settings'
// strings in every case of their letters a to z, nothing else; access for the seat or for a
// group; strings and groups a rule cannot hold are refused.
TEST(UdevRuleTest, MatchesWhatTheProgramTakesAndNothingElse) {
    struct Case {
        const char *name;
        QString vendor, product; // as the settings name them
        QString group;
        QStringList seen; // manufacturer strings of devices, each with the product in capitals
    };
    const Case cases[] = {
        {"the instrument's own strings",
         QStringLiteral("KALDOR"),
         QStringLiteral("KESTA-9"),
         {},
         {"KALDOR", "kaldor", "Kaldor", "kAlDoR", "KALDOR ", "KALDO", "ACME"}},
        {"as the settings write them, for a group",
         QStringLiteral("Kaldor Lab"),
         QStringLiteral("kesta-9 rev2"),
         QStringLiteral("plugdev"),
         {"KALDOR LAB", "kaldor lab", "Kaldor  Lab", "Kaldor"}},
        {"glob characters matched as themselves",
         QStringLiteral("K*[1]?"),
         QStringLiteral("A/B?"),
         QStringLiteral("kesta_9$"),
         {"k*[1]?", "K*[1]?", "Kx[1]y", "K*1?", "K"}},
        {"letters beyond a to z as they are",
         QStringLiteral("Kald\u00F6r"),
         QStringLiteral("KESTA-9"),
         {},
         {"KALD\u00F6R", "kald\u00F6r", "KALD\u00D6R"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<QString> rule = UdevRule(c.vendor, c.product, c.group);
        ASSERT_TRUE(rule) << rule.error().toStdString();
        EXPECT_FALSE(rule->contains(u'\n'));
        const auto keys = ParseUdevRule(*rule);
        ASSERT_TRUE(keys) << rule->toStdString();
        EXPECT_EQ(UdevValue(*keys, QStringLiteral("KERNEL")), QStringLiteral("hidraw*"));
        EXPECT_EQ(UdevValue(*keys, QStringLiteral("SUBSYSTEM")), QStringLiteral("hidraw"));
        const QString vendor =
            UdevValue(*keys, QStringLiteral("ATTRS"), QStringLiteral("manufacturer"));
        const QString product =
            UdevValue(*keys, QStringLiteral("ATTRS"), QStringLiteral("product"));
        const QString upperVendor = UpperAscii(c.vendor), upperProduct = UpperAscii(c.product);
        for (const QString &seen : c.seen) {
            const NamedDevice device(seen, UpperAscii(c.product));
            const bool taken = IsInstrument(device, upperVendor, upperProduct);
            EXPECT_EQ(UdevMatches(vendor, seen) && UdevMatches(product, device.ProductName()),
                      taken)
                << seen.toStdString();
        }
        EXPECT_TRUE(UdevMatches(vendor, c.vendor));
        EXPECT_TRUE(UdevMatches(product, c.product.toLower()));
        if (c.group.isEmpty()) {
            EXPECT_EQ(UdevValue(*keys, QStringLiteral("TAG")), QStringLiteral("uaccess"));
            EXPECT_EQ(UdevValue(*keys, QStringLiteral("GROUP")), QString());
        } else {
            EXPECT_EQ(UdevValue(*keys, QStringLiteral("TAG")), QString());
            EXPECT_EQ(UdevValue(*keys, QStringLiteral("GROUP")), c.group);
            EXPECT_EQ(UdevValue(*keys, QStringLiteral("MODE")), QStringLiteral("0660"));
        }
    }

    const std::pair<QString, const char *> refused[] = {
        {QString(), "empty"},
        {QStringLiteral("KAL\"DOR"), "\""},
        {QStringLiteral("KAL\\DOR"), "\\"},
        {QStringLiteral("KAL|DOR"), "|"},
        {QStringLiteral("KAL$DOR"), "$"},
        {QStringLiteral("KAL%DOR"), "%"},
        {QStringLiteral("KAL\x01"
                        "DOR"),
         "\\x01"},
        {QStringLiteral("KAL\u009BDOR"), "\\x9b"},
        {QString(127, u'K'), "at most 126"},
        {QString(8000, u'K'), "at most 126"},
    };
    for (const auto &[vendor, named] : refused) {
        const Result<QString> rule = UdevRule(vendor, QStringLiteral("KESTA-9"));
        EXPECT_FALSE(rule) << vendor.left(20).toStdString();
        EXPECT_TRUE(rule.error().contains(QLatin1String(named))) << rule.error().toStdString();
        EXPECT_FALSE(rule.error().contains(QChar(0x9B)));
    }
    EXPECT_TRUE(UdevRule(QString(126, u'K'), QStringLiteral("KESTA-9")));
    for (const char *group :
         {"", "Plugdev", "9lab", "a b", "lab;x", "-x", "plugdev\n", "plugdev\n\nKERNEL==\"x\"",
          "abcdefghijklmnopqrstuvwxyz0123456", "abcdefghijklmnopqrstuvwxyz012345$"}) {
        EXPECT_FALSE(IsGroupName(QLatin1String(group))) << group;
        EXPECT_FALSE(
            UdevRule(QStringLiteral("KALDOR"), QStringLiteral("KESTA-9"), QLatin1String(group)))
            << group;
    }
    for (const char *group :
         {"plugdev", "_lab", "kesta-9", "lab$", "abcdefghijklmnopqrstuvwxyz012345",
          "abcdefghijklmnopqrstuvwxyz01234$"})
        EXPECT_TRUE(IsGroupName(QLatin1String(group))) << group;
}

// Help > Linux USB access and the hint after a device that cannot be opened, for the program the
// package installed (the rule beside its bin folder) and for a build folder, in both languages:
// the package's texts name the two causes and their mends, a build folder's how to install a
// rule; neither ever suggests a file of the packaged rule's name in /etc.
class UsbAccessTextTest : public TempDirTest {};

TEST_F(UsbAccessTextTest, FitTheWayTheProgramWasInstalled) {
    const QString packaged = path(QStringLiteral("usr/bin/"));
    const QString build = path(QStringLiteral("build/bin/"));
    ASSERT_TRUE(QDir().mkpath(packaged));
    ASSERT_TRUE(QDir().mkpath(build));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("usr/lib/udev/rules.d"))));
    writeAll(path(QStringLiteral("usr/lib/udev/rules.d/60-kesta9-uc.rules")), "# rule\n");
    EXPECT_TRUE(PackagedRuleInstalled(packaged));
    EXPECT_FALSE(PackagedRuleInstalled(build));

    for (const char *language : {"kesta9_en.lng", "kesta9_ru.lng"}) {
        SCOPED_TRACE(language);
        const MessageTexts texts =
            LoadLanguageTexts(
                IniFile::load(QStringLiteral(KESTA_LANG_DIR "/") + QLatin1String(language),
                              CodePage::defaultPage()))
                .messages;
        const QString package = UsbAccessHelp(texts, packaged);
        for (const QString &part :
             {texts.rsUsbAccessPackage, texts.rsUsbAccessRemote, texts.rsUsbAccessStrings})
            EXPECT_TRUE(package.contains(part));
        EXPECT_TRUE(package.contains(
            QStringLiteral("kesta9-uc-cli udev-rule --group plugdev | sudo tee /etc/udev/rules.d/"
                           "61-kesta9-uc-local.rules")))
            << package.toStdString();
        EXPECT_TRUE(package.contains(QStringLiteral(
            "\nkesta9-uc-cli udev-rule | sudo tee /etc/udev/rules.d/61-kesta9-uc-local.rules")));
        EXPECT_TRUE(package.contains(QStringLiteral("sudo udevadm control --reload")));
        EXPECT_EQ(UsbAccessHint(texts, packaged), texts.rsAccessHintPackage);

        const QString portable = UsbAccessHelp(texts, build);
        EXPECT_TRUE(portable.startsWith(texts.rsUsbAccess));
        EXPECT_FALSE(portable.contains(texts.rsUsbAccessPackage));
        EXPECT_TRUE(
            portable.contains(build + QStringLiteral("kesta9-uc-cli udev-rule | sudo tee")));
        EXPECT_TRUE(portable.contains(build + QStringLiteral("kesta9-uc-cli udev-rule --group")));
        EXPECT_EQ(UsbAccessHint(texts, build), texts.rsAccessHint);

        for (const QString &text :
             {package, portable, texts.rsAccessHint, texts.rsAccessHintPackage}) {
            EXPECT_FALSE(text.contains(QStringLiteral("/etc/udev/rules.d/60-kesta9-uc")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("/etc/udev/rules.d/61-kesta9-uc-local.rules")))
                << text.toStdString();
        }
        // The hints are one line, named by the way the program was installed.
        for (const QString &hint : {texts.rsAccessHint, texts.rsAccessHintPackage}) {
            EXPECT_FALSE(hint.contains(u'\n'));
            EXPECT_TRUE(hint.contains(QStringLiteral("udev-rule")));
            EXPECT_TRUE(hint.contains(QStringLiteral("--group")));
        }
    }
}
} // namespace
