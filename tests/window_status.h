#pragma once

// What the window's status bar says in a panel (0: the device, 1: the last outcome).

#include "app/widgets/status_line.h"

#include <QMainWindow>

inline QString StatusText(const QMainWindow &window, int panel) {
    return qobject_cast<StatusLine *>(window.statusBar())->text(StatusLine::Panel(panel));
}
