/*
 * Chooses the horizontal side by comparing free columns, then clamps both coordinates, so a main
 * window partly off the screen still gives a position within it.
 */
#include "window_placement.h"

#include <algorithm>

QPoint PlaceBeside(const QRect &main, const QSize &size, const QRect &screen) {
    // QRect::right() is the last column inside, so 1919 - 1500 means 419 free columns, 1501 to
    // 1919.
    const int roomRight = screen.right() - main.right();
    const int roomLeft = main.left() - screen.left();
    int x = 0;
    if (roomRight >= size.width())
        x = main.right() + 1;
    else if (roomLeft >= size.width())
        x = main.left() - size.width();
    else
        x = roomRight >= roomLeft ? screen.right() + 1 - size.width() : screen.left();
    const int y = main.top();
    // Within the screen; a window larger than the screen keeps its top-left corner in view.
    const auto within = [](int at, int length, int first, int last) {
        return std::max(first, std::min(at, last + 1 - length));
    };
    return {within(x, size.width(), screen.left(), screen.right()),
            within(y, size.height(), screen.top(), screen.bottom())};
}
