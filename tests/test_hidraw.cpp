// The real USB path, hidapi's hidraw backend and HidapiController, against an instrument on an
// emulated hidraw node (run under umockdev-wrapper): enumeration, report descriptors, the reports
// on the wire, transfers, unplugging, read errors, and the window taking the instrument up.

#include "app/widgets/cell_bar.h"
#include "app/window/main.h"
#include "app/window/window_files.h"
#include "app/window/window_history.h"
#include "app/window/window_instrument.h"
#include "app/window/window_station.h"
#include "app/window/window_views.h"
#include "cli_runner.h"
#include "device/hidapi/hid_watcher.h"
#include "device/hidapi/hidapi_controller.h"
#include "emulated_hidraw.h"
#include "files/language_texts.h"
#include "files/ucd_file.h"
#include "jobs/transfers.h"
#include "support.h"
#include "window_status.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {
const CodePage cp1251 = CodePage::defaultPage();

// Lets the event loop wait for `ms`, taking no time of its own.
void idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The CLI run in this process (so that it meets the emulated devices), from a folder with no
// settings beside it: USB, the default names.
CliRun runCli(const QStringList &arguments) {
    const QTemporaryDir appDir;
    return runCliHere(arguments, appDir.path() + u'/');
}

// The program's transfers over the real hidapi controller.
class UsbTransfers {
public:
    explicit UsbTransfers(uint32_t maxCells)
        : transfers(std::make_unique<HidapiController>(), QStringLiteral("KALDOR"),
                    QStringLiteral("KESTA-9"), cp1251, maxCells) {
        QObject::connect(&transfers, &Transfers::finished,
                         [this](const TransferResult &result) { results.push_back(result); });
        QObject::connect(&transfers, &Transfers::instrumentArrived, [this] { ++arrivals; });
        QObject::connect(&transfers, &Transfers::instrumentRemoved, [this] { ++removals; });
    }

    bool attached(int ms = 3000) {
        return spin([this] { return transfers.device() != nullptr; }, ms);
    }

    TransferResult run(bool started) {
        const size_t before = results.size();
        if (!started || !spin([&] { return results.size() > before; }, 20000)) {
            ADD_FAILURE() << "the transfer did not run to its end";
            return TransferResult();
        }
        return results.back();
    }
    TransferResult read() { return run(transfers.StartRead()); }
    TransferResult write(const Measurand_list &cells) { return run(transfers.StartWrite(cells)); }

    Transfers transfers;
    std::vector<TransferResult> results;
    int arrivals = 0;
    int removals = 0;
};

class HidrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!EmulatedHidraw::available())
            GTEST_SKIP() << "not running under umockdev-wrapper";
    }
    void TearDown() override { EmulatedHidraw::instance().clear(); }

    EmulatedDevice *plugIn(const EmulatedDeviceSetup &setup = EmulatedDeviceSetup()) {
        return EmulatedHidraw::instance().plugIn(setup);
    }
};

TEST_F(HidrawTest, Enumeration) {
    EmulatedDeviceSetup acme;
    acme.vendor = QStringLiteral("ACME");
    acme.serial = QStringLiteral("A1");
    EmulatedDeviceSetup lower;
    lower.vendor = QStringLiteral("kaldor");
    lower.product = QStringLiteral("kesta-9");
    EmulatedDeviceSetup nameless;
    nameless.strings = false;
    struct Case {
        const char *name;
        std::vector<EmulatedDeviceSetup> devices;
        // Per device, in order: the line `devices` shows for it (%1: its node).
        QStringList lines;
        const char *note;
    };
    const Case cases[] = {
        {"the instrument",
         {EmulatedDeviceSetup()},
         {"KALDOR\tKESTA-9\t00417\t%1\t<- instrument"},
         ""},
        {"another maker's device beside it",
         {acme, EmulatedDeviceSetup()},
         {"ACME\tKESTA-9\tA1\t%1\n", "KALDOR\tKESTA-9\t00417\t%1\t<- instrument"},
         ""},
        {"vendor and product in small letters",
         {lower},
         {"kaldor\tkesta-9\t00417\t%1\t<- instrument"},
         ""},
        // Its node can be opened, so its names could have been read: it is not the instrument,
        // and no access problem is told of it.
        {"strings that cannot be read", {nameless}, {"\t\t00417\t%1\n"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<EmulatedDevice *> devices;
        for (const EmulatedDeviceSetup &setup : c.devices)
            devices.push_back(plugIn(setup));
        const CliRun run = runCli({QStringLiteral("devices")});
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        for (size_t i = 0; i < devices.size(); ++i) {
            const QString line = c.lines[static_cast<qsizetype>(i)].arg(devices[i]->node());
            EXPECT_TRUE(run.out.contains(line.toUtf8())) << run.out.constData();
        }
        EXPECT_TRUE(run.out.contains(c.note)) << run.out.constData();
        EXPECT_EQ(run.out.contains("note:"), *c.note != '\0') << run.out.constData();
        EmulatedHidraw::instance().clear();
    }
}

// No udev daemon runs here: the watcher sleeps on inotify for /dev and surveys when a hidraw node
// comes or goes. Its pace is an hour, so only those events can bring the reports in time.
TEST_F(HidrawTest, WatcherSleepsUntilANodeComesOrGoes) {
    std::mutex lock;
    std::vector<size_t> reports;
    HidWatcher watcher(
        [&](const HidDeviceInfos &devices) {
            std::lock_guard guard(lock);
            reports.push_back(devices.size());
        },
        std::chrono::hours(1));
    const auto seen = [&](std::vector<size_t> expected) {
        return spin([&] {
            std::lock_guard guard(lock);
            return reports == expected;
        });
    };
    ASSERT_TRUE(seen({0}));
    EmulatedDevice *device = plugIn();
    EXPECT_TRUE(seen({0, 1}));
    device->unplug();
    EXPECT_TRUE(seen({0, 1, 0}));
    plugIn();
    EXPECT_TRUE(seen({0, 1, 0, 1}));
}

// What the report descriptor says decides the reports on the wire: their length, the report ID in
// byte 0, and the ID byte taken off input reports.
TEST_F(HidrawTest, ReportDescriptors) {
    struct Case {
        const char *name;
        QByteArray descriptor;
        bool readable;
        uint8_t inputId;
        uint8_t outputId;
        qsizetype wireLength; // 0: the device is refused
    };
    const Case cases[] = {
        {"64-byte output report without report ID", InstrumentDescriptor(), true, 0, 0, 65},
        {"numbered reports: input 1, output 2 of 63 bytes",
         QByteArray::fromHex("0600ff0901a101150026ff00"
                             "85017508954009018102"
                             "85027508953f09029102"
                             "c0"),
         true, 1, 2, 64},
        {"no output report: too short to carry text",
         QByteArray::fromHex("0600ff0901a101150026ff007508954009018102c0"), true, 0, 0, 0},
        {"a descriptor that cannot be read: 65 bytes", InstrumentDescriptor(), false, 0, 0, 65},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDeviceSetup setup;
        setup.descriptor = c.descriptor;
        setup.descriptorReadable = c.readable;
        setup.inputReportId = c.inputId;
        setup.sim.outputReportId = c.outputId;
        setup.sim.latencyMs = 0;
        EmulatedDevice *device = plugIn(setup);
        {
            UsbTransfers usb(1);
            if (c.wireLength == 0) {
                EXPECT_FALSE(usb.attached(1000));
                EXPECT_TRUE(device->writes().empty());
            } else {
                ASSERT_TRUE(usb.attached());
                const Measurand_list cells = distinctCells(1);
                EXPECT_TRUE(usb.write(cells).done);
                const std::vector<QByteArray> writes = device->writes();
                ASSERT_GE(writes.size(), 7u + 1u); // seven fields (the first in two), the store
                for (const QByteArray &report : writes) {
                    EXPECT_EQ(report.size(), c.wireLength);
                    EXPECT_EQ(static_cast<uint8_t>(report[0]), c.outputId);
                }
                const TransferResult read = usb.read();
                EXPECT_TRUE(read.done);
                EXPECT_EQ(read.cells, cells);
            }
        }
        EmulatedHidraw::instance().clear();
    }
}

TEST_F(HidrawTest, FullReadAndWriteOfFiveCells) {
    EmulatedDevice *device = plugIn();
    device->endpoint().instrument().Load(distinctCells(5));
    UsbTransfers usb(5);
    ASSERT_TRUE(usb.attached());
    const TransferResult read = usb.read();
    EXPECT_TRUE(read.done);
    EXPECT_EQ(read.cells, distinctCells(5));

    const Measurand_list cells = distinctCells(5, 5);
    const qsizetype before = device->endpoint().received.size();
    EXPECT_TRUE(usb.write(cells).done);
    EXPECT_EQ(device->endpoint().instrument().StoredCells(), cells);

    // The lines the device received are the lines `kesta9-uc-cli lines` shows for the same cells.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cells.ucd"));
    ASSERT_TRUE(Succeeded(SaveUcdFile(file, cells, cp1251)));
    const CliRun lines = runCli({QStringLiteral("lines"), file, QStringLiteral("--max=5")});
    ASSERT_EQ(lines.exitCode, 0) << lines.err.constData();
    QByteArray received;
    for (const QByteArray &line : device->endpoint().received.mid(before))
        received += line + "\r\n";
    EXPECT_EQ(received, lines.out);
}

// Unplugged in the middle of a transfer: the job ends, the reader thread ends with it, and the
// instrument plugged in again (on another node) is read as before.
TEST_F(HidrawTest, UnplugDuringATransfer) {
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "write" : "read");
        EmulatedDeviceSetup setup;
        setup.sim.latencyMs = 10;
        EmulatedDevice *device = plugIn(setup);
        device->endpoint().instrument().Load(distinctCells(5));
        UsbTransfers usb(5);
        ASSERT_TRUE(usb.attached());
        ASSERT_TRUE(writing ? usb.transfers.StartWrite(distinctCells(5, 5))
                            : usb.transfers.StartRead());
        ASSERT_TRUE(spin([&] { return device->endpoint().received.size() >= 8; }));
        device->unplug();
        ASSERT_TRUE(spin([&] { return !usb.results.empty(); }));
        EXPECT_TRUE(usb.results.back().interrupted);
        EXPECT_FALSE(usb.results.back().done);
        EXPECT_EQ(usb.removals, 1);
        EXPECT_EQ(usb.transfers.device(), nullptr);
        EXPECT_EQ(device->endpoint().instrument().storeCount(), 0);

        // A reader left spinning after the hang-up would use the second up.
        const double cpuBefore = processSeconds();
        idle(1000);
        EXPECT_LT(processSeconds() - cpuBefore, 0.3);

        EmulatedDevice *again = plugIn(setup);
        again->endpoint().instrument().Load(distinctCells(5));
        ASSERT_TRUE(usb.attached());
        EXPECT_EQ(usb.transfers.device()->Path(), again->node());
        EXPECT_EQ(usb.read().cells, distinctCells(5));
        usb.transfers.Stop();
        EmulatedHidraw::instance().clear();
    }
}

TEST_F(HidrawTest, ReadErrorCountsAsRemoval) {
    EmulatedDevice *device = plugIn();
    device->endpoint().instrument().Load(distinctCells(2));
    UsbTransfers usb(5);
    ASSERT_TRUE(usb.attached());
    device->failNextRead();
    // Taken as the device's removal; still attached, it arrives anew and works.
    ASSERT_TRUE(spin([&] { return usb.removals == 1 && usb.arrivals == 2; }));
    ASSERT_NE(usb.transfers.device(), nullptr);
    EXPECT_EQ(usb.read().cells, distinctCells(2));
}

// The access notice: told of a device that could be the instrument and cannot be opened, never
// of one that tells no names but could be opened, and taken back once every device it was told
// of has gone. What must not be told is followed by what must: the notice told next is the one
// expected.
TEST_F(HidrawTest, AccessProblemOnlyForAPossibleInstrumentAndGoneWithIt) {
    UsbTransfers usb(5);
    QStringList problems;
    std::vector<qsizetype> takenBack; // each time the notice is taken back: the devices left
    QObject::connect(&usb.transfers, &Transfers::accessProblem,
                     [&](const QString &message) { problems << message; });
    QObject::connect(&usb.transfers, &Transfers::accessProblemGone,
                     [&] { takenBack.push_back(usb.transfers.controller().Devices().size()); });
    auto seen = [&](size_t count) {
        return spin([&] {
            return static_cast<size_t>(usb.transfers.controller().Devices().size()) == count;
        });
    };

    EmulatedDeviceSetup nameless;
    nameless.strings = false;
    EmulatedDevice *other = plugIn(nameless);
    ASSERT_TRUE(seen(1));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();

    EmulatedDeviceSetup locked;
    locked.openable = false;
    EmulatedDevice *first = plugIn(locked);
    ASSERT_TRUE(spin([&] { return !problems.isEmpty(); }));
    ASSERT_EQ(problems.size(), 1) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems.front().contains(first->node())) << problems.front().toStdString();
    EXPECT_EQ(usb.transfers.device(), nullptr);
    locked.serial = QStringLiteral("00418");
    EmulatedDevice *second = plugIn(locked);
    ASSERT_TRUE(spin([&] { return problems.size() == 2; }));
    EXPECT_TRUE(problems.back().contains(second->node())) << problems.back().toStdString();

    // The nameless device and one locked instrument go: one locked instrument is still there,
    // and the notice stays until it goes too.
    other->unplug();
    first->unplug();
    ASSERT_TRUE(seen(1));
    EXPECT_TRUE(takenBack.empty());
    second->unplug();
    ASSERT_TRUE(spin([&] { return !takenBack.empty(); }));
    EXPECT_EQ(takenBack, std::vector<qsizetype>{0});
    EXPECT_EQ(problems.size(), 2);
}

TEST_F(HidrawTest, WindowTakesTheInstrumentUp) {
    plugIn();
    QTemporaryDir appDir;
    TMainFrm window(appDir.path() + u'/');
    window.show();
    EXPECT_EQ(StatusText(window, 0), QStringLiteral("No device"));
    ASSERT_TRUE(spin([&] { return StatusText(window, 0) != QLatin1String("No device"); }));
    EXPECT_EQ(StatusText(window, 0), QStringLiteral("KESTA-9. Serial num: 00417"));
    EXPECT_TRUE(window.findChild<QToolButton *>(QStringLiteral("ReadBtn"))->isEnabled());
    EXPECT_TRUE(window.findChild<QToolButton *>(QStringLiteral("WriteBtn"))->isEnabled());
}

TEST_F(HidrawTest, WindowTakesTheAccessNoticeBackWhenItsDeviceGoes) {
    QTemporaryDir appDir;
    TMainFrm window(appDir.path() + u'/');
    window.show();
    EmulatedDeviceSetup locked;
    locked.openable = false;
    EmulatedDevice *device = plugIn(locked);
    ASSERT_TRUE(spin([&] { return StatusText(window, 0) == Messages().rsNoAccess; }));
    device->unplug();
    ASSERT_TRUE(spin([&] { return StatusText(window, 0) == Messages().rsNoDevice; }));
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("StatusPanel0"))->toolTip(), QString());
}
} // namespace

int main(int argc, char **argv) {
    // The testbed comes before any thread does.
    if (EmulatedHidraw::available())
        EmulatedHidraw::instance();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the window test needs no display
    // Writes append to the write log: here, not in the home folder.
    const QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(state.path()));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(state.path()));
    QApplication app(argc, argv);
    SetMessages(EnglishTexts().messages);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
