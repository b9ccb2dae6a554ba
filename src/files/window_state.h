#pragma once

// What the window remembers between runs: its size and position, the files opened or saved last
// and the folder the file dialogs start in. It lives in the user's state folder, next to the write
// log, never in the settings file, which the program only reads.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct WindowState {
    // The window's geometry as QWidget::saveGeometry() gives it (empty: none remembered).
    QByteArray geometry;
    // The files opened or saved last, the latest first, at most kRecentFiles.
    QStringList recentFiles;
    // The folder of the file opened or saved last (empty: none yet).
    QString lastFolder;

    static constexpr int kRecentFiles = 8;
};

// $XDG_STATE_HOME/kesta9-uc/window.ini (which need not exist).
QString WindowStatePath();

// The state kept in `path`; a missing or unreadable file gives the empty state.
WindowState LoadWindowState(const QString &path);

// Writes `state` to `path`, creating its folder; false when it could not be written.
bool SaveWindowState(const QString &path, const WindowState &state);

// `recent` with `file` at its head: a file already in it moves up instead of standing twice, and
// the oldest files beyond the limit drop off.
QStringList WithRecentFile(const QStringList &recent, const QString &file);
