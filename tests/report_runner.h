#pragma once

// kesta9-uc-cli report in a process of its own (a report needs its GUI application), as the
// tests of the records on paper run it.

#include "cli_runner.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <utility>
#include <vector>

// `report` with `arguments`, with the settings of `ini` when given. `changes` change the
// environment, by name: a value to set, or a null one to remove.
inline CliRun report(const QStringList &arguments, const QByteArray &ini = QByteArray(),
                     const std::vector<std::pair<QString, QString>> &changes = {}) {
    QProcess process;
    QProcessEnvironment environment = cliEnvironment();
    QTemporaryDir config;
    if (!ini.isEmpty()) {
        QDir(config.path()).mkpath(QStringLiteral("kesta9-uc"));
        writeAll(config.filePath(QStringLiteral("kesta9-uc/kesta9_uc.ini")), ini);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    }
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // it chooses the offscreen one itself
    environment.remove(QStringLiteral("DISPLAY"));
    for (const auto &[name, value] : changes) {
        if (value.isNull())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KESTA_CLI), QStringList{QStringLiteral("report")} + arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}
