#include "window_state.h"

#include "program_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kGeometry = QStringLiteral("Window/Geometry");
const QString kRecent = QStringLiteral("Files/Recent");
const QString kFolder = QStringLiteral("Files/LastFolder");
} // namespace

QString WindowStatePath() {
    return XdgFolder("XDG_STATE_HOME", ".local/state") + QStringLiteral("/kesta9-uc/window.ini");
}

WindowState LoadWindowState(const QString &path) {
    WindowState state;
    if (!QFileInfo(path).isFile())
        return state;
    const QSettings file(path, QSettings::IniFormat);
    state.geometry = file.value(kGeometry).toByteArray();
    for (const QString &recent : file.value(kRecent).toStringList()) {
        if (!recent.isEmpty() && state.recentFiles.size() < WindowState::kRecentFiles)
            state.recentFiles << recent;
    }
    state.lastFolder = file.value(kFolder).toString();
    return state;
}

bool SaveWindowState(const QString &path, const WindowState &state) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSettings file(path, QSettings::IniFormat);
    file.setValue(kGeometry, state.geometry);
    file.setValue(kRecent, state.recentFiles);
    file.setValue(kFolder, state.lastFolder);
    file.sync();
    return file.status() == QSettings::NoError;
}

QStringList WithRecentFile(const QStringList &recent, const QString &file) {
    QStringList files{file};
    for (const QString &earlier : recent) {
        if (earlier != file && files.size() < WindowState::kRecentFiles)
            files << earlier;
    }
    return files;
}
