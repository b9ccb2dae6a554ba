#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window of `size` goes beside the window `main` on the screen area `screen`: to its
// right when it fits there, else to its left, else on the side with more room; its top level
// with the main window's, and all of it within the screen as far as it can be.
QPoint PlaceBeside(const QRect &main, const QSize &size, const QRect &screen);
