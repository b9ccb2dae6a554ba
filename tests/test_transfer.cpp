// The cell-transfer worker against the simulated instrument, through the real report framing.

#include "base/number_text.h"
#include "files/json_reader.h"
#include "files/language_texts.h"
#include "files/write_log.h"
#include "files/write_log_words.h"
#include "jobs/write_log_appender.h"
#include "support.h"
#include "transfer_harness.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {
SimSettings fast() {
    SimSettings settings;
    settings.latencyMs = 0;
    return settings;
}

QList<QByteArray> linesOf(const QByteArray &file) {
    QList<QByteArray> lines = file.split('\n');
    lines.removeLast();
    for (QByteArray &line : lines)
        line.chop(1); // the CR
    return lines;
}

TEST(TransferTest, WriteOfTheSugarCell) {
    TransferHarness harness(fast(), 3);
    ASSERT_TRUE(harness.attach());
    Measurand_list cells;
    cells.append(SugarCell());
    const auto done = harness.write(cells);
    EXPECT_EQ(done.kind, TransferResult::Kind::Write);
    EXPECT_TRUE(done.done);
    EXPECT_FALSE(done.interrupted);
    EXPECT_EQ(harness.lines(), linesOf(dataFile("sugar_lines_max3.txt")));
    EXPECT_EQ(harness.controller.instrument().storeCount(), 1);
    EXPECT_EQ(harness.controller.instrument().StoredCells(), cells);
}

TEST(TransferTest, WriteThenReadGivesTheCellsBackWhole) {
    TransferHarness harness(fast(), 5);
    ASSERT_TRUE(harness.attach());
    const Measurand_list cells = distinctCells(2);
    EXPECT_TRUE(harness.write(cells).done);
    // 7 + 7 write lines, clears of cells 3 to 5, the store line.
    EXPECT_EQ(harness.lines().size(), 18);
    EXPECT_TRUE(harness.lines().last().endsWith(" ST"));
    const auto done = harness.read();
    EXPECT_EQ(done.kind, TransferResult::Kind::Read);
    EXPECT_FALSE(done.interrupted);
    EXPECT_EQ(harness.cellsRead(), cells);
}

TEST(TransferTest, ReadsStopAtMaxCellsOrAtTheFirstMissingCell) {
    {
        TransferHarness full(fast(), 5, distinctCells(5));
        ASSERT_TRUE(full.attach());
        full.read();
        EXPECT_EQ(full.lines().size(), 30); // ends at maxCells without a wait
        EXPECT_EQ(full.cellsRead(), distinctCells(5));
    }
    {
        TransferHarness two(fast(), 5, distinctCells(2));
        ASSERT_TRUE(two.attach());
        two.read();
        // Twelve answered reads, then the first read of cell 3 gets an error reply.
        ASSERT_EQ(two.lines().size(), 13);
        EXPECT_EQ(two.lines().last(), QByteArray(":00000000 USERDATA.3.1 RD"));
        EXPECT_EQ(two.cellsRead(), distinctCells(2));
    }
}

TEST(TransferTest, NoCellsAtAll) {
    TransferHarness harness(fast(), 0, distinctCells(2));
    ASSERT_TRUE(harness.attach());
    harness.read();
    EXPECT_TRUE(harness.lines().isEmpty());
    EXPECT_EQ(harness.cellsRead().count(), 0u);

    EXPECT_FALSE(harness.write(distinctCells(1)).done);
    EXPECT_TRUE(harness.lines().isEmpty());

    EXPECT_TRUE(harness.write(Measurand_list()).done);
    EXPECT_EQ(harness.lines(), QList<QByteArray>{":00000000 USERDATA ST"});
}

struct FailureCase {
    const char *name;
    uint32_t maxCells;
    int cells;
    std::function<SimReply(int, const QByteArray &)> fault;
    QList<QByteArray> expectedTail; // the last lines sent
    int lineCount;
    JobReport::Failure failure;
    const char *failedCommand; // the command that ended the write
    bool storeSent;
};

TEST(TransferTest, WriteFailures) {
    const FailureCase cases[] = {
        {"cell 2 field 4 not accepted",
         5,
         3,
         [](int, const QByteArray &line) {
             return line.contains(".2.4 WR") ? SimReply{SimReply::Text, "UD 0 0\r\n"} : SimReply{};
         },
         {":00000000 USERDATA.2.4 WR Display caption nr.1", ":00000000 USERDATA.4.8 WR",
          ":00000000 USERDATA.5.8 WR"},
         7 + 4 + 2,
         JobReport::Failure::NotAccepted,
         ":00000000 USERDATA.2.4 WR Display caption nr.1",
         false},
        // A line that is no reply line is no answer: the write ends as on silence.
        {"garbage reply to a write",
         5,
         1,
         [](int index, const QByteArray &) {
             return index == 2 ? SimReply{SimReply::Garbage, {}} : SimReply{};
         },
         {":00000000 USERDATA.1.3 WR Menu caption0", ":00000000 USERDATA.2.8 WR",
          ":00000000 USERDATA.3.8 WR", ":00000000 USERDATA.4.8 WR", ":00000000 USERDATA.5.8 WR"},
         3 + 4,
         JobReport::Failure::Silent,
         ":00000000 USERDATA.1.3 WR Menu caption0",
         false},
        {"no reply to a clear",
         5,
         3,
         [](int, const QByteArray &line) {
             return line.endsWith(".4.8 WR") ? SimReply{SimReply::None, {}} : SimReply{};
         },
         {":00000000 USERDATA.4.8 WR", ":00000000 USERDATA.5.8 WR"},
         21 + 2,
         JobReport::Failure::Silent,
         ":00000000 USERDATA.4.8 WR",
         false},
        {"error reply to the store",
         2,
         2,
         [](int, const QByteArray &line) {
             return line.endsWith(" ST") ? SimReply{SimReply::Error, {}} : SimReply{};
         },
         {":00000000 USERDATA ST"},
         15,
         JobReport::Failure::Refused,
         ":00000000 USERDATA ST",
         true},
        {"more cells than the instrument holds",
         2,
         3,
         nullptr,
         {":00000000 USERDATA.2.7 WR "},
         14,
         JobReport::Failure::TooManyCells,
         "",
         false},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        SimSettings settings = fast();
        settings.fault = c.fault;
        TransferHarness harness(settings, c.maxCells);
        ASSERT_TRUE(harness.attach());
        const auto done = harness.write(distinctCells(c.cells));
        EXPECT_EQ(done.kind, TransferResult::Kind::Write);
        EXPECT_FALSE(done.done);
        EXPECT_FALSE(done.interrupted);
        const QList<QByteArray> lines = harness.lines();
        EXPECT_EQ(lines.size(), c.lineCount);
        EXPECT_EQ(lines.mid(lines.size() - c.expectedTail.size()), c.expectedTail);
        EXPECT_EQ(harness.controller.instrument().storeCount(), 0);
        EXPECT_EQ(done.failure, c.failure);
        EXPECT_EQ(done.command, QString::fromLatin1(c.failedCommand));
        EXPECT_EQ(done.storeSent, c.storeSent);
    }
}

TEST(TransferTest, RepliesSplitOverReportsOrSeveralPerReport) {
    SimSettings split = fast();
    split.splitReplyBytes = 3;
    TransferHarness harness(split, 5, distinctCells(2));
    ASSERT_TRUE(harness.attach());
    harness.read();
    EXPECT_EQ(harness.cellsRead(), distinctCells(2));

    // Two reply lines in one report: a line end inside it makes it no reply line at all.
    SimSettings doubled = fast();
    doubled.fault = [](int index, const QByteArray &) {
        return index == 0 ? SimReply{SimReply::Text, "UD 0 1\rUD 0 2\r\n"} : SimReply{};
    };
    TransferHarness twice(doubled, 5);
    ASSERT_TRUE(twice.attach());
    EXPECT_FALSE(twice.write(distinctCells(1)).done);
}

// A read ends where the instrument refuses the first field of a cell, or at maxCells; a cell
// left incomplete, or an instrument that never answers, makes it fail instead.
TEST(TransferTest, HowAReadEnds) {
    auto at = [](const char *command, SimReply::Kind kind) {
        return [command, kind](int, const QByteArray &line) {
            return line.endsWith(command) ? SimReply{kind, {}} : SimReply{};
        };
    };
    struct Case {
        const char *name;
        int held;
        std::function<SimReply(int, const QByteArray &)> fault;
        int latencyMs;
        bool done;
        bool endedInSilence;
        int cells;
        int lines;
        JobReport::Failure failure;
        const char *failedCommand;
    };
    const Case cases[] = {
        {"2 of 5, the third refused", 2, nullptr, 0, true, false, 2, 13, JobReport::Failure::None,
         ""},
        {"none, the first refused", 0, nullptr, 0, true, false, 0, 1, JobReport::Failure::None, ""},
        {"field 5 of cell 2 refused", 3, at(".2.5 RD", SimReply::Error), 0, false, false, 0, 6 + 5,
         JobReport::Failure::Refused, ":00000000 USERDATA.2.5 RD"},
        {"field 3 of cell 4 lost", 5, at(".4.3 RD", SimReply::None), 0, false, false, 0, 18 + 3,
         JobReport::Failure::Silent, ":00000000 USERDATA.4.3 RD"},
        {"no answer at all", 5, at(".1.1 RD", SimReply::None), 0, false, false, 0, 1,
         JobReport::Failure::Silent, ":00000000 USERDATA.1.1 RD"},
        {"an instrument answering after 600 ms", 5, nullptr, 600, false, false, 0, 1,
         JobReport::Failure::Silent, ":00000000 USERDATA.1.1 RD"},
        {"cell 3 not answered at all", 5, at(".3.1 RD", SimReply::None), 0, true, true, 2, 13,
         JobReport::Failure::Silent, ":00000000 USERDATA.3.1 RD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimSettings settings = fast();
        settings.fault = c.fault;
        settings.latencyMs = c.latencyMs;
        TransferHarness harness(settings, 5, distinctCells(c.held));
        ASSERT_TRUE(harness.attach());
        const TransferResult result = harness.read();
        EXPECT_EQ(result.done, c.done);
        EXPECT_FALSE(result.interrupted);
        EXPECT_EQ(result.endedInSilence, c.endedInSilence);
        EXPECT_EQ(result.cells, distinctCells(c.cells));
        EXPECT_EQ(harness.lines().size(), c.lines);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.command, QString::fromLatin1(c.failedCommand));
    }
}

TEST(TransferTest, LateReplyIsNeverTakenForTheNextCommand) {
    // The reply to field 1 comes after its 500 ms; the write fails, its clears go unanswered.
    SimSettings settings = fast();
    settings.fault = [](int index, const QByteArray &) {
        return index == 0 ? SimReply{SimReply::Normal, {}, 700} : SimReply{};
    };
    TransferHarness harness(settings, 2, distinctCells(1));
    ASSERT_TRUE(harness.attach());
    EXPECT_FALSE(harness.write(distinctCells(1)).done);
    // Let the late " 1" arrive and sit in the reply slot, then read: the slot is emptied when
    // the first read line is sent, so that field gets its own reply, not the stale " 1".
    spin([] { return false; }, 300);
    EXPECT_EQ(harness.link.replySlot().slot(), QByteArray(" 1"));
    harness.read();
    EXPECT_EQ(harness.cellsRead(), distinctCells(1));
}

TEST(TransferTest, RemovalDuringAReadEndsItAsInterrupted) {
    SimSettings settings = fast();
    settings.removeAfterCommands = 8;
    TransferHarness harness(settings, 5, distinctCells(3));
    ASSERT_TRUE(harness.attach());
    const auto done = harness.read();
    EXPECT_EQ(done.kind, TransferResult::Kind::Read);
    EXPECT_TRUE(done.interrupted);
    EXPECT_EQ(harness.link.device(), nullptr);
    EXPECT_EQ(harness.lines().size(), 9);

    // Plugged in again, the instrument is taken up and a new read runs from the start.
    harness.controller.device()->settings.removeAfterCommands = -1;
    harness.controller.PlugIn();
    ASSERT_TRUE(harness.attach());
    const auto again = harness.read();
    EXPECT_FALSE(again.interrupted);
    EXPECT_EQ(harness.cellsRead(), distinctCells(3));
}

TEST(TransferTest, RemovalDuringAWriteFailsItAndStopsSending) {
    SimSettings settings = fast();
    settings.removeAfterCommands = 10;
    TransferHarness harness(settings, 5);
    ASSERT_TRUE(harness.attach());
    const auto done = harness.write(distinctCells(3));
    EXPECT_EQ(done.kind, TransferResult::Kind::Write);
    EXPECT_FALSE(done.done);
    EXPECT_TRUE(done.interrupted);
    spin([] { return false; }, 100);
    EXPECT_EQ(harness.lines().size(), 11); // nothing after the command that met the removal
    EXPECT_EQ(harness.controller.instrument().storeCount(), 0);
}

TEST(TransferTest, DeviceWithoutRoomForTextIsRefused) {
    SimSettings settings = fast();
    settings.outputReportLength = 1;
    TransferHarness harness(settings, 5);
    EXPECT_FALSE(harness.attach());
    EXPECT_FALSE(harness.controller.isCheckedOut());
}

TEST(TransferTest, OtherDevicesAreIgnored) {
    SimSettings settings = fast();
    settings.vendor = QStringLiteral("kaldor"); // letter case of a-z does not count
    {
        TransferHarness harness(settings, 5);
        EXPECT_TRUE(harness.attach());
    }
    settings.vendor = QStringLiteral("ACME");
    {
        TransferHarness harness(settings, 5);
        EXPECT_FALSE(harness.attach());
        // The instrument arriving after another maker's device of the same product name is the
        // one taken, not the device that came first.
        SimSettings instrument = fast();
        instrument.serial = QStringLiteral("00417");
        SimDevice *kaldor = harness.controller.AddDevice(instrument);
        EXPECT_TRUE(harness.attach());
        EXPECT_EQ(harness.link.device(), kaldor);
        EXPECT_FALSE(harness.controller.device()->isCheckedOut());
    }
}

TEST(TransferTest, OnlyTheInstrumentInUseIsReleased) {
    TransferHarness harness(fast(), 5);
    ASSERT_TRUE(harness.attach());
    HidDevice *inUse = harness.link.device();
    // A second instrument arriving while one is in use is ignored; when it goes away, the
    // instrument in use stays.
    SimDevice *second = harness.controller.AddDevice(fast());
    EXPECT_EQ(harness.link.device(), inUse);
    EXPECT_FALSE(second->isCheckedOut());
    harness.controller.Unplug(second);
    EXPECT_EQ(harness.link.device(), inUse);
    EXPECT_TRUE(harness.write(distinctCells(1)).done);
    harness.controller.Unplug();
    EXPECT_EQ(harness.link.device(), nullptr);
    EXPECT_FALSE(harness.transfers.StartRead()); // nothing to read from
}

SimSettings withSerial(const char *serial, int latencyMs = 0) {
    SimSettings settings = fast();
    settings.serial = QString::fromLatin1(serial);
    settings.latencyMs = latencyMs;
    return settings;
}

// Several instruments attached: every one is kept in the order it came, the first is in use and
// the others wait unopened; a choice by serial takes another into use and stays while it stays,
// whatever arrives; an unknown serial or a running job leaves the choice as it is.
TEST(TransferTest, SeveralInstrumentsAttachedAndOneChosen) {
    TransferHarness harness(withSerial("00417"), 5);
    ASSERT_TRUE(harness.attach());
    SimDevice *first = harness.controller.device();
    SimDevice *second = harness.controller.AddDevice(withSerial("00418"));
    SimDevice *other = harness.controller.AddDevice([] {
        SimSettings settings = withSerial("00500");
        settings.vendor = QStringLiteral("ACME");
        return settings;
    }());
    Q_UNUSED(other);
    EXPECT_EQ(harness.transfers.serials(), QStringList({"00417", "00418"}));
    EXPECT_EQ(harness.transfers.device(), first);
    EXPECT_FALSE(second->isCheckedOut());

    QList<HidDevice *> inUse;
    QObject::connect(&harness.transfers, &Transfers::instrumentArrived,
                     [&](HidDevice *device) { inUse << device; });
    EXPECT_TRUE(harness.transfers.Choose(QStringLiteral("00418")));
    EXPECT_EQ(harness.transfers.device(), second);
    EXPECT_EQ(inUse, QList<HidDevice *>({second}));
    EXPECT_TRUE(second->isCheckedOut());
    EXPECT_FALSE(first->isCheckedOut());
    EXPECT_FALSE(harness.transfers.Choose(QStringLiteral("00500"))); // not an instrument
    EXPECT_FALSE(harness.transfers.Choose(QStringLiteral("99999")));
    EXPECT_EQ(harness.transfers.device(), second);

    // A later arrival waits; the chosen instrument is the one written and read.
    SimDevice *third = harness.controller.AddDevice(withSerial("00419"));
    EXPECT_EQ(harness.transfers.serials(), QStringList({"00417", "00418", "00419"}));
    EXPECT_EQ(harness.transfers.device(), second);
    const TransferResult written = harness.write(distinctCells(2));
    EXPECT_TRUE(written.done);
    EXPECT_EQ(written.serial, QStringLiteral("00418"));
    EXPECT_EQ(second->instrument().StoredCells(), distinctCells(2));
    EXPECT_TRUE(first->received.isEmpty());
    EXPECT_TRUE(third->received.isEmpty());

    // No choice while a job runs: the job goes on where it began.
    second->settings.latencyMs = 5;
    ASSERT_TRUE(harness.transfers.StartRead());
    EXPECT_FALSE(harness.transfers.Choose(QStringLiteral("00417")));
    ASSERT_TRUE(spin([&] { return !harness.transfers.isRunning(); }));
    EXPECT_EQ(harness.results.back().cells, distinctCells(2));
    EXPECT_EQ(harness.transfers.device(), second);
    EXPECT_TRUE(first->received.isEmpty());

    // Back to the first: it reads from its own memory, empty.
    EXPECT_TRUE(harness.transfers.Choose(QStringLiteral("00417")));
    EXPECT_TRUE(harness.read().done);
    EXPECT_EQ(harness.cellsRead().count(), 0U);
}

// Removal with several attached: the chosen one's removal takes the next in the order they came
// (and says so), another's removal changes nothing but the list.
TEST(TransferTest, RemovalWithSeveralAttached) {
    struct Case {
        const char *name;
        int chosen;  // which of the three is chosen (0, 1, 2)
        int removed; // which one goes
        int next;    // which one is in use after (-1: the same)
    };
    const Case cases[] = {
        {"the chosen first", 0, 0, 1},
        {"the chosen last falls back to the first", 2, 2, 0},
        {"the chosen middle", 1, 1, 0},
        {"another, before the chosen", 1, 0, -1},
        {"another, after the chosen", 0, 2, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransferHarness harness(withSerial("A"), 5);
        ASSERT_TRUE(harness.attach());
        QList<SimDevice *> devices = {harness.controller.device(),
                                      harness.controller.AddDevice(withSerial("B")),
                                      harness.controller.AddDevice(withSerial("C"))};
        ASSERT_TRUE(harness.transfers.Choose(devices[c.chosen]));
        QStringList told;
        QObject::connect(&harness.transfers, &Transfers::choiceFellBack,
                         [&](const QString &gone, HidDevice *next) {
                             told << gone + QStringLiteral("->") + next->SerialNumber();
                         });
        int removedSignals = 0;
        QObject::connect(&harness.transfers, &Transfers::instrumentRemoved,
                         [&] { ++removedSignals; });
        harness.controller.Unplug(devices[c.removed]);
        SimDevice *expected = devices[c.next < 0 ? c.chosen : c.next];
        EXPECT_EQ(harness.transfers.device(), expected);
        EXPECT_TRUE(expected->isCheckedOut());
        EXPECT_EQ(harness.transfers.serials().size(), 2);
        EXPECT_FALSE(harness.transfers.serials().contains(devices[c.removed]->SerialNumber()));
        if (c.next < 0) {
            EXPECT_TRUE(told.isEmpty());
            EXPECT_EQ(removedSignals, 0);
        } else {
            EXPECT_EQ(told, QStringList(devices[c.removed]->SerialNumber() + QStringLiteral("->") +
                                        expected->SerialNumber()));
            EXPECT_EQ(removedSignals, 1);
        }
        EXPECT_TRUE(harness.write(distinctCells(1)).done);
        EXPECT_EQ(expected->instrument().StoredCells(), distinctCells(1));
    }
}

// An instrument arriving in the middle of a write leaves the write alone; the chosen one going
// in the middle of it ends it as interrupted, and the next takes its place without having been
// sent anything.
TEST(TransferTest, ArrivalAndRemovalDuringATransfer) {
    TransferHarness harness(withSerial("A", 2), 5);
    ASSERT_TRUE(harness.attach());
    SimDevice *first = harness.controller.device();
    ASSERT_TRUE(harness.transfers.StartWrite(distinctCells(3), true));
    ASSERT_TRUE(spin([&] { return first->received.size() >= 4; }));
    QList<HidDevice *> attached;
    QObject::connect(&harness.transfers, &Transfers::instrumentAttached,
                     [&](HidDevice *device) { attached << device; });
    SimDevice *second = harness.controller.AddDevice(withSerial("B", 2));
    EXPECT_EQ(attached, QList<HidDevice *>({second}));
    ASSERT_TRUE(spin([&] { return !harness.results.empty(); }));
    const TransferResult &written = harness.results.back();
    EXPECT_TRUE(written.done);
    EXPECT_EQ(written.verification, TransferResult::Verification::Same);
    EXPECT_EQ(written.serial, QStringLiteral("A"));
    EXPECT_EQ(first->instrument().StoredCells(), distinctCells(3));
    EXPECT_TRUE(second->received.isEmpty());
    EXPECT_FALSE(second->isCheckedOut());

    ASSERT_TRUE(harness.transfers.StartWrite(distinctCells(2), true));
    const qsizetype before = first->received.size();
    ASSERT_TRUE(spin([&] { return first->received.size() >= before + 4; }));
    harness.controller.Unplug(first);
    ASSERT_TRUE(spin([&] { return harness.results.size() == 2; }));
    EXPECT_TRUE(harness.results.back().interrupted);
    EXPECT_FALSE(harness.results.back().done);
    EXPECT_EQ(harness.transfers.device(), second);
    spin([] { return false; }, 50);
    EXPECT_TRUE(second->received.isEmpty()); // the job cut short sends nothing to the next
    EXPECT_TRUE(harness.write(distinctCells(1)).done);
    EXPECT_EQ(second->instrument().StoredCells(), distinctCells(1));
}

// Cancel cuts the running job short and keeps the worker: the write ends as interrupted (or, cut
// in its read-back, done but not read back), and the next job runs as usual.
TEST(TransferTest, CancelEndsTheJobAndKeepsTheWorker) {
    const Measurand_list cells = distinctCells(2);
    struct Case {
        const char *name;
        int commandsBeforeCancel; // the write sends 18, then the read-back begins
        bool done;
        bool interrupted;
        TransferResult::Verification verification;
    };
    const Case cases[] = {
        {"in the middle of the write", 5, false, true, TransferResult::Verification::NotAsked},
        {"in the middle of the read-back", 21, true, false, TransferResult::Verification::NotRead},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransferHarness harness(withSerial("A", 10), 5);
        ASSERT_TRUE(harness.attach());
        EXPECT_FALSE(harness.transfers.Cancel()); // nothing runs
        ASSERT_TRUE(harness.transfers.StartWrite(cells, true));
        ASSERT_TRUE(spin([&] { return harness.lines().size() >= c.commandsBeforeCancel; }));
        EXPECT_TRUE(harness.transfers.Cancel());
        ASSERT_TRUE(spin([&] { return !harness.results.empty(); }));
        const TransferResult &cut = harness.results.back();
        EXPECT_EQ(cut.done, c.done);
        EXPECT_EQ(cut.interrupted || cut.readBack.interrupted, true);
        EXPECT_EQ(cut.interrupted, c.interrupted);
        EXPECT_EQ(cut.verification, c.verification);
        EXPECT_TRUE(harness.read().done);
    }
}

// A job handed in while another runs is refused, by the worker and by Transfers, whichever job
// runs and whichever is asked for; the running job ends as if nothing had been asked.
TEST(TransferTest, NoJobIsTakenWhileOneRuns) {
    struct Case {
        const char *name;
        bool runningIsWrite;
        bool secondIsWrite;
    };
    const Case cases[] = {{"read during a read", false, false},
                          {"write during a read", false, true},
                          {"read during a write", true, false},
                          {"write during a write", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimSettings settings = fast();
        settings.latencyMs = 2;
        TransferHarness harness(settings, 5, distinctCells(3));
        ASSERT_TRUE(harness.attach());
        const Measurand_list written = distinctCells(2);
        const Measurand_list other = distinctCells(4);
        ASSERT_TRUE(c.runningIsWrite ? harness.transfers.StartWrite(written)
                                     : harness.transfers.StartRead());
        ASSERT_TRUE(spin([&] { return harness.lines().size() >= 3; }));
        EXPECT_FALSE(c.secondIsWrite ? harness.worker->StartWrite(other)
                                     : harness.worker->StartRead());
        EXPECT_FALSE(c.secondIsWrite ? harness.transfers.StartWrite(other)
                                     : harness.transfers.StartRead());
        ASSERT_TRUE(spin([&] { return !harness.results.empty(); }));
        spin([] { return false; }, 50); // a second job would have begun by now
        ASSERT_EQ(harness.results.size(), 1u);
        const TransferResult &result = harness.results.front();
        EXPECT_TRUE(result.done);
        if (c.runningIsWrite) {
            EXPECT_EQ(result.kind, TransferResult::Kind::Write);
            EXPECT_EQ(harness.lines().size(), 7 * 2 + 3 + 1);
            EXPECT_EQ(harness.controller.instrument().StoredCells(), written);
        } else {
            EXPECT_EQ(result.kind, TransferResult::Kind::Read);
            EXPECT_EQ(harness.lines().size(), 6 * 3 + 1);
            EXPECT_EQ(result.cells, distinctCells(3));
        }
        EXPECT_TRUE(harness.worker->isIdle());
        EXPECT_TRUE(harness.transfers.StartRead()); // once it has ended, the next job is taken
        spin([&] { return harness.results.size() == 2; });
    }
}

// A compare reads the instrument's cells and tells how the list differs from them; the job runs,
// as a compare, from its hand-over until `finished` is emitted, whose handler may hand in the next.
TEST(TransferTest, CompareTellsHowTheListDiffersFromTheInstrument) {
    struct Case {
        const char *name;
        int listCells;
        std::function<SimReply(int, const QByteArray &)> fault;
        Verification verification;
        size_t differences;
    };
    const auto silentAtCell3 = [](int, const QByteArray &line) {
        return line.endsWith(".3.1 RD") ? SimReply{SimReply::None, {}} : SimReply{};
    };
    const Case cases[] = {
        {"the same cells", 3, nullptr, Verification::Same, 0},
        {"a cell more in the list", 4, nullptr, Verification::Different, 1},
        {"a cell fewer in the list", 2, nullptr, Verification::Different, 1},
        // The instrument may hold more than the two cells read: never the same.
        {"a list that ended in silence", 2, silentAtCell3, Verification::NotRead, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimSettings settings = fast();
        settings.fault = c.fault;
        TransferHarness harness(settings, 5, distinctCells(3));
        ASSERT_TRUE(harness.attach());
        EXPECT_EQ(harness.transfers.running(), std::nullopt);
        std::optional<TransferResult::Kind> runningAtTheEnd = TransferResult::Kind::Compare;
        QObject::connect(&harness.transfers, &Transfers::finished,
                         [&] { runningAtTheEnd = harness.transfers.running(); });
        ASSERT_TRUE(harness.transfers.StartCompare(distinctCells(c.listCells)));
        EXPECT_EQ(harness.transfers.running(), TransferResult::Kind::Compare);
        EXPECT_FALSE(harness.transfers.StartRead());
        ASSERT_TRUE(spin([&] { return !harness.results.empty(); }));
        EXPECT_EQ(runningAtTheEnd, std::nullopt);
        const TransferResult &result = harness.results.front();
        EXPECT_EQ(result.kind, TransferResult::Kind::Compare);
        EXPECT_EQ(result.verification, c.verification);
        EXPECT_EQ(result.differences.size(), c.differences);
        EXPECT_EQ(harness.controller.instrument().storeCount(), 0);
    }
}

TEST(TransferTest, StoppingInTheMiddleOfAJobJoinsTheWorker) {
    SimSettings settings = fast();
    settings.latencyMs = 50;
    {
        // Mid-read, with the worker waiting for a reply.
        TransferHarness harness(settings, 5, distinctCells(5));
        ASSERT_TRUE(harness.attach());
        ASSERT_TRUE(harness.transfers.StartRead());
        spin([] { return false; }, 120);
        ASSERT_FALSE(harness.worker->isIdle());
        harness.worker->Stop();
        EXPECT_TRUE(harness.worker->wait(QDeadlineTimer(5000)));
    }
    // The worker waits for this thread to send its first line while this thread, without serving
    // it, stops and joins the worker: the stop ends the wait.
    TransferHarness harness(settings, 5, distinctCells(5));
    ASSERT_TRUE(harness.attach());
    ASSERT_TRUE(harness.transfers.StartRead());
    harness.worker->Stop();
    EXPECT_TRUE(harness.worker->wait(QDeadlineTimer(5000)));
}

// What Stop abandons is told: a write cut in the middle is interrupted; a done write whose
// read-back is cut stays done, not read back; after the end nothing is abandoned.
TEST(TransferTest, StopTellsWhichJobItAbandoned) {
    SimSettings settings = fast();
    settings.latencyMs = 20;
    const Measurand_list cells = distinctCells(2);
    struct Case {
        const char *name;
        TransferResult::Kind kind; // a verified write, or a compare with the cells held
        int commandsBeforeStop;    // the write sends 18, then the read-back begins
        bool done;
        bool interrupted;
        TransferResult::Verification verification;
    };
    const Case cases[] = {
        {"in the middle of the write", TransferResult::Kind::Write, 5, false, true,
         TransferResult::Verification::NotAsked},
        {"in the middle of the read-back", TransferResult::Kind::Write, 21, true, false,
         TransferResult::Verification::NotRead},
        {"in the middle of a compare", TransferResult::Kind::Compare, 3, false, true,
         TransferResult::Verification::NotRead},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool compare = c.kind == TransferResult::Kind::Compare;
        TransferHarness harness(settings, 5, compare ? cells : Measurand_list());
        ASSERT_TRUE(harness.attach());
        ASSERT_TRUE(compare ? harness.transfers.StartCompare(cells)
                            : harness.transfers.StartWrite(cells, true));
        ASSERT_TRUE(spin([&] { return harness.lines().size() >= c.commandsBeforeStop; }));
        const std::optional<TransferResult> abandoned = harness.transfers.Stop();
        ASSERT_TRUE(abandoned.has_value());
        EXPECT_EQ(abandoned->kind, c.kind);
        EXPECT_EQ(abandoned->done, c.done);
        EXPECT_EQ(abandoned->interrupted, c.interrupted);
        EXPECT_EQ(abandoned->verification, c.verification);
        EXPECT_EQ(abandoned->serial, QStringLiteral("SIM00001"));
        EXPECT_FALSE(harness.transfers.Stop().has_value()); // only once
        EXPECT_TRUE(harness.results.empty());               // and no `finished`
        EXPECT_FALSE(harness.transfers.isRunning());
    }
    TransferHarness ended(fast(), 5);
    ASSERT_TRUE(ended.attach());
    EXPECT_TRUE(ended.write(cells).done);
    EXPECT_FALSE(ended.transfers.Stop().has_value());
}

// Single-precision values of every kind (every exponent with the smallest, middle and largest
// significand, the edges where the eighth digit rounds, subnormals, zero, the largest), written
// with read-back: the instrument holds the value of each 8-digit text, and every cell verifies
// as the same, though the text read back may be another than the text sent.
TEST(TransferTest, EveryKindOfFloatVerifiesAsTheSame) {
    auto fromBits = [](uint32_t bits) {
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    std::vector<float> values;
    for (uint32_t exponent = 0; exponent < 255; ++exponent) {
        for (uint32_t significand : {0u, 1u, 0x400000u, 0x7FFFFFu}) {
            const float value = fromBits(exponent << 23 | significand);
            values.push_back(value);
            values.push_back(-value);
        }
    }
    for (int power = -45; power <= 38; ++power) {
        // 1.2345678|5 x 10^power: the ninth digit a 5, where rounding to eight digits turns.
        const std::optional<float> edge = ParseSingle(QStringLiteral("1.23456785E%1").arg(power));
        if (!edge || *edge == 0.0f)
            continue;
        for (const float value : {std::nextafter(*edge, 0.0f), *edge,
                                  std::nextafter(*edge, std::numeric_limits<float>::max())})
            values.push_back(value);
    }
    for (const float value :
         {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
          std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
          *ParseSingle(u"1E-20"), *ParseSingle(u"1E+31"), *ParseSingle(u"1E+34"), 1.00000005e-4f})
        values.push_back(value);

    constexpr uint32_t kCells = 255;
    TransferHarness harness(fast(), kCells);
    ASSERT_TRUE(harness.attach());
    for (size_t first = 0; first < values.size(); first += kCells * Measurand::kCoefCount) {
        Measurand_list cells;
        for (size_t i = first; i < values.size() && cells.count() < kCells;
             i += Measurand::kCoefCount) {
            Measurand cell;
            for (int k = 0; k < Measurand::kCoefCount && i + k < values.size(); ++k)
                cell.setCoef(k, values[i + static_cast<size_t>(k)]);
            cells.append(cell);
        }
        const TransferResult written =
            harness.run([&] { return harness.transfers.StartWrite(cells, true); });
        ASSERT_TRUE(written.done);
        EXPECT_EQ(written.verification, TransferResult::Verification::Same);
        for (const CellDifference &difference : written.differences)
            ADD_FAILURE() << DifferenceLine(difference, QStringLiteral("sent"),
                                            QStringLiteral("held"))
                                 .toStdString();
    }
}

// A write-log line read back is the entry that was written, its result whole, and writing that
// entry again gives the same bytes.
TEST(WriteLogEntryTest, LineReadBackIsTheEntryWritten) {
    const WriteFailure silentStore{kStepWrite, QStringLiteral(":00000000 USERDATA ST"),
                                   kFailureSilent, 0};
    const WriteFailure readBackEnded{kStepReadBack, QStringLiteral(":00000000 USERDATA.3.1 RD"),
                                     kFailureEndedInSilence, 3};
    const WriteFailure signal{kStepWrite, QStringLiteral(":00000000 USERDATA.1.4 WR a \"b\""),
                              QStringLiteral("SIGTERM"), 1};
    struct Case {
        WriteResult result;
        QStringList differences;
    };
    const Case cases[] = {
        {{WriteOutcome::Done, ReadBack::Same, std::nullopt, false}, {}},
        {{WriteOutcome::Done, ReadBack::Different, std::nullopt, true},
         {QStringLiteral("cell 1 caption: a | b")}},
        {{WriteOutcome::Done, ReadBack::NotVerified, std::nullopt, false}, {}},
        {{WriteOutcome::Done, ReadBack::NotRead, readBackEnded, false}, {}},
        {{WriteOutcome::NotDone, ReadBack::NotRead, std::nullopt, false}, {}},
        {{WriteOutcome::MayHaveStored, ReadBack::NotRead, silentStore, true}, {}},
        {{WriteOutcome::Interrupted, ReadBack::NotRead, signal, false}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            (OutcomeText(c.result.outcome) + u'/' + ReadBackText(c.result.readBack)).toStdString());
        WriteLogEntry entry;
        entry.time = WriteLogTime(QDateTime::currentDateTimeUtc());
        entry.vendor = QStringLiteral("KALDOR");
        entry.product = QStringLiteral("KESTA-9");
        entry.serial = QStringLiteral("SIM00001");
        entry.source = QStringLiteral("/lab/sugar.ucd");
        entry.cells = distinctCells(2);
        entry.result = c.result;
        entry.differences = c.differences;
        const QByteArray line = WriteLogLine(entry);
        const std::optional<WriteLogEntry> read = WriteLogEntryOf(line);
        ASSERT_TRUE(read.has_value()) << line.constData();
        EXPECT_EQ(read->time, entry.time);
        EXPECT_EQ(read->version, QStringLiteral(KESTA_VERSION));
        EXPECT_EQ(read->serial, entry.serial);
        EXPECT_EQ(read->source, entry.source);
        EXPECT_EQ(read->cells, entry.cells);
        EXPECT_TRUE(read->result == c.result) << line.constData();
        EXPECT_EQ(read->differences, c.differences);
        EXPECT_EQ(WriteLogLine(*read), line);
    }
}

// The chain check reads a line's link with a scanner of its own, for speed: it never takes for an
// entry what the log's reader passes over, nor the other way round, and reads the same link. Tried
// on a real line (Cyrillic texts, escapes) cut at every byte and with each byte replaced by bytes
// that matter to JSON.
TEST(WriteLogEntryTest, ChainReadsLinksAsTheReaderReadsEntries) {
    WriteLogEntry entry;
    entry.time = QStringLiteral("2026-12-17T10:00:00.000Z");
    entry.serial = QStringLiteral("00\"417\\");
    entry.source = QStringLiteral("/lab/Сахар \t.ucd");
    entry.cells = distinctCells(2);
    entry.result = {
        WriteOutcome::MayHaveStored, ReadBack::NotRead,
        WriteFailure{kStepWrite, QStringLiteral(":00000000 USERDATA ST"), kFailureSilent, 0}, true};
    entry.prev = QString(64, u'a');
    const QByteArray line = WriteLogLine(entry);
    std::vector<QByteArray> variants{line, QByteArray(" ") + line + "\t"};
    for (qsizetype at = 0; at <= line.size(); ++at)
        variants.push_back(line.left(at));
    for (qsizetype at = 0; at < line.size(); ++at) {
        for (const char byte : {'"', '\\', '{', '}', '[', ',', ':', '\x01', '\xff', ' ', 'u'}) {
            QByteArray changed = line;
            changed[at] = byte;
            variants.push_back(changed);
        }
    }
    int entries = 0;
    for (const QByteArray &variant : variants) {
        const LogLink link = WriteLogLinkOf(variant);
        const std::optional<WriteLogEntry> read = WriteLogEntryOf(variant);
        if (read) {
            ++entries;
            EXPECT_TRUE(link.entry) << variant.constData();
            EXPECT_EQ(link.prev, read->prev) << variant.constData();
        } else if (link.entry) {
            // The scanner passes over the cells: a line whose cells do not read as cells (here
            // six coefficients) still links, as long as it is JSON.
            EXPECT_TRUE(ParseJson(variant).ok()) << variant.constData();
        }
    }
    EXPECT_GT(entries, 100);
}

// Only a JSON object with one of the outcome words is an entry; what else it lacks is empty.
TEST(WriteLogEntryTest, LinesThatAreNoEntry) {
    const std::pair<const char *, bool> cases[] = {
        {R"({"outcome":"done"})", true},
        {R"({"outcome":"not done","cells":[{}, {}]})", true},
        {R"({"outcome":"may have stored","readBack":"not read"})", true},
        // Cells that would not read as a cell file's are no record of what was written.
        {R"({"outcome":"not done","cells":[{}, 7]})", false},
        {R"({"outcome":"done","cells":[{"prec":2.5}]})", false},
        {R"({"outcome":"finished"})", false},
        {R"({"outcome":1})", false},
        {R"({"serial":"SIM00001"})", false},
        {R"({"outcome":"done","cells":[)", false},
        {"[]", false},
        {"no JSON", false},
    };
    for (const auto &[line, isEntry] : cases)
        EXPECT_EQ(WriteLogEntryOf(QByteArrayView(line)).has_value(), isEntry) << line;
    const WriteLogEntry bare = *WriteLogEntryOf(QByteArrayView(R"({"outcome":"done"})"));
    EXPECT_TRUE(bare.time.isEmpty());
    EXPECT_TRUE(bare.serial.isEmpty());
    EXPECT_EQ(bare.cells.count(), 0u);
    EXPECT_EQ(bare.result.readBack, ReadBack::NotRead);
    EXPECT_FALSE(bare.result.failure.has_value());
    EXPECT_EQ(WriteLogEntryOf(QByteArrayView(R"({"outcome":"not done","cells":[{}, {}]})"))
                  ->cells.count(),
              2u);
}

// The write log appended away from the owner's thread: the outcome comes back on the owner's
// thread once the line is on disk, and an appender that goes away first still finishes its line.
TEST(WriteLogAppenderTest, OutcomeComesBackOnTheOwnersThreadAfterTheLine) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("writes.jsonl"));
    WriteLogEntry entry;
    entry.time = WriteLogTime(QDateTime::currentDateTimeUtc());
    entry.serial = QStringLiteral("SIM00001");
    entry.result.outcome = WriteOutcome::Done;
    entry.cells = distinctCells(2);
    auto lines = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
    };
    {
        WriteLogAppender appender;
        std::optional<bool> logged;
        QThread *ranOn = nullptr;
        qsizetype linesThen = 0;
        appender.append(log, entry, [&](const Result<void> &outcome) {
            logged = outcome.ok();
            ranOn = QThread::currentThread();
            linesThen = lines();
        });
        ASSERT_TRUE(spin([&] { return logged.has_value(); }));
        EXPECT_TRUE(*logged);
        EXPECT_EQ(ranOn, QThread::currentThread());
        EXPECT_EQ(linesThen, 1);

        const QString folderAsFile = dir.filePath(QStringLiteral("writes.jsonl/log"));
        std::optional<QString> problem;
        appender.append(folderAsFile, entry,
                        [&](const Result<void> &outcome) { problem = outcome.error(); });
        ASSERT_TRUE(spin([&] { return problem.has_value(); }));
        EXPECT_TRUE(problem->contains(QStringLiteral("cannot be made"))) << problem->toStdString();
    }
    {
        WriteLogAppender leaving;
        leaving.append(log, entry, [](const Result<void> &) { ADD_FAILURE() << "ran after"; });
    } // waits for the line
    EXPECT_EQ(lines(), 2);
}
} // namespace
