// The station against simulated instruments arriving in turn or plugged in by the test: each
// written, read back and logged once per serial, faults on one not stopping the others, Stop.

#include "files/language_texts.h"
#include "files/write_log.h"
#include "files/write_log_reader.h"
#include "jobs/chain_check_pass.h"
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
        return station.Start(cells, log(),
                             {QStringLiteral("/cells.ucd"), QStringLiteral("cells.ucd")});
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
        ReadBack readBack;
        StationVerdict verdict; // how its row reads at a glance
    };
    const Case cases[] = {
        {"refused field", SimReply::Error, WriteOutcome::NotDone, ReadBack::NotRead,
         StationVerdict::Failed},
        {"another text stored", SimReply::StoreOther, WriteOutcome::Done, ReadBack::Different,
         StationVerdict::Failed},
        {"unplugged in the middle", SimReply::Remove, WriteOutcome::NotDone, ReadBack::NotRead,
         StationVerdict::Failed},
        {"refused in the read-back", SimReply::Error, WriteOutcome::Done, ReadBack::NotRead,
         StationVerdict::Unverified},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StationHarness harness(4);
        // The write sends 18 commands, then the read-back begins.
        const int at = c.outcome == WriteOutcome::Done && c.readBack == ReadBack::NotRead ? 20 : 3;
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
            EXPECT_EQ(row.result.outcome, faulty ? c.outcome : WriteOutcome::Done);
            EXPECT_EQ(row.result.readBack, faulty ? c.readBack : ReadBack::Same);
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
            EXPECT_TRUE(entries[i].result == harness.rows[i].result);
            EXPECT_EQ(entries[i].cells, harness.cells);
            EXPECT_EQ(entries[i].source, QStringLiteral("/cells.ucd"));
        }
        EXPECT_EQ(entries[2].result.readBack, c.readBack);
        // A row that is not the same says why, as the log line keeps it.
        EXPECT_EQ(entries[2].result.failure.has_value(), c.readBack == ReadBack::NotRead);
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
    EXPECT_EQ(harness.rows[2].result.readBack, ReadBack::Same);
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
    EXPECT_EQ(harness.rows[1].result.readBack, ReadBack::Same);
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
        ReadBack readBack;
        const QString *failure; // its kind
    };
    const Case cases[] = {
        {"Stop", false, WriteOutcome::Interrupted, ReadBack::NotRead, &kFailureStopped},
        {"StopAfterWrite", true, WriteOutcome::Done, ReadBack::Same, nullptr},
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
        EXPECT_EQ(harness.rows[0].result.outcome, c.outcome);
        EXPECT_EQ(harness.rows[0].result.readBack, c.readBack);
        const std::vector<WriteLogEntry> entries = harness.logged();
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_TRUE(entries[0].result == harness.rows[0].result);
        EXPECT_EQ(entries[0].result.failure ? entries[0].result.failure->kind : QString(),
                  c.failure ? *c.failure : QString());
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
    EXPECT_EQ(entries[0].result.outcome, WriteOutcome::Interrupted);
    ASSERT_TRUE(entries[0].result.failure.has_value());
    EXPECT_EQ(entries[0].result.failure->kind, kFailureClosed);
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
// The log's lines read backward from its end and forward from a place, in chunks of any size
// (here a few bytes, so that lines cross chunks), as they stand: an unfinished last line is left
// for later, a line longer than any entry is passed over.
TEST(WriteLogReaderTest, LinesBackwardAndForward) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("writes.jsonl"));
    const QByteArray bytes = "first\n\nthird line\nfourth\nunfinis";
    writeAll(log, bytes);
    const QList<QByteArray> lines = {"first", "", "third line", "fourth"};
    const std::vector<qint64> offsets = {0, 6, 7, 18};
    for (const qint64 chunk : {1, 3, 7, 64, 1 << 20}) {
        SCOPED_TRACE(chunk);
        QList<QByteArray> back;
        std::vector<qint64> at;
        const Result<LogLinesRead> read = ReadLogLinesBackward(
            log,
            [&](QByteArrayView line, qint64 offset) {
                back.prepend(line.toByteArray());
                at.insert(at.begin(), offset);
                return true;
            },
            chunk);
        ASSERT_TRUE(Succeeded(read));
        EXPECT_EQ(back, lines);
        EXPECT_EQ(at, offsets);
        EXPECT_EQ(read->end, 25);

        QList<QByteArray> forward;
        const Result<LogLinesRead> more = ReadLogLinesFrom(
            log, 7,
            [&](QByteArrayView line, qint64) {
                forward << line.toByteArray();
                return true;
            },
            false, chunk);
        ASSERT_TRUE(Succeeded(more));
        EXPECT_EQ(forward, lines.mid(2));
        EXPECT_EQ(more->end, 25);
    }
    // A stop asked for ends the reading there.
    int seen = 0;
    (void)ReadLogLinesBackward(log, [&](QByteArrayView, qint64) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

// The history reads the log newest first, in batches, off the owner's thread, each entry with the
// place of its line; a damaged line is passed over and counted; no log yet is no fault, a folder
// in its place is told. A write appended later comes as a newer entry, without the log being read
// again; a log replaced by a shorter one is read again.
TEST(WriteHistoryTest, NewestFirstThenWhatIsAppended) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("writes.jsonl"));
    struct Seen {
        WriteHistoryReader reader;
        std::vector<HistoryEntry> entries; // as a view shows them: newest first
        size_t passedOver = 0;
        int ended = 0;
        int reopened = 0;
        QString failure;
        Seen() {
            QObject::connect(&reader, &WriteHistoryReader::older,
                             [this](const std::vector<HistoryEntry> &more) {
                                 entries.insert(entries.end(), more.begin(), more.end());
                             });
            QObject::connect(&reader, &WriteHistoryReader::ended, [this](size_t passed) {
                passedOver += passed;
                ++ended;
            });
            QObject::connect(&reader, &WriteHistoryReader::newer,
                             [this](const std::vector<HistoryEntry> &more, size_t passed) {
                                 entries.insert(entries.begin(), more.begin(), more.end());
                                 passedOver += passed;
                             });
            QObject::connect(&reader, &WriteHistoryReader::reopened, [this] {
                entries.clear();
                passedOver = 0;
                ++reopened;
            });
            QObject::connect(&reader, &WriteHistoryReader::failed,
                             [this](const QString &why) { failure = why; });
        }
    };
    {
        Seen none;
        none.reader.open(log);
        ASSERT_TRUE(spin([&] { return none.ended == 1; }));
        EXPECT_TRUE(none.entries.empty());
    }
    auto append = [&](const char *serial, int cells) {
        WriteLogEntry entry;
        entry.time = QStringLiteral("2026-12-15T10:00:00.000Z");
        entry.serial = QString::fromLatin1(serial);
        entry.cells = distinctCells(cells);
        entry.result.outcome = WriteOutcome::Done;
        return Succeeded(AppendWriteLog(log, entry));
    };
    const char *const serials[] = {"00417", "SIM00001", "00417", "00009"};
    for (size_t i = 0; i < std::size(serials); ++i) {
        ASSERT_TRUE(append(serials[i], static_cast<int>(i) + 1));
        if (i == 1) {
            QFile damaged(log);
            ASSERT_TRUE(damaged.open(QIODevice::Append));
            damaged.write("{\"time\": \"cut short\n");
        }
    }
    Seen seen;
    seen.reader.open(log);
    ASSERT_TRUE(spin([&] { return seen.ended == 1; }));
    ASSERT_EQ(seen.entries.size(), 4U);
    EXPECT_EQ(seen.passedOver, 1U);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(seen.entries[i].serial, QLatin1String(serials[3 - i]));
        EXPECT_EQ(seen.entries[i].cells, 4 - i);
        // The line at its place is the entry, with its cells.
        const std::optional<WriteLogEntry> line = WriteLogEntryAt(log, seen.entries[i].offset);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->cells, distinctCells(static_cast<int>(4 - i)));
    }

    ASSERT_TRUE(append("00418", 2));
    seen.reader.follow();
    ASSERT_TRUE(spin([&] { return seen.entries.size() == 5; }));
    EXPECT_EQ(seen.entries[0].serial, QStringLiteral("00418"));
    seen.reader.follow(); // nothing new: nothing comes
    ASSERT_TRUE(spin([&] { return !seen.reader.isReading(); }));
    EXPECT_EQ(seen.entries.size(), 5U);

    // Replaced by a shorter log: read again from its end.
    QFile::remove(log);
    ASSERT_TRUE(append("00500", 1));
    seen.reader.follow();
    ASSERT_TRUE(spin([&] { return seen.ended == 2; }));
    EXPECT_EQ(seen.reopened, 1);
    ASSERT_EQ(seen.entries.size(), 1U);
    EXPECT_EQ(seen.entries[0].serial, QStringLiteral("00500"));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    Seen folder;
    folder.reader.open(dir.filePath(QStringLiteral("folder")));
    ASSERT_TRUE(spin([&] { return !folder.failure.isEmpty(); }));
    EXPECT_TRUE(folder.failure.contains(QLatin1String("folder"))) << folder.failure.toStdString();
}
} // namespace

// The chain is checked on a thread of the pass's own: a check asked for while one runs follows it
// (the log has grown meanwhile), and a pass destroyed in the middle of one stops it.
TEST(ChainCheckPassTest, ChecksAgainAfterGrowthAndStopsWhenDestroyed) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("writes.jsonl"));
    WriteLogEntry entry;
    entry.time = QStringLiteral("2026-12-15T10:00:00.000Z");
    entry.serial = QStringLiteral("00417");
    entry.cells = distinctCells(5);
    entry.result.outcome = WriteOutcome::Done;
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(Succeeded(AppendWriteLog(log, entry)));
    std::vector<LogChainCheck> results;
    {
        ChainCheckPass pass;
        QObject::connect(&pass, &ChainCheckPass::checked,
                         [&](const LogChainCheck &chain) { results.push_back(chain); });
        pass.check(log);
        ASSERT_TRUE(Succeeded(AppendWriteLog(log, entry)));
        pass.check(log); // while the first runs: once more after it
        ASSERT_TRUE(spin([&] { return results.size() == 2 && !pass.isChecking(); }));
        EXPECT_TRUE(results[0].whole());
        EXPECT_TRUE(results[1].whole());
        EXPECT_EQ(results[1].entries, 2001U);
        EXPECT_EQ(results[1].newest, LogLineHash(readAll(log).trimmed().split('\n').last()));
        pass.check(log); // destroyed while it runs
    }
    EXPECT_EQ(results.size(), 2U);
}
