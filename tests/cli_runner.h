#pragma once

// kesta9-uc-cli run as a separate process, as scripts and production lines run it.

#include "support.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The folder the CLI runs of a test program share as their user's state and configuration
// folders: their write log lands there and no settings of whoever runs the tests are read.
inline QString testStateHome() {
    static const QTemporaryDir dir;
    return dir.path();
}

// Runs the CLI with `arguments`, `input` on its standard input (closed after it).
inline CliRun cli(const QStringList &arguments, const QByteArray &input = QByteArray()) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), testStateHome());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), testStateHome());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KESTA_CLI), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// A file under tests/data/.
inline QString data(const char *name) {
    return QStringLiteral(KESTA_TEST_DATA "/") + QLatin1String(name);
}
