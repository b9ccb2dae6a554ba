// kesta9-uc-cli station stopped from its console on Windows: Ctrl+C, Ctrl+Break and the
// console's closing, delivered as the system delivers them, never cut a write off unlogged and
// end the program as SIGINT, SIGTERM and SIGHUP do on Linux.

#include "cli_runner.h"
#include "files/write_log_reader.h"
#include "files/write_log_words.h"

#include <QProcess>

#include <memory>
#include <vector>

#include <windows.h>

namespace {
// Delivers console control event `type` to process `pid` as the system does: a thread of that
// process started at kernel32's CtrlRoutine, which calls the process's handlers in turn. Kernel32
// lies at the same address in every process, so its address here is its address there. No
// console is needed, which lets the console's closing be delivered without a window to close.
bool deliver(qint64 pid, DWORD type) {
    const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void *>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
    if (!routine)
        return false;
    HANDLE process = ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    HANDLE thread =
        ::CreateRemoteThread(process, nullptr, 0, routine,
                             reinterpret_cast<void *>(static_cast<ULONG_PTR>(type)), 0, nullptr);
    if (thread)
        ::CloseHandle(thread);
    ::CloseHandle(process);
    return thread != nullptr;
}

QStringList linesOf(const QByteArray &out) {
    QStringList lines = QString::fromUtf8(out).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

using CliConsoleTest = TempDirTest;

// Each case is a station of three simulated instruments, stopped while it writes the second. The
// first event lets that write end as it would, then the station ends with its summary and its
// usual exit status; a second cuts the write short at its next command (logged interrupted, exit
// 128 + the signal). Closing the console leaves a program about 5 s: a write still under way 3 s
// after it is cut short so that it is logged in time.
// The instruments reply after 400 ms, so a write takes some 8 s. With replies every 100 ms, Wine 8
// found no thread of the busy program to start the delivering thread from (its server answered
// STATUS_PROCESS_IS_TERMINATING), although the same delivery to the same program started from a
// plain CreateProcess succeeded.
TEST_F(CliConsoleTest, ControlEventsDuringAStationWrite) {
    struct Case {
        const char *name;
        DWORD type;
        int count;          // events delivered, each after the note the one before made
        const char *signal; // the Linux signal it stands for, as the note and the log name it
        int exitCode;       // 0: the write under way ended as it would; else it was cut short
    };
    const Case cases[] = {
        {"Ctrl+C", CTRL_C_EVENT, 1, "SIGINT", 0},
        {"Ctrl+Break", CTRL_BREAK_EVENT, 1, "SIGTERM", 0},
        {"Ctrl+C twice", CTRL_C_EVENT, 2, "SIGINT", 130},
        {"Ctrl+Break twice", CTRL_BREAK_EVENT, 2, "SIGTERM", 143},
        {"console closed during a long write", CTRL_CLOSE_EVENT, 1, "SIGHUP", 129},
    };
    struct Run {
        const Case *c;
        QString log;
        std::unique_ptr<QProcess> process;
        QByteArray out, err;
    };
    // Every case at once, each a program of its own.
    std::vector<Run> runs;
    for (const Case &c : cases) {
        Run run{&c,
                path(QString::fromLatin1(c.name).replace(u' ', u'-') + ".jsonl"),
                std::make_unique<QProcess>(),
                {},
                {}};
        run.process->setProcessEnvironment(cliEnvironment());
        run.process->start(QStringLiteral(KESTA_CLI),
                           {"station", data("sugar.ucd"), "--log", run.log, "--sim",
                            "--sim-instruments", "3", "--sim-latency", "400"});
        EXPECT_TRUE(run.process->waitForStarted()) << c.name;
        run.process->closeWriteChannel();
        runs.push_back(std::move(run));
    }
    // The station writes the second instrument as soon as the first one's line is out.
    for (Run &run : runs) {
        while (!run.out.contains('\n') && run.process->waitForReadyRead(30000))
            run.out += run.process->readAllStandardOutput();
    }
    for (int i = 0; i < 2; ++i) {
        for (Run &run : runs) {
            if (i >= run.c->count)
                continue;
            // Each event follows the note the one before made.
            const QByteArray heard[] = {"", "note: " + QByteArray(run.c->signal) + ": "};
            run.process->setReadChannel(QProcess::StandardError);
            while (!run.err.contains(heard[i]) && run.process->waitForReadyRead(10000))
                run.err += run.process->readAllStandardError();
            run.process->setReadChannel(QProcess::StandardOutput);
            EXPECT_TRUE(run.err.contains(heard[i])) << run.c->name << ": " << run.err.constData();
            EXPECT_TRUE(deliver(run.process->processId(), run.c->type)) << run.c->name;
        }
    }
    for (Run &run : runs) {
        const Case &c = *run.c;
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run.process->waitForFinished(60000));
        run.out += run.process->readAllStandardOutput();
        const QByteArray err = run.err + run.process->readAllStandardError();
        EXPECT_EQ(run.process->exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(err.contains("note: " + QByteArray(c.signal) + ": ")) << err.constData();
        std::vector<WriteLogEntry> entries;
        (void)ReadWriteLog(run.log, [&](const WriteLogEntry &entry) { entries.push_back(entry); });
        ASSERT_EQ(entries.size(), 2U) << err.constData() << run.out.constData();
        const WriteLogEntry &last = entries.back();
        EXPECT_EQ(run.process->exitCode(), c.exitCode) << err.constData();
        if (c.exitCode == 0) {
            EXPECT_EQ(last.result.outcome, WriteOutcome::Done);
            EXPECT_EQ(linesOf(run.out), QStringList({"SIM00001\tdone\tsame", "SIM00002\tdone\tsame",
                                                     "2 written, 2 same, 0 failed"}));
            continue;
        }
        EXPECT_EQ(last.result.outcome, WriteOutcome::Interrupted);
        ASSERT_TRUE(last.result.failure.has_value());
        EXPECT_EQ(last.result.failure->kind, QLatin1String(c.signal));
        EXPECT_TRUE(err.contains(QByteArray("stopped by ") + c.signal)) << err.constData();
        EXPECT_EQ(linesOf(run.out),
                  QStringList({"SIM00001\tdone\tsame", "SIM00002\tinterrupted\tnot read",
                               "1 written, 1 same, 1 failed"}));
    }
}
} // namespace
