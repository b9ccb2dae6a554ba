// The write log at its edges, from the command line: logs that are no regular file, held by
// another program, damaged, limited in size or very large. A write that is done stays done and
// is told so; the log never makes the CLI wait forever, never swallows entries and never leaves
// half a line.

#include "base/platform.h"
#include "cli_runner.h"
#include "files/ucd_file.h"
#include "files/write_log.h"
#include "files/write_log_reader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#ifndef _WIN32 // FIFOs, file-size limits and signals: Linux's only
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const CodePage cp1251 = CodePage::defaultPage();

class CliLogTest : public TempDirTest {
public:
    void SetUp() override {
        Measurand_list cells;
        cells.append(SugarCell());
        cells.append(Measurand());
        ASSERT_TRUE(Succeeded(SaveUcdFile(in(), cells, cp1251)));
    }
    QString in() const { return path(QStringLiteral("in.ucd")); }
    QString memory() const { return path(QStringLiteral("memory.ucd")); }
    QString log() const { return path(QStringLiteral("writes.jsonl")); }

    QStringList writeArguments() const {
        return {QStringLiteral("write"), in(), QStringLiteral("--sim=") + memory(),
                QStringLiteral("--log"), log()};
    }
    // The log's lines that are whole entries, and those that are not.
    std::pair<int, int> entriesAndOthers() const {
        int entries = 0;
        int others = 0;
        for (const QByteArray &line : readAll(log()).split('\n')) {
            if (line.isEmpty())
                continue;
            (QJsonDocument::fromJson(line).isObject() ? entries : others) += 1;
        }
        return {entries, others};
    }
    // One real entry's line, from a write into a log of its own.
    QByteArray oneEntryLine() const {
        const QString own = path(QStringLiteral("own.jsonl"));
        cli({QStringLiteral("write"), in(), QStringLiteral("--sim=") + memory(),
             QStringLiteral("--log"), own});
        const QByteArray line = readAll(own);
        EXPECT_TRUE(line.endsWith('\n'));
        return line.chopped(1);
    }
};

// A log that cannot be appended to right now is told, and the write stays done: at once for a
// FIFO (never opened, so never waited on), after 2 s for a lock another program holds.
TEST_F(CliLogTest, LogThatWouldBlockIsToldAndTheWriteStaysDone) {
    struct Case {
        const char *name;
        bool fifo;
        const char *reason;
    };
    const Case cases[] = {
#ifndef _WIN32
        {"a FIFO", true, "it is not a regular file"},
#endif
        {"a lock held by another program", false, "another program has held it locked for 2 s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log());
        int held = -1;
        if (c.fifo) {
#ifndef _WIN32
            ASSERT_EQ(::mkfifo(QFile::encodeName(log()).constData(), 0600), 0);
#endif
        } else {
            // Locked as the programs lock it: flock on Linux, LockFileEx on Windows.
            writeAll(log(), oneEntryLine() + '\n');
            held = Platform::OpenFile(log(), O_RDONLY);
            ASSERT_EQ(Platform::TryLock(held, true), 0);
        }
        const QByteArray before = c.fifo ? QByteArray() : readAll(log());
        QElapsedTimer timer;
        timer.start();
        const CliRun run = cli(writeArguments());
        // Not a measure of speed: the write must end, not wait for the log for ever.
        EXPECT_LT(timer.elapsed(), 15000);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_TRUE(run.err.contains("warning: the write log: Cannot write")) << run.err.data();
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.constData();
        EXPECT_EQ(*LoadUcdFile(memory(), cp1251, 0), *LoadUcdFile(in(), cp1251, 0));
        if (held >= 0) {
            EXPECT_EQ(readAll(log()), before); // nothing slipped past the lock
            Platform::CloseFile(held);
        }
    }
}

// A last line without its line end (a crash, a copy cut short) never swallows the next entry:
// the new entry starts a line of its own, and `log` shows every whole entry and tells of the
// damaged line.
TEST_F(CliLogTest, LastLineWithoutItsLineEndSwallowsNothing) {
    const QByteArray entry = oneEntryLine();
    struct Case {
        const char *name;
        QByteArray before;
        int entries; // after one more write
        int others;
    };
    const Case cases[] = {
        {"a whole entry without its line feed", entry, 2, 0},
        {"an entry cut short", entry.left(entry.size() / 2), 1, 1},
        {"an entry cut short, then written to twice", entry.left(40), 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(log(), c.before);
        const int writes = c.entries - (c.before == entry ? 1 : 0);
        for (int i = 0; i < writes; ++i)
            ASSERT_EQ(cli(writeArguments()).exitCode, 0);
        EXPECT_EQ(entriesAndOthers(), std::make_pair(c.entries, c.others));
        EXPECT_TRUE(readAll(log()).endsWith('\n'));
        const CliRun shown = cli({QStringLiteral("log"), QStringLiteral("--log"), log()});
        EXPECT_EQ(shown.exitCode, 0) << shown.err.constData();
        const QByteArray count = c.entries == 1 ? "\n1 entry\n" : "\n2 entries\n";
        EXPECT_TRUE(shown.out.endsWith(count)) << shown.out.constData();
        EXPECT_EQ(shown.err.contains("1 line(s) of"), c.others == 1) << shown.err.constData();
    }
}

#ifndef _WIN32 // Windows has no file-size limit of a process
// Under a file-size limit (ulimit -f) the line that does not fit is an error, not SIGXFSZ in
// the middle of it: the CLI tells the outcome of the write, and the log keeps whole lines only.
TEST_F(CliLogTest, FileSizeLimitIsAnErrorNotASignal) {
    const QByteArray before = oneEntryLine() + '\n';
    writeAll(log(), before);
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    const rlim_t limit = static_cast<rlim_t>(before.size()) + 100; // the memory file fits
    process.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_DFL); // as a shell's ulimit -f leaves it
        rlimit small{limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
    });
    process.start(QStringLiteral(KESTA_CLI), writeArguments());
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "killed by a signal";
    EXPECT_EQ(process.exitCode(), 0) << err.constData();
    EXPECT_TRUE(err.contains("warning: the write log: Cannot write")) << err.constData();
    EXPECT_TRUE(err.contains("File too large")) << err.constData();
    EXPECT_EQ(readAll(log()), before);
    EXPECT_EQ(*LoadUcdFile(memory(), cp1251, 0), *LoadUcdFile(in(), cp1251, 0));
}
#endif

// A log beyond the 64 MiB any input file may hold is still shown: `log` reads it line by line
// and keeps only what it shows (bench_log measures the time and memory this takes).
TEST_F(CliLogTest, LogOfAnySizeIsShown) {
    const QByteArray entry = oneEntryLine() + '\n';
    const QByteArray last =
        QByteArray(entry).replace("\"serial\":\"SIM00001\"", "\"serial\":\"LAST\"");
    ASSERT_NE(last, entry);
    {
        QFile file(log());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block = entry.repeated(1000);
        while (file.size() <= (qint64{66} << 20))
            ASSERT_EQ(file.write(block), block.size());
        file.write(last);
    }
    const qint64 entries = QFileInfo(log()).size() / entry.size();
    const CliRun lastOne = cli({QStringLiteral("log"), QStringLiteral("--log"), log(),
                                QStringLiteral("--last"), QStringLiteral("1")});
    EXPECT_EQ(lastOne.exitCode, 0) << lastOne.err.constData();
    const QList<QByteArray> rows = lastOne.out.split('\n');
    ASSERT_EQ(rows.size(), 4) << lastOne.out.left(300).constData();
    EXPECT_TRUE(rows[1].contains(" LAST ")) << rows[1].constData();
    EXPECT_EQ(rows[2], QByteArray("1 entry"));

    const CliRun bySerial = cli({QStringLiteral("log"), QStringLiteral("--log"), log(),
                                 QStringLiteral("--serial"), QStringLiteral("SIM00001")});
    EXPECT_EQ(bySerial.exitCode, 0) << bySerial.err.constData();
    EXPECT_TRUE(bySerial.out.endsWith(QStringLiteral("%1 entries\n").arg(entries).toUtf8()))
        << bySerial.out.right(100).constData();
}
} // namespace

namespace {
// --last N reads the log from its end and --serial passes by lines without the serial's bytes:
// the rows are those a whole reading gives, oldest first, also for a serial the writer escapes
// (quotes, a backslash, non-ASCII), among other serials, damaged lines and a cut last line.
TEST_F(CliLogTest, LastAndSerialGiveTheRowsOfAWholeReading) {
    const QString odd = QStringLiteral("A\"B\\\u0429");
    const QStringList serials = {"X1", odd, "X2", odd, "X3", odd, "X4"};
    for (qsizetype i = 0; i < serials.size(); ++i) {
        WriteLogEntry entry;
        entry.time = QStringLiteral("2026-12-15T10:00:0%1.000Z").arg(i);
        entry.serial = serials[i];
        entry.result.outcome = WriteOutcome::Done;
        ASSERT_TRUE(Succeeded(AppendWriteLog(log(), entry)));
        if (i == 2)
            writeAll(log(), readAll(log()) + "{\"serial\":\"damaged\n");
    }
    writeAll(log(), readAll(log()) + "{\"serial\":\"cut"); // an append under way
    auto rows = [&](const QStringList &options) {
        const CliRun run = cli(QStringList{"log", "--log", log()} + options);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        QStringList shown = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
        shown.removeFirst(); // the heading
        shown.removeLast();  // the count
        return shown;
    };
    const QStringList all = rows({});
    ASSERT_EQ(all.size(), 7);
    EXPECT_EQ(rows({"--last", "3"}), all.mid(4));
    EXPECT_EQ(rows({"--last", "100"}), all);
    EXPECT_EQ(rows({"--last", "0"}), QStringList());
    const QStringList oddRows = {all[1], all[3], all[5]};
    EXPECT_EQ(rows({"--serial", odd}), oddRows);
    EXPECT_EQ(rows({"--serial", odd, "--last", "2"}), oddRows.mid(1));
    EXPECT_EQ(rows({"--serial", "X2"}), QStringList{all[2]});
    EXPECT_EQ(rows({"--serial", "X"}), QStringList());
}
} // namespace

namespace {
// Splits a row of the log's table into its columns (two or more blanks apart).
QStringList tableColumns(const QByteArray &row) {
    return QString::fromUtf8(row).split(QRegularExpression(QStringLiteral(" {2,}")),
                                        Qt::SkipEmptyParts);
}

// A log written by version 0.1 (tests/data/writes_v0.1.jsonl, with what that version showed of
// it): its lines read, check and export as they did. Its lines hold no read-back word and no
// failure: the verification tells the read-back, "not read" where there was none, and nothing
// is said of why that the line does not say.
TEST_F(CliLogTest, LogOfTheFirstVersionReadsAsBefore) {
    const QString older = data("writes_v0.1.jsonl");
    const CliRun checked = cli({"log", "--check", "--log", older});
    EXPECT_EQ(checked.exitCode, 0) << checked.err.constData();
    EXPECT_EQ(checked.out, "9 entries, chain whole, newest " +
                               LogLineHash(readAll(older).split('\n')[8]).toUtf8() + '\n');

    const CliRun table = cli({"log", "--log", older});
    ASSERT_EQ(table.exitCode, 0) << table.err.constData();
    const QList<QByteArray> rows = table.out.split('\n');
    const QList<QByteArray> before = readAll(data("writes_v0.1.table")).split('\n');
    ASSERT_EQ(rows.size(), before.size()) << table.out.constData();
    EXPECT_EQ(rows[rows.size() - 2], QByteArray("9 entries"));
    for (qsizetype i = 1; i + 2 < rows.size(); ++i) {
        SCOPED_TRACE(before[i].constData());
        const QStringList now = tableColumns(rows[i]);
        QStringList then = tableColumns(before[i]);
        ASSERT_EQ(then.size(), 6);
        if (then[4] == u"-")
            then[4] = QStringLiteral("not read");
        // time, serial, outcome, cells, read back, (why: nothing known), user
        EXPECT_EQ(now, (QStringList{then[0], then[1], then[2], then[3], then[4], "-", then[5]}));
    }

    const CliRun csv = cli({"log", "--format", "csv", "--log", older});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.constData();
    const QList<QByteArray> csvRows = csv.out.split('\n');
    const QList<QByteArray> csvBefore = readAll(data("writes_v0.1.csv")).split('\n');
    ASSERT_EQ(csvRows.size(), csvBefore.size());
    for (qsizetype i = 0; i + 1 < csvRows.size(); ++i) {
        // The columns of then, byte for byte; those added after them, empty for these lines.
        const QByteArray row = csvRows[i].chopped(1); // the CR
        const QByteArray then = csvBefore[i].chopped(1);
        if (i == 0)
            EXPECT_EQ(row, then + ",failure,simulated,reason,kind,meaning,cellsHash,restores,tz,"
                                  "clock");
        else
            EXPECT_EQ(row, then + ",,,,,,,,,");
    }
}
} // namespace

namespace {
// A line is too long to be an entry when it holds more than kLongestLogLine bytes, wherever it
// lies in the file and whichever way it is read: the table, --last, --serial with and without
// --last, and the chain check all take the same lines.
TEST_F(CliLogTest, SameRowsWhateverALinesLength) {
    auto entryOf = [](const QString &serial, const QString &time, qsizetype length) {
        WriteLogEntry entry;
        entry.time = time;
        entry.serial = serial;
        entry.result.outcome = WriteOutcome::Done;
        // The source made as long as the line is to be.
        entry.source = QString(length - WriteLogLine(entry).size(), u'x');
        const QByteArray line = WriteLogLine(entry);
        EXPECT_EQ(line.size(), length);
        return line;
    };
    const QByteArray small = entryOf(QStringLiteral("S"), QStringLiteral("t1"), 300);
    const QByteArray longest = entryOf(QStringLiteral("S"), QStringLiteral("t2"), kLongestLogLine);
    const QByteArray tooLong =
        entryOf(QStringLiteral("S"), QStringLiteral("t3"), kLongestLogLine + 1);
    const QByteArray other = entryOf(QStringLiteral("O"), QStringLiteral("t4"), 300);
    writeAll(log(), small + '\n' + longest + '\n' + other + '\n' + tooLong + '\n' + small + '\n');
    auto times = [&](const QStringList &options) {
        const CliRun run = cli(QStringList{"log", "--log", log()} + options);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        QStringList shown;
        for (const QByteArray &row : run.out.split('\n').mid(1)) {
            if (row.startsWith('t'))
                shown << QString::fromUtf8(row.left(2));
        }
        return shown;
    };
    EXPECT_EQ(times({}), (QStringList{"t1", "t2", "t4", "t1"}));
    EXPECT_EQ(times({"--last", "4"}), (QStringList{"t1", "t2", "t4", "t1"}));
    EXPECT_EQ(times({"--serial", "S"}), (QStringList{"t1", "t2", "t1"}));
    EXPECT_EQ(times({"--serial", "S", "--last", "2"}), (QStringList{"t2", "t1"}));
    EXPECT_EQ(times({"--serial", "S", "--last", "1"}), (QStringList{"t1"}));
    const CliRun checked = cli({"log", "--check", "--log", log()});
    EXPECT_EQ(checked.out.split('\n').first(),
              QByteArray("line 4: no entry (cut short or damaged)"));
}
} // namespace

namespace {
// A value wider than its column is followed by two blanks: the columns of the log's table never
// run together, whatever a serial's length.
TEST_F(CliLogTest, TableColumnsNeverRunTogether) {
    const QStringList serials = {"ABCDEFGHIJK", "ABCDEFGHIJKL", QString(30, u'S')};
    for (const QString &serial : serials) {
        WriteLogEntry entry;
        entry.time = QStringLiteral("2026-12-17T10:00:00.000Z");
        entry.serial = serial;
        entry.user = QStringLiteral("alice");
        entry.result = {
            WriteOutcome::MayHaveStored, ReadBack::NotRead,
            WriteFailure{kStepWrite, QStringLiteral(":00000000 USERDATA ST"), kFailureSilent, 0},
            false};
        ASSERT_TRUE(Succeeded(AppendWriteLog(log(), entry)));
    }
    const CliRun shown = cli({"log", "--log", log()});
    const QList<QByteArray> rows = shown.out.split('\n');
    ASSERT_EQ(rows.size(), 6) << shown.out.constData();
    for (qsizetype i = 0; i < serials.size(); ++i) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^2026-12-17T10:00:00.000Z +%1  +may have "
                                                      "stored  +0  +not read  +the instrument did "
                                                      "not answer ':00000000 USERDATA ST' within "
                                                      "500 ms  alice$")
                                           .arg(serials[i]))
                        .match(QString::fromUtf8(rows[i + 1]))
                        .hasMatch())
            << rows[i + 1].constData();
    }
}
} // namespace

namespace {
#ifndef _WIN32 // signals sent with kill
// Two signals that come after the write's last command, while its line waits for the log's lock,
// cut nothing: the write's own outcome stands (done, the same), told so and with its exit status,
// never as "stopped before the cells were read back".
TEST_F(CliLogTest, SignalsAfterTheLastCommandLeaveTheWritesOwnOutcome) {
    writeAll(log(), oneEntryLine() + '\n');
    const int held = ::open(QFile::encodeName(log()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ::unlink(QFile::encodeName(memory()).constData());
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    process.start(QStringLiteral(KESTA_CLI), writeArguments() << QStringLiteral("--verify"));
    ASSERT_TRUE(process.waitForStarted());
    // The memory file is saved at the store; the read-back follows in some 30 ms; then the
    // write's line waits up to 2 s for the lock held here.
    for (int wait = 0; wait < 1000 && !QFileInfo::exists(memory()); ++wait)
        QThread::msleep(10);
    ASSERT_TRUE(QFileInfo::exists(memory()));
    QThread::msleep(300);
    QByteArray err;
    for (const QByteArray &note : {QByteArray(), QByteArray("note: SIGINT: ")}) {
        process.setReadChannel(QProcess::StandardError);
        while (!err.contains(note) && process.waitForReadyRead(10000))
            err += process.readAllStandardError();
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    }
    ASSERT_TRUE(process.waitForFinished(30000));
    err += process.readAllStandardError();
    ::close(held);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << err.constData();
    EXPECT_TRUE(err.contains("warning: the write log: Cannot write")) << err.constData();
    EXPECT_FALSE(err.contains("stopped by")) << err.constData();
}
#endif
} // namespace
