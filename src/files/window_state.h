#pragma once

// What the window remembers between runs: its size and position, the files opened or saved last
// and the folder the file dialogs start in. It lives in the user's state folder, next to the write
// log, never in the settings file, which the program only reads.

#include "base/result.h"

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

// kesta9-uc/window.ini in the user's state folder (which need not exist); empty when there is
// no state folder.
QString WindowStatePath();

// The state kept in `path`; a missing file, or one that cannot be used (unreadable, not a regular
// file, larger than kMaxSettingsBytes), gives the empty state, never waits.
WindowState LoadWindowState(const QString &path);

// The bytes of the state file: the keys above and nothing else.
QByteArray WindowStateBytes(const WindowState &state);

// Writes `state` to `path` whole or not at all, creating its folder; what was there before (other
// keys, a file too large to read) is replaced. Fails, saying why, for a path that is no regular
// file (a FIFO, a device: never opened) or cannot be written.
Result<void> SaveWindowState(const QString &path, const WindowState &state);

// `recent` with `file` at its head: a file already in it moves up instead of standing twice, and
// the oldest files beyond the limit drop off.
QStringList WithRecentFile(const QStringList &recent, const QString &file);
