#pragma once

// kesta9-uc-cli run by the tests: in this process through RunCli(), as most tests need it, or as
// a separate process where the process itself is under test (its standard input and output,
// signals, file-size limits, its exit).

#include "cli/cli.h"
#include "support.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The folder the CLI runs of a test program share as their user's state and configuration
// folders, and as the system's configuration folder: their write log lands there and no
// settings of whoever runs the tests, or of the machine, are read.
inline QString testStateHome() {
    static const QTemporaryDir dir;
    return dir.path();
}

// A transfer needs an application object (its event loop): one is made for the whole test
// program when there is none.
inline void ensureApplication() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "kesta9-uc-cli";
        static char *argv[] = {name, nullptr};
        static auto *application = new QCoreApplication(argc, argv);
        Q_UNUSED(application);
    }
}

// Runs RunCli() in this process with `appDir` as the program's folder, its output and error
// streams caught.
inline CliRun runCliHere(const QStringList &arguments, const QString &appDir) {
    ensureApplication();
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    CliRun run{RunCli(arguments, appDir, out, err), {}, {}};
    for (auto [stream, bytes] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
        std::rewind(stream);
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
            bytes->append(buffer, static_cast<qsizetype>(got));
        std::fclose(stream);
    }
    return run;
}

#ifdef KESTA_CLI
// The environment of every run: the state and configuration folders of the test program.
inline QProcessEnvironment cliEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), testStateHome());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), testStateHome());
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), testStateHome());
    return environment;
}

// Runs the command as the executable would, in this process: the executable's folder is the
// program's folder (its settings and language files), the environment is cliEnvironment()'s.
inline CliRun cli(const QStringList &arguments) {
    static const bool environmentSet = [] {
        qputenv("XDG_STATE_HOME", QFile::encodeName(testStateHome()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(testStateHome()));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(testStateHome()));
        return true;
    }();
    Q_UNUSED(environmentSet);
    return runCliHere(arguments, QFileInfo(QStringLiteral(KESTA_CLI)).absolutePath() + u'/');
}

// Runs the executable with `arguments`, `input` on its standard input (closed after it).
inline CliRun cliProcess(const QStringList &arguments, const QByteArray &input = QByteArray()) {
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    process.start(QStringLiteral(KESTA_CLI), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}
#endif

// Whether process `pid` has a handler of its own for `signal` (the caught mask of
// /proc/PID/status): until it has, the signal would end it as the default action does.
inline bool Catches(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1U;
    }
    return false;
}

// A file under tests/data/.
inline QString data(const char *name) {
    return QStringLiteral(KESTA_TEST_DATA "/") + QLatin1String(name);
}
