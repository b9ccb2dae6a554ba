// One write, the same words everywhere: each way a write into the instrument can end, brought
// about for real (the simulated instrument misbehaving, signals sent to the program), read back
// from every face that tells it: the log line's fields, the CLI's own message, the log's table
// and CSV, the station's line, notes and summary, the history of writes' row, the PDF record and
// the window's status. Each says the same outcome and read-back, and why the write did not end
// whole, in the words of the one table.

#include "app/dialogs/history_rows.h"
#include "app/dialogs/write_words.h"
#include "cli_runner.h"
#include "files/write_log_reader.h"
#include "files/write_log_words.h"
#include "jobs/write_history.h"
#include "pdf_text.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <functional>
#include <memory>

namespace {
const QString kInstrument = QStringLiteral("KALDOR KESTA-9");

// How a write is brought to its end.
struct Kind {
    const char *name;
    QStringList options; // of write and station (faults), beyond the log and the simulator
    bool verify;         // write --verify (a station always reads back)
    int signal;          // sent twice during the write; 0: none
    WriteOutcome outcome;
    ReadBack readBack;
    QString failure;   // the kind of the log's failure; empty: none
    const char *cause; // a piece of the words of why
    int exitCode;      // of write
};

// The words a face should show of a write that ended as `entry` says.
struct Expected {
    QString outcome;
    QString readBack;
    QString why; // the failure's clause, in every face that says why
};

// A process of the CLI that two signals cut short. Its instrument answers each command after
// 100 ms, so that its write takes about two seconds: the first signal comes once the write is
// under way (it lets the write end); the second at once after the note the first made, or, with
// `stored` (the simulated instrument's memory file, saved when the store command is received),
// once the store command has gone out and its reply is still to come.
struct Signalled {
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
};

Signalled runSignalled(const QStringList &arguments, int signal, const QString &stored = {}) {
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    process.start(QStringLiteral(KESTA_CLI), arguments);
    EXPECT_TRUE(process.waitForStarted());
    for (int wait = 0; wait < 2000 && !Catches(process.processId(), signal); ++wait)
        QThread::msleep(10);
    EXPECT_TRUE(Catches(process.processId(), signal));
    QThread::msleep(400);
    Signalled run;
    // A signal goes only to the program, never to a process group (a pid of 0 would be this one).
    auto send = [&] {
        if (process.state() == QProcess::Running && process.processId() > 0)
            ::kill(static_cast<pid_t>(process.processId()), signal);
        else
            ADD_FAILURE() << "the program ended before its signal";
    };
    send();
    const QByteArray name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    const QByteArray note = "note: " + name + ": ";
    process.setReadChannel(QProcess::StandardError);
    while (!run.err.contains(note) && process.waitForReadyRead(10000))
        run.err += process.readAllStandardError();
    for (int wait = 0; !stored.isEmpty() && wait < 1000 && !QFileInfo::exists(stored); ++wait)
        QThread::msleep(5);
    send();
    EXPECT_TRUE(process.waitForFinished(30000));
    run.out = process.readAllStandardOutput();
    run.err += process.readAllStandardError();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// kesta9-uc-cli report in a process of its own (it needs its GUI application).
QString reportText(const QString &log, const QString &pdf) {
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    process.start(QStringLiteral(KESTA_CLI),
                  {"report", "--serial", "SIM00001", "--log", log, "-o", pdf});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    // A clause the record wraps reads whole once its lines are joined.
    return PdfText(pdf).simplified();
}

// The fields of a CSV row (no field here holds a quote or a line end of its own).
QStringList csvFields(const QByteArray &row) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (const QChar c : QString::fromUtf8(row)) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            fields << std::exchange(field, QString());
        else if (c != u'\r')
            field += c;
    }
    return fields << field;
}

class OutcomeFacesTest : public TempDirTest {
protected:
    QString in() const { return QStringLiteral(KESTA_TEST_DATA "/two_cells.ucd"); }
};

TEST_F(OutcomeFacesTest, EveryFaceSaysTheSame) {
    // Two cells with room for five: commands 0-13 the fields, 14-16 the clears, 17 the store,
    // then the read-back from 18.
    const QStringList slow = {"--sim-latency", "100"};
    const QStringList lateStore = slow + QStringList{"--sim-fault", "late:450@17"};
    const Kind kinds[] = {
        {"done, the same", {}, true, 0, WriteOutcome::Done, ReadBack::Same, {}, nullptr, 0},
        {"done, other cells",
         {"--sim-fault", "store-other@3"},
         true,
         0,
         WriteOutcome::Done,
         ReadBack::Different,
         {},
         nullptr,
         1},
        {"done, not read back",
         {"--sim-fault", "silent@19"},
         true,
         0,
         WriteOutcome::Done,
         ReadBack::NotRead,
         kFailureSilent,
         "did not answer ':00000000 USERDATA.1.2 RD'",
         1},
        {"done, not verified",
         {},
         false,
         0,
         WriteOutcome::Done,
         ReadBack::NotVerified,
         {},
         nullptr,
         0},
        {"not done, a field refused",
         {"--sim-fault", "refuse@2"},
         true,
         0,
         WriteOutcome::NotDone,
         ReadBack::NotRead,
         kFailureRefused,
         "refused ':00000000 USERDATA.1.3 WR kg/m3'",
         1},
        {"not done, a field unanswered",
         {"--sim-fault", "silent@3"},
         true,
         0,
         WriteOutcome::NotDone,
         ReadBack::NotRead,
         kFailureSilent,
         "did not answer ':00000000 USERDATA.1.4 WR Density, kg/m3'",
         1},
        {"not done, the store refused",
         {"--sim-fault", "refuse@17"},
         true,
         0,
         WriteOutcome::NotDone,
         ReadBack::NotRead,
         kFailureRefused,
         "refused ':00000000 USERDATA ST'",
         1},
        {"not done, too many cells",
         {"--max", "1"},
         true,
         0,
         WriteOutcome::NotDone,
         ReadBack::NotRead,
         kFailureTooManyCells,
         "holds at most 1 cells",
         1},
        {"not done, unplugged",
         {"--sim-fault", "remove@4"},
         true,
         0,
         WriteOutcome::NotDone,
         ReadBack::NotRead,
         kFailureRemoved,
         "instrument KALDOR KESTA-9 went away",
         1},
        {"interrupted by SIGINT", slow, true, SIGINT, WriteOutcome::Interrupted, ReadBack::NotRead,
         QStringLiteral("SIGINT"), "stopped by SIGINT", 130},
        {"interrupted by SIGTERM", slow, true, SIGTERM, WriteOutcome::Interrupted,
         ReadBack::NotRead, QStringLiteral("SIGTERM"), "stopped by SIGTERM", 143},
        {"interrupted by SIGHUP", slow, true, SIGHUP, WriteOutcome::Interrupted, ReadBack::NotRead,
         QStringLiteral("SIGHUP"), "stopped by SIGHUP", 129},
        {"may have stored, the store unanswered",
         {"--sim-fault", "silent@17"},
         true,
         0,
         WriteOutcome::MayHaveStored,
         ReadBack::NotRead,
         kFailureSilent,
         "did not answer ':00000000 USERDATA ST'",
         1},
        {"may have stored, unplugged after the store",
         {"--sim-fault", "remove@17"},
         true,
         0,
         WriteOutcome::MayHaveStored,
         ReadBack::NotRead,
         kFailureRemoved,
         "instrument KALDOR KESTA-9 went away",
         1},
        {"may have stored, a signal after the store", lateStore, true, SIGINT,
         WriteOutcome::MayHaveStored, ReadBack::NotRead, QStringLiteral("SIGINT"),
         "stopped by SIGINT", 130},
    };
    const LanguageTexts english = EnglishTexts();
    int number = 0;
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString log = path(QStringLiteral("write-%1.jsonl").arg(++number));
        const QString stationLog = path(QStringLiteral("station-%1.jsonl").arg(number));

        // The write, and its line in the log. For a signal after the store, the simulated
        // instrument's memory file tells when the store command went out.
        const bool afterStore = kind.signal != 0 && kind.outcome == WriteOutcome::MayHaveStored;
        const QString memory = path(QStringLiteral("memory-%1.ucd").arg(number));
        QStringList write = {
            "write", in(), afterStore ? "--sim=" + memory : QStringLiteral("--sim"), "--log", log};
        if (kind.verify)
            write << "--verify";
        write += kind.options;
        QByteArray told;
        if (kind.signal != 0) {
            const Signalled run = runSignalled(write, kind.signal, afterStore ? memory : QString());
            EXPECT_EQ(run.exitCode, kind.exitCode) << run.err.constData();
            told = run.err;
        } else {
            const CliRun run = cli(write);
            EXPECT_EQ(run.exitCode, kind.exitCode) << run.err.constData();
            told = run.err;
        }
        std::vector<WriteLogEntry> entries;
        ASSERT_TRUE(Succeeded(
            ReadWriteLog(log, [&](const WriteLogEntry &entry) { entries.push_back(entry); })));
        ASSERT_EQ(entries.size(), 1U);
        const WriteLogEntry &entry = entries.front();
        const WriteResult &result = entry.result;
        EXPECT_EQ(result.outcome, kind.outcome);
        EXPECT_EQ(result.readBack, kind.readBack);
        EXPECT_TRUE(result.simulated);
        EXPECT_EQ(result.failure ? result.failure->kind : QString(), kind.failure);
        const Expected said{OutcomeText(kind.outcome), ReadBackText(kind.readBack),
                            result.failure ? FailureWords(english, *result.failure, kInstrument)
                                           : QString()};
        if (kind.cause) {
            EXPECT_TRUE(said.why.contains(QLatin1String(kind.cause))) << said.why.toStdString();
        }
        // A signal is told as a signal, never as an instrument that went away; a store that
        // went out unanswered is never said to have stored nothing.
        if (kind.signal != 0) {
            EXPECT_FALSE(said.why.contains(QStringLiteral("went away")));
        }

        // The CLI's own message.
        if (!said.why.isEmpty()) {
            EXPECT_TRUE(told.contains(said.why.toUtf8())) << told.constData();
        }
        EXPECT_EQ(told.contains("may have stored"), kind.outcome == WriteOutcome::MayHaveStored)
            << told.constData();

        // The log's table.
        const CliRun table = cli({"log", "--log", log});
        const QByteArray row = table.out.split('\n').value(1);
        for (const QString &word : {said.outcome, said.readBack, said.why})
            EXPECT_TRUE(row.contains(word.toUtf8())) << word.toStdString() << " in " << row.data();

        // CSV.
        const CliRun csv = cli({"log", "--format", "csv", "--log", log});
        const QStringList fields = csvFields(csv.out.split('\n').value(1));
        ASSERT_EQ(fields.size(), 22) << csv.out.constData();
        EXPECT_EQ(fields[5], said.outcome);
        EXPECT_EQ(fields[6], said.readBack);
        EXPECT_EQ(fields[13], said.why);
        EXPECT_EQ(fields[14], QStringLiteral("true"));

        // The history of writes' row, in the window's words.
        HistoryRows rows(english, nullptr);
        rows.appendOlder({HistoryEntryOf(entry, 0)});
        auto shown = [&](int column) { return rows.index(0, column).data().toString(); };
        EXPECT_EQ(shown(HistoryRows::kOutcome), OutcomeWord(english, kind.outcome));
        EXPECT_EQ(shown(HistoryRows::kVerification), ReadBackWord(english, kind.readBack));
        EXPECT_TRUE(shown(HistoryRows::kWhy).contains(said.why))
            << shown(HistoryRows::kWhy).toStdString();
        EXPECT_TRUE(shown(HistoryRows::kNote).contains(QStringLiteral("simulated instrument")));

        // The window's status, as it tells the write's end.
        LoggedWriteEnd end;
        end.entry = entry;
        end.result.serial = entry.serial;
        const QString status = WriteStatusText(english, end);
        EXPECT_TRUE(status.contains(said.why)) << status.toStdString();
        EXPECT_TRUE(status.contains(QStringLiteral("(SIM00001)"))) << status.toStdString();

        // The PDF record of the entry.
        const QString record = reportText(log, path(QStringLiteral("record.pdf")));
        EXPECT_TRUE(record.contains(
            QStringLiteral("Outcome: %1. Read back: %2.")
                .arg(OutcomeWord(english, kind.outcome), ReadBackWord(english, kind.readBack))))
            << record.toStdString();
        EXPECT_TRUE(record.contains(said.why.simplified())) << record.toStdString();
        EXPECT_TRUE(record.contains(QStringLiteral("simulated instrument")));

        // The station: its line, notes and summary (it always reads back). Its simulated
        // instruments keep their memories to themselves: no file tells when a store went out,
        // and a store cut by a signal is told above.
        if (!kind.verify || afterStore)
            continue;
        QStringList station = {"station", in(),    "--sim",   "--sim-instruments",
                               "1",       "--log", stationLog};
        station += kind.options;
        QByteArray out;
        QByteArray err;
        if (kind.signal != 0) {
            const Signalled run = runSignalled(station, kind.signal);
            EXPECT_EQ(run.exitCode, kind.exitCode) << run.err.constData();
            out = run.out;
            err = run.err;
        } else {
            const CliRun run = cli(station);
            EXPECT_EQ(run.exitCode, kind.exitCode) << run.err.constData();
            out = run.out;
            err = run.err;
        }
        const QList<QByteArray> lines = out.split('\n');
        ASSERT_GE(lines.size(), 2) << out.constData();
        EXPECT_EQ(lines[0], ("SIM00001\t" + said.outcome + u'\t' + said.readBack).toUtf8());
        const bool done = kind.outcome == WriteOutcome::Done;
        const bool same = done && kind.readBack == ReadBack::Same;
        EXPECT_EQ(lines[1], QStringLiteral("%1 written, %2 same, %3 failed")
                                .arg(done ? 1 : 0)
                                .arg(same ? 1 : 0)
                                .arg(done ? 0 : 1)
                                .toUtf8());
        if (!said.why.isEmpty()) {
            EXPECT_TRUE(err.contains(said.why.toUtf8())) << err.constData();
        }
        // Only what is known: a write that may have stored, or whose cells were not read back,
        // is never among those that do not hold them.
        const bool unknown = kind.outcome == WriteOutcome::MayHaveStored ||
                             (done && kind.readBack == ReadBack::NotRead);
        if (kind.signal == 0 && !same) {
            EXPECT_EQ(err.contains("do not hold"), !unknown) << err.constData();
        }
        if (kind.signal == 0 && kind.outcome == WriteOutcome::MayHaveStored) {
            EXPECT_TRUE(err.contains("1 of 1 instrument(s) may have stored the cells"))
                << err.constData();
        }
    }
}
} // namespace
