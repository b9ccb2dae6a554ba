#pragma once

// What the screenshot tools share: a program folder of the window's own, and waiting for the
// window as an operator would, the event loop running meanwhile.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

// `folder` as the window's program folder: its settings file holds `settings`, and what the
// window remembers stays in it; false when the settings cannot be written.
inline bool MakeProgramFolder(const QTemporaryDir &folder, const QByteArray &settings) {
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.filePath(QStringLiteral("state"))));
    QFile ini(folder.filePath(QStringLiteral("kesta9_uc.ini")));
    return ini.open(QIODevice::WriteOnly) && ini.write(settings) == settings.size();
}

// The settings line naming the simulated instrument's memory file `cells`.
inline QByteArray MemoryFileLine(const char *cells) {
    return "File=" + QFileInfo(QString::fromLocal8Bit(cells)).absoluteFilePath().toUtf8() + "\n";
}

// True once `done` holds, false after ten seconds without.
inline bool waitFor(const std::function<bool()> &done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}
