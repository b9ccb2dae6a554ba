// The station against simulated instruments arriving in turn or plugged in by the test: each
// written, read back and logged once per serial, faults on one not stopping the others, Stop.

#include "files/language_texts.h"
#include "files/write_log.h"
#include "jobs/station.h"
#include "jobs/write_history.h"
#include "support.h"

#include "device/sim/sim_controller.h"
#include "model/instrument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {
// A station over a line of simulated instruments arriving in turn (`instruments` above 1), or
// one instrument the test plugs in and out, logging into a log of its own.
struct StationHarness {
    explicit StationHarness(int instruments, int latencyMs = 0)
        : transfers(std::make_unique<SimController>(settingsWith(latencyMs),
                                                    CodePage::defaultPage(), nullptr, instruments),
                    Instrument::vendorName(), Instrument::productName(), CodePage::defaultPage(),
                    5),
          controller(static_cast<SimController &>(transfers.controller())), station(transfers) {
        QObject::connect(&station, &Station::rowAdded,
                         [this](const StationRow &row) { rows.push_back(row); });
        QObject::connect(&station, &Station::alreadyWritten,
                         [this](const QString &serial) { already << serial; });
        QObject::connect(&station, &Station::ended, [this] { ++ended; });
    }

    static SimSettings settingsWith(int latencyMs) {
        SimSettings settings;
        settings.latencyMs = latencyMs;
        return settings;
    }

    bool start() {
        return station.Start(cells, log(), QStringLiteral("/cells.ucd"),
                             QStringLiteral("cells.ucd"));
    }
    QString log() const { return dir.filePath(QStringLiteral("writes.jsonl")); }
    std::vector<WriteLogEntry> logged() const {
        std::vector<WriteLogEntry> entries;
        (void)ReadWriteLog(log(), [&](const WriteLogEntry &entry) { entries.push_back(entry); });
        return entries;
    }
    bool waitRows(size_t count) {
        return spin([&] { return rows.size() >= count; });
    }

    const Measurand_list cells = distinctCells(2);
    QTemporaryDir dir;
    Transfers transfers;
    SimController &controller;
    Station station;
    std::vector<StationRow> rows;
    QStringList already;
    int ended = 0;
};

// A line of four instruments, the third misbehaving: its row tells how, the others are written
// and the same; every row is in the log with its serial before it is told.
TEST(StationTest, FaultOnOneInstrumentOfSeveral) {
    struct Case {
        const char *name;
        SimReply::Kind fault; // at the third instrument's command 3
        WriteOutcome outcome;
        Verification verification;
        StationVerdict verdict; // how its row reads at a glance
    };
    const Case cases[] = {
        {"refused field", SimReply::Error, WriteOutcome::NotDone, Verification::NotAsked,
         StationVerdict::Failed},
        {"another text stored", SimReply::StoreOther, WriteOutcome::Done, Verification::Different,
         StationVerdict::Failed},
        {"unplugged in the middle", SimReply::Remove, WriteOutcome::Interrupted,
         Verification::NotAsked, StationVerdict::Failed},
        {"refused in the read-back", SimReply::Error, WriteOutcome::Done, Verification::NotRead,
         StationVerdict::Unverified},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StationHarness harness(4);
        // The write sends 18 commands, then the read-back begins.
        const int at = c.verification == Verification::NotRead ? 20 : 3;
        harness.controller.allDevices()[2]->settings.fault =
            FaultsAt({{at, SimReply{c.fault, {}}}});
        ASSERT_TRUE(harness.start());
        ASSERT_TRUE(harness.waitRows(4));
        const QStringList serials = {"SIM00001", "SIM00002", "SIM00003", "SIM00004"};
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const StationRow &row = harness.rows[i];
            const bool faulty = i == 2;
            EXPECT_EQ(row.serial, serials[static_cast<qsizetype>(i)]);
            EXPECT_EQ(row.outcome, faulty ? c.outcome : WriteOutcome::Done);
            EXPECT_EQ(row.verification, faulty ? c.verification : Verification::Same);
            EXPECT_EQ(VerdictOf(row), faulty ? c.verdict : StationVerdict::Same);
            EXPECT_TRUE(row.logError.isEmpty()) << row.logError.toStdString();
            if (!faulty) {
                EXPECT_EQ(harness.controller.allDevices()[static_cast<qsizetype>(i)]
                              ->instrument()
                              .StoredCells(),
                          harness.cells);
            }
        }
        const StationCounts &counts = harness.station.counts();
        const bool faultDone = c.outcome == WriteOutcome::Done;
        EXPECT_EQ(counts.written, faultDone ? 4 : 3);
        EXPECT_EQ(counts.same, 3);
        EXPECT_EQ(counts.unverified, c.verdict == StationVerdict::Unverified ? 1 : 0);
        EXPECT_EQ(counts.failed, faultDone ? 0 : 1);

        const std::vector<WriteLogEntry> entries = harness.logged();
        ASSERT_EQ(entries.size(), 4U);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(entries[i].serial, harness.rows[i].serial);
            EXPECT_EQ(entries[i].outcome, harness.rows[i].outcome);
            EXPECT_EQ(entries[i].cells, harness.cells);
            EXPECT_EQ(entries[i].source, QStringLiteral("/cells.ucd"));
        }
        EXPECT_EQ(entries[2].verified.has_value(), c.verification == Verification::Different);
        EXPECT_TRUE(harness.station.isRunning()); // it waits for the next instrument
        harness.station.Stop();
        EXPECT_EQ(harness.ended, 1);
        EXPECT_FALSE(harness.station.isRunning());
    }
}

// Instruments attached before the start are written one after another, in the order they came;
// one plugged in again, or another of the same serial, is told of and not written again, unless
// it is asked for.
TEST(StationTest, EachSerialOncePerRun) {
    StationHarness harness(1);
    ASSERT_TRUE(spin([&] { return harness.transfers.device() != nullptr; }));
    SimDevice *first = harness.controller.device();
    SimSettings second = StationHarness::settingsWith(0);
    second.serial = QStringLiteral("00418");
    SimDevice *other = harness.controller.AddDevice(second);
    ASSERT_TRUE(harness.start());
    ASSERT_TRUE(harness.waitRows(2));
    EXPECT_EQ(harness.rows[0].serial, QStringLiteral("SIM00001"));
    EXPECT_EQ(harness.rows[1].serial, QStringLiteral("00418"));
    EXPECT_EQ(other->instrument().StoredCells(), harness.cells);

    const qsizetype sent = first->received.size();
    harness.controller.Unplug(first);
    harness.controller.PlugIn(first);
    SimSettings twin = StationHarness::settingsWith(0); // SIM00001 again, another device
    SimDevice *copy = harness.controller.AddDevice(twin);
    spin([] { return false; }, 50);
    EXPECT_EQ(harness.already, QStringList({"SIM00001", "SIM00001"}));
    EXPECT_EQ(harness.rows.size(), 2U);
    EXPECT_EQ(first->received.size(), sent);
    EXPECT_TRUE(copy->received.isEmpty());

    // Asked for, the serial is written once more, and only once.
    harness.station.WriteAgain(QStringLiteral("SIM00001"));
    ASSERT_TRUE(harness.waitRows(3));
    spin([] { return false; }, 50);
    EXPECT_EQ(harness.rows.size(), 3U);
    EXPECT_EQ(harness.rows[2].serial, QStringLiteral("SIM00001"));
    EXPECT_EQ(harness.rows[2].verification, Verification::Same);
    EXPECT_EQ(harness.logged().size(), 3U);
    harness.station.Stop();

    // A new run writes every serial again.
    harness.rows.clear();
    ASSERT_TRUE(harness.start());
    ASSERT_TRUE(harness.waitRows(2));
    harness.station.Stop();
}

// An instrument that could not even be opened was not written: once its access is mended and it
// is plugged in again, it is written, not passed over as written already.
TEST(StationTest, AnInstrumentThatCannotBeOpenedIsWrittenOnceItCanBe) {
    StationHarness harness(1);
    ASSERT_TRUE(spin([&] { return harness.transfers.device() != nullptr; }));
    SimDevice *first = harness.controller.device();
    harness.controller.Unplug(first);
    first->settings.accessDenied = true;
    ASSERT_TRUE(harness.start());
    harness.controller.PlugIn(first);
    ASSERT_TRUE(harness.waitRows(1));
    EXPECT_FALSE(harness.rows[0].opened);
    EXPECT_EQ(VerdictOf(harness.rows[0]), StationVerdict::Failed);
    EXPECT_TRUE(harness.logged().empty()); // nothing was sent

    harness.controller.Unplug(first);
    first->settings.accessDenied = false;
    harness.controller.PlugIn(first);
    ASSERT_TRUE(harness.waitRows(2));
    EXPECT_TRUE(harness.already.isEmpty());
    EXPECT_TRUE(harness.rows[1].opened);
    EXPECT_EQ(harness.rows[1].verification, Verification::Same);
    EXPECT_EQ(first->instrument().StoredCells(), harness.cells);
    const StationCounts &counts = harness.station.counts();
    EXPECT_EQ(counts.written, 1);
    EXPECT_EQ(counts.same, 1);
    EXPECT_EQ(counts.failed, 1);
    harness.station.Stop();
}

// Stop in the middle of a write cuts it short: logged and told as interrupted, then the run ends
// and the instruments after it are not written. StopAfterWrite lets the write end first.
TEST(StationTest, StopDuringAWrite) {
    struct Case {
        const char *name;
        bool afterWrite;
        WriteOutcome outcome;
        Verification verification;
    };
    const Case cases[] = {
        {"Stop", false, WriteOutcome::Interrupted, Verification::NotAsked},
        {"StopAfterWrite", true, WriteOutcome::Done, Verification::Same},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StationHarness harness(3, 5);
        ASSERT_TRUE(harness.start());
        SimDevice *first = harness.controller.allDevices()[0];
        ASSERT_TRUE(spin([&] { return first->received.size() >= 5; }));
        ASSERT_TRUE(harness.station.isBusy());
        if (c.afterWrite)
            harness.station.StopAfterWrite();
        else
            harness.station.Stop();
        ASSERT_TRUE(spin([&] { return harness.ended == 1; }));
        ASSERT_EQ(harness.rows.size(), 1U);
        EXPECT_EQ(harness.rows[0].outcome, c.outcome);
        EXPECT_EQ(harness.rows[0].verification, c.verification);
        const std::vector<WriteLogEntry> entries = harness.logged();
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_EQ(entries[0].outcome, c.outcome);
        EXPECT_EQ(entries[0].serial, QStringLiteral("SIM00001"));
        spin([] { return false; }, 100);
        EXPECT_EQ(harness.rows.size(), 1U);
        EXPECT_TRUE(harness.controller.allDevices()[1]->received.isEmpty());
        EXPECT_TRUE(harness.controller.allDevices()[2]->received.isEmpty());
    }
}

// The owner going away in the middle of a write abandons it: nothing is told, and the write is
// logged as it stood.
TEST(StationTest, AbandonedWriteIsLogged) {
    StationHarness harness(3, 5);
    ASSERT_TRUE(harness.start());
    SimDevice *first = harness.controller.allDevices()[0];
    ASSERT_TRUE(spin([&] { return first->received.size() >= 5; }));
    harness.station.Abandon();
    EXPECT_FALSE(harness.station.isRunning());
    ASSERT_TRUE(spin([&] { return harness.logged().size() == 1; }));
    const std::vector<WriteLogEntry> entries = harness.logged();
    EXPECT_EQ(entries[0].outcome, WriteOutcome::Interrupted);
    EXPECT_EQ(entries[0].serial, QStringLiteral("SIM00001"));
    EXPECT_EQ(entries[0].cells, harness.cells);
    spin([] { return false; }, 50);
    EXPECT_TRUE(harness.rows.empty());
    EXPECT_EQ(harness.ended, 0);
}

// A line of simulated instruments: one at a time, each with its own serial and memory; each leaves
// once its write has ended, and the next arrives.
TEST(StationTest, SimulatedInstrumentsArriveInTurn) {
    StationHarness harness(3);
    ASSERT_TRUE(spin([&] { return harness.transfers.device() != nullptr; }));
    EXPECT_EQ(harness.transfers.serials(), QStringList({"SIM00001"}));
    ASSERT_TRUE(harness.start());
    ASSERT_TRUE(harness.waitRows(3));
    ASSERT_TRUE(spin([&] { return harness.transfers.instruments().isEmpty(); }));
    for (SimDevice *device : harness.controller.allDevices()) {
        EXPECT_FALSE(device->isAttached());
        EXPECT_EQ(device->instrument().StoredCells(), harness.cells);
    }
    harness.station.Stop();
}
// The log as History shows it: newest first, each serial once, the entries of one serial; a
// damaged line passed over and counted; no log yet is no fault, a folder in its place is.
TEST(WriteHistoryTest, EntriesNewestFirstBySerial) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("writes.jsonl"));
    Result<WriteHistory> none = ReadWriteHistory(log);
    ASSERT_TRUE(none) << none.error().toStdString();
    EXPECT_TRUE(none->entries.empty());
    EXPECT_TRUE(none->serials().isEmpty());

    const char *const serials[] = {"00417", "SIM00001", "00417", "00009"};
    for (size_t i = 0; i < std::size(serials); ++i) {
        WriteLogEntry entry;
        entry.time = QStringLiteral("2026-12-15T10:00:0%1.000Z").arg(i);
        entry.serial = QString::fromLatin1(serials[i]);
        entry.cells = distinctCells(static_cast<int>(i) + 1);
        entry.outcome = WriteOutcome::Done;
        ASSERT_TRUE(AppendWriteLog(log, entry));
        if (i == 1) {
            QFile damaged(log);
            ASSERT_TRUE(damaged.open(QIODevice::Append));
            damaged.write("{\"time\": \"cut short\n");
        }
    }
    const Result<WriteHistory> read = ReadWriteHistory(log);
    ASSERT_TRUE(read) << read.error().toStdString();
    ASSERT_EQ(read->entries.size(), 4U);
    EXPECT_EQ(read->passedOver, 1U);
    EXPECT_EQ(read->entries[0].serial, QStringLiteral("00009"));
    EXPECT_EQ(read->entries[3].serial, QStringLiteral("00417"));
    EXPECT_EQ(read->entries[3].cells, distinctCells(1));
    EXPECT_EQ(read->serials(), QStringList({"00009", "00417", "SIM00001"}));
    EXPECT_EQ(read->ofSerial(QStringLiteral("00417")), (std::vector<size_t>{1, 3}));
    EXPECT_EQ(read->ofSerial(QString()).size(), 4U);
    EXPECT_TRUE(read->ofSerial(QStringLiteral("nobody")).empty());

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    EXPECT_FALSE(ReadWriteHistory(dir.filePath(QStringLiteral("folder"))));
}
} // namespace
