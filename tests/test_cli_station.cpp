// kesta9-uc-cli station: simulated instruments arriving one after another, each written, read
// back and logged; its lines, summary and exit status. Signals during a write, in station and in
// write: the write under way is never cut off unlogged.

#include "backends/controller_factory.h"
#include "cli_runner.h"
#include "files/ucd_file.h"
#include "files/write_log.h"
#include "files/write_log_reader.h"
#include "files/write_log_words.h"
#include "jobs/logged_write.h"
#include "jobs/station.h"
#include "model/instrument.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <memory>
#include <vector>

namespace {
class CliStationTest : public TempDirTest {
protected:
    QString log() const { return path(QStringLiteral("writes.jsonl")); }
    std::vector<WriteLogEntry> logged() const {
        std::vector<WriteLogEntry> entries;
        (void)ReadWriteLog(log(), [&](const WriteLogEntry &entry) { entries.push_back(entry); });
        return entries;
    }
    QStringList station(const QStringList &extra) const {
        return QStringList{"station", data("sugar.ucd"), "--log", log()} + extra;
    }
};

QStringList linesOf(const QByteArray &out) {
    QStringList lines = QString::fromUtf8(out).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TEST_F(CliStationTest, OneLinePerInstrumentThenTheSummary) {
    struct Case {
        const char *name;
        QStringList options;
        QStringList lines; // the summary last
        int exitCode;
    };
    const Case cases[] = {
        {"three instruments",
         {"--sim", "--sim-instruments", "3"},
         {"SIM00001\tdone\tsame", "SIM00002\tdone\tsame", "SIM00003\tdone\tsame",
          "3 written, 3 same, 0 failed"},
         0},
        {"two of four",
         {"--sim", "--sim-instruments", "4", "--count", "2"},
         {"SIM00001\tdone\tsame", "SIM00002\tdone\tsame", "2 written, 2 same, 0 failed"},
         0},
        {"one simulated instrument",
         {"--sim"},
         {"SIM00001\tdone\tsame", "1 written, 1 same, 0 failed"},
         0},
        {"each refuses a field",
         {"--sim", "--sim-instruments", "2", "--sim-fault", "refuse@3"},
         {"SIM00001\tnot done\tnot read", "SIM00002\tnot done\tnot read",
          "0 written, 0 same, 2 failed"},
         1},
        {"each stores another text",
         {"--sim", "--sim-instruments", "2", "--sim-fault", "store-other@3"},
         {"SIM00001\tdone\tdifferent", "SIM00002\tdone\tdifferent", "2 written, 0 same, 0 failed"},
         1},
        {"each refuses in the read-back",
         {"--sim", "--sim-instruments", "2", "--sim-fault", "refuse@13"},
         {"SIM00001\tdone\tnot read", "SIM00002\tdone\tnot read", "2 written, 0 same, 0 failed"},
         1},
        {"each goes away in the middle",
         {"--sim", "--sim-instruments", "2", "--sim-fault", "remove@3"},
         {"SIM00001\tnot done\tnot read", "SIM00002\tnot done\tnot read",
          "0 written, 0 same, 2 failed"},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log());
        const CliRun run = cli(station(c.options));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_EQ(linesOf(run.out), c.lines);
        // One log line per instrument, with its serial and outcome, in the order of the lines.
        const std::vector<WriteLogEntry> entries = logged();
        ASSERT_EQ(entries.size(), static_cast<size_t>(c.lines.size() - 1));
        for (size_t i = 0; i < entries.size(); ++i) {
            const QStringList fields = c.lines[static_cast<qsizetype>(i)].split(u'\t');
            EXPECT_EQ(entries[i].serial, fields[0]);
            EXPECT_EQ(OutcomeText(entries[i].result.outcome), fields[1]);
            EXPECT_EQ(ReadBackText(entries[i].result.readBack), fields[2]);
            EXPECT_EQ(entries[i].source, QFileInfo(data("sugar.ucd")).absoluteFilePath());
        }
        // A failure says why on stderr, one line per instrument and a last one that says only
        // what is known: cells that could not be read back are not verified, not "other".
        if (c.exitCode != 0) {
            EXPECT_TRUE(run.err.contains("SIM00002: ")) << run.err.constData();
            const bool unverified = c.lines.first().endsWith(QLatin1String("\tdone\tnot read"));
            EXPECT_EQ(run.err.contains("do not hold"), !unverified) << run.err.constData();
            EXPECT_EQ(run.err.contains("2 of 2 instrument(s) written but not verified"), unverified)
                << run.err.constData();
        }
    }
}

// Each simulated instrument of a line starts from the memory file's cells, with a memory of its
// own: the file is only read, also for a line of one (--sim-instruments 1). A single simulated
// instrument without a line keeps its memory in the file, as for write.
TEST_F(CliStationTest, SimulatedInstrumentsStartFromTheMemoryFile) {
    const QString memory = path(QStringLiteral("memory.ucd"));
    ASSERT_TRUE(QFile::copy(data("two_cells.ucd"), memory));
    SimInstrument file;
    ASSERT_TRUE(Succeeded(file.LoadMemoryFile(memory)));
    ASSERT_EQ(file.StoredCells().count(), 2U);
    for (const int instruments : {1, 3}) {
        SCOPED_TRACE(instruments);
        ControllerChoice choice;
        choice.simulated = true;
        choice.memoryFile = memory;
        choice.instruments = instruments;
        Result<std::unique_ptr<HidController>> made =
            MakeHidController(choice, CodePage::defaultPage());
        ASSERT_TRUE(Succeeded(made));
        auto *simulator = qobject_cast<SimController *>(made->get());
        ASSERT_NE(simulator, nullptr);
        ASSERT_EQ(simulator->allDevices().size(), instruments);
        for (qsizetype i = 0; i < instruments; ++i) {
            SimDevice *device = simulator->allDevices()[i];
            EXPECT_EQ(device->SerialNumber(), SimController::SerialOf(static_cast<int>(i) + 1));
            EXPECT_EQ(device->instrument().StoredCells(), file.StoredCells());
        }
        // The last one clears its first cell and stores.
        SimInstrument &last = simulator->allDevices().back()->instrument();
        EXPECT_EQ(last.Answer(":00000000 USERDATA.1.8 WR"), "UD 0 1\r\n");
        EXPECT_EQ(last.Answer(":00000000 USERDATA ST"), "UD 0 1\r\n");
        EXPECT_EQ(readAll(memory) == dataFile("two_cells.ucd"), instruments > 1);
        writeAll(memory, dataFile("two_cells.ucd"));
    }
    for (const char *instruments : {"1", "2"}) {
        const CliRun run = cli(station({"--sim=" + memory, "--sim-instruments", instruments}));
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_EQ(readAll(memory), dataFile("two_cells.ucd")) << instruments;
    }
    const CliRun single = cli(station({"--sim=" + memory}));
    EXPECT_EQ(single.exitCode, 0) << single.err.constData();
    EXPECT_EQ(readAll(memory), dataFile("sugar.ucd"));
}

TEST_F(CliStationTest, BadUsage) {
    const QStringList cases[] = {
        {"--sim", "--sim-instruments", "0"},
        {"--sim-instruments", "2"}, // without --sim
        {"--sim", "--count", "0"},
        {"--sim", "--serial", "SIM00001"},
    };
    for (const QStringList &options : cases) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        EXPECT_EQ(cli(station(options)).exitCode, 2);
    }
    EXPECT_EQ(cli({"station", "--sim"}).exitCode, 2);
}

// A signal during a write never cuts it off unlogged, for each signal that would end the program
// (Ctrl+C, kill, a dropped SSH connection), in write and in station: the first lets the write
// under way end as it would (logged and told, the program's usual exit status); the second cuts it
// short at its next command boundary (logged interrupted, nothing stored, exit 128 + the signal);
// a third ends the program at once.
// Each simulated instrument answers after 100 ms, so that the signals come while a write of some
// twenty commands is under way.
TEST_F(CliStationTest, SignalsDuringAWrite) {
    struct Case {
        const char *command; // "write" or "station"
        int count;           // signals sent, 100 ms apart (three: 50 ms apart)
    };
    const Case cases[] = {{"write", 1}, {"write", 2}, {"write", 3}, {"station", 1}, {"station", 2}};
    const std::pair<int, const char *> kinds[] = {
        {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    const QByteArray sugar = dataFile("sugar.ucd");
    for (const Case &c : cases) {
        const bool station = QLatin1String(c.command) == QLatin1String("station");
        // The three signals at once, each to a program of its own.
        struct Run {
            int signal;
            const char *name;
            QString log, memory;
            std::unique_ptr<QProcess> process;
            QByteArray out;
            QByteArray err;
        };
        std::vector<Run> runs;
        for (const auto &[signal, name] : kinds) {
            Run run{signal,
                    name,
                    path(QStringLiteral("%1-%2-%3.jsonl").arg(c.command).arg(c.count).arg(name)),
                    path(QStringLiteral("%1-%2-%3.ucd").arg(c.command).arg(c.count).arg(name)),
                    std::make_unique<QProcess>(),
                    {},
                    {}};
            run.process->setProcessEnvironment(cliEnvironment());
            // The write reads its cells from standard input: once that is closed, the program is
            // running and the write begins at once.
            QStringList arguments = {QLatin1String(c.command),        QStringLiteral("-"),
                                     QStringLiteral("--log"),         run.log,
                                     QStringLiteral("--sim-latency"), QStringLiteral("100")};
            arguments << (station ? QStringList{"--sim", "--sim-instruments", "3"}
                                  : QStringList{"--sim=" + run.memory, "--verify"});
            // For three signals, the fourth command gets no answer: the cut waits its 500 ms, so
            // the third signal comes while the program still runs.
            if (c.count == 3)
                arguments << QStringList{"--sim-fault", "silent@3"};
            run.process->start(QStringLiteral(KESTA_CLI), arguments);
            EXPECT_TRUE(run.process->waitForStarted());
            runs.push_back(std::move(run));
        }
        for (Run &run : runs) {
            run.process->write(sugar);
            EXPECT_TRUE(run.process->waitForBytesWritten(10000));
            run.process->closeWriteChannel();
        }
        // A station writes the second instrument as soon as the first one's line is out.
        for (Run &run : runs) {
            while (station && !run.out.contains('\n') && run.process->waitForReadyRead(20000))
                run.out += run.process->readAllStandardOutput();
        }
        // A write's beginning is not seen from outside: once the program handles the signals
        // (which it does from when its transfer is set up) and 400 ms more, it is under way (it
        // takes some two seconds), however slowly a loaded machine started the program. A
        // station's second instrument is under way as soon as the first one's line is out.
        if (!station) {
            for (Run &run : runs) {
                for (int wait = 0; wait < 2000 && !Catches(run.process->processId(), run.signal);
                     ++wait)
                    QThread::msleep(10);
                EXPECT_TRUE(Catches(run.process->processId(), run.signal)) << run.name;
            }
            QThread::msleep(400);
        }
        for (int i = 0; i < c.count; ++i) {
            for (Run &run : runs) {
                // Each signal follows the note the one before it made (sent at once, two
                // signals would arrive as one).
                const QByteArray heard[] = {"", "note: " + QByteArray(run.name) + ": ",
                                            "note: " + QByteArray(run.name) + " again: "};
                run.process->setReadChannel(QProcess::StandardError);
                while (!run.err.contains(heard[i]) && run.process->waitForReadyRead(10000))
                    run.err += run.process->readAllStandardError();
                run.process->setReadChannel(QProcess::StandardOutput);
                EXPECT_TRUE(run.err.contains(heard[i])) << run.err.constData();
                ::kill(static_cast<pid_t>(run.process->processId()), run.signal);
            }
        }
        for (Run &run : runs) {
            SCOPED_TRACE(std::string(c.command) + ", " + std::to_string(c.count) + " x " +
                         run.name);
            ASSERT_TRUE(run.process->waitForFinished(30000));
            run.out += run.process->readAllStandardOutput();
            const QByteArray err = run.err + run.process->readAllStandardError();
            if (c.count == 3) {
                // The third ends the program at once, by the signal.
                EXPECT_EQ(run.process->exitStatus(), QProcess::CrashExit);
                EXPECT_FALSE(QFile::exists(run.memory));
                continue;
            }
            EXPECT_EQ(run.process->exitStatus(), QProcess::NormalExit);
            std::vector<WriteLogEntry> entries;
            (void)ReadWriteLog(run.log,
                               [&](const WriteLogEntry &entry) { entries.push_back(entry); });
            ASSERT_EQ(entries.size(), station ? 2U : 1U) << err.constData() << run.out.constData();
            const WriteLogEntry &last = entries.back();
            if (c.count == 1) {
                // The write under way ended as it would, and so did the program.
                EXPECT_EQ(run.process->exitCode(), 0) << err.constData();
                EXPECT_EQ(last.result.outcome, WriteOutcome::Done);
                EXPECT_EQ(last.result.readBack, ReadBack::Same);
                if (station) {
                    EXPECT_EQ(linesOf(run.out),
                              QStringList({"SIM00001\tdone\tsame", "SIM00002\tdone\tsame",
                                           "2 written, 2 same, 0 failed"}));
                } else {
                    EXPECT_TRUE(err.contains(run.name)) << err.constData();
                    SimInstrument memory;
                    ASSERT_TRUE(Succeeded(memory.LoadMemoryFile(run.memory)));
                    EXPECT_EQ(memory.StoredCells().count(), 1U);
                }
            } else {
                // Cut short at the command under way: logged interrupted, nothing stored.
                EXPECT_EQ(run.process->exitCode(), 128 + run.signal) << err.constData();
                EXPECT_EQ(last.result.outcome, WriteOutcome::Interrupted);
                ASSERT_TRUE(last.result.failure.has_value());
                EXPECT_EQ(last.result.failure->kind, QLatin1String(run.name));
                EXPECT_TRUE(err.contains(QByteArray("stopped by ") + run.name)) << err.constData();
                // A signal is told as a signal, never as an instrument that went away.
                EXPECT_FALSE(err.contains("went away")) << err.constData();
                if (station) {
                    EXPECT_EQ(linesOf(run.out), QStringList({"SIM00001\tdone\tsame",
                                                             "SIM00002\tinterrupted\tnot read",
                                                             "1 written, 1 same, 1 failed"}));
                } else {
                    EXPECT_TRUE(err.contains("nothing was stored")) << err.constData();
                    EXPECT_FALSE(QFile::exists(run.memory));
                }
            }
        }
    }
}
} // namespace

namespace {
// The line of a log entry without its time, the one field that tells the runs apart.
QByteArray withoutTime(const QString &log) {
    QList<QByteArray> lines = readAll(log).split('\n');
    lines.removeAll(QByteArray());
    if (lines.size() != 1) {
        ADD_FAILURE() << log.toStdString() << " holds " << lines.size() << " lines";
        return QByteArray();
    }
    static const QRegularExpression time(QStringLiteral("\"time\":\"[^\"]*\""));
    return QString::fromUtf8(lines.first()).remove(time).toUtf8();
}

// The one logged write serves every face: the window's Write (a LoggedWrite), the station and the
// CLI's write give the same line, apart from its time and the station's run, for the same write
// with the same fault. Each is the first line of its log: its link is "".
TEST_F(CliStationTest, EveryWritePathLogsTheSameLine) {
    ensureApplication();
    const QString in = data("sugar.ucd");
    const QString source = QFileInfo(in).absoluteFilePath();
    const Measurand_list cells = *LoadUcdFile(in, CodePage::defaultPage(), 0);
    for (const char *fault : {"", "refuse@3", "store-other@3", "silent@15", "remove@5"}) {
        SCOPED_TRACE(fault);
        SimSettings settings;
        if (*fault) {
            const auto parsed = ParseSimFault(QLatin1String(fault));
            ASSERT_TRUE(parsed);
            settings.fault = FaultsOfWrite({}, {*parsed});
        }
        auto transfers = [&settings] {
            return std::make_unique<Transfers>(std::make_unique<SimController>(settings),
                                               Instrument::vendorName(), Instrument::productName(),
                                               CodePage::defaultPage(), 5);
        };
        const QString windowLog = path(QStringLiteral("window.jsonl"));
        const QString stationLog = path(QStringLiteral("station.jsonl"));
        const QString cliLog = path(QStringLiteral("cli.jsonl"));
        for (const QString &log : {windowLog, stationLog, cliLog})
            QFile::remove(log);
        {
            const auto wired = transfers();
            LoggedWrite write(*wired);
            write.setLog(windowLog);
            bool ended = false;
            QObject::connect(&write, &LoggedWrite::ended, [&] { ended = true; });
            ASSERT_TRUE(spin([&] { return wired->device() != nullptr; }));
            ASSERT_TRUE(write.Start(cells, true, {source, in}));
            ASSERT_TRUE(spin([&] { return ended; }));
        }
        {
            const auto wired = transfers();
            Station station(*wired);
            bool row = false;
            QObject::connect(&station, &Station::rowAdded, [&] { row = true; });
            ASSERT_TRUE(spin([&] { return wired->device() != nullptr; }));
            ASSERT_TRUE(station.Start(cells, stationLog, {source, in}));
            ASSERT_TRUE(spin([&] { return row; }));
            station.Stop();
        }
        QStringList arguments = {"write", in, "--sim", "--verify", "--log", cliLog};
        if (*fault)
            arguments << "--sim-fault" << QLatin1String(fault);
        cli(arguments);
        const QByteArray line = withoutTime(windowLog);
        EXPECT_FALSE(line.isEmpty());
        // The station's line also names its run.
        static const QRegularExpression run(QStringLiteral("\"run\":\"[0-9a-f-]{36}\","));
        const QString station = QString::fromUtf8(withoutTime(stationLog));
        EXPECT_TRUE(station.contains(run)) << station.toStdString();
        EXPECT_EQ(QString(station).remove(run).toUtf8(), line);
        EXPECT_EQ(withoutTime(cliLog), line);
    }
}
} // namespace
