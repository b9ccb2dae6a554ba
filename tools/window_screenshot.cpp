// Renders the main window to a PNG file, for the README: the cells of a .ucd file are opened and
// one of them selected, as an operator would.
//
//   QT_QPA_PLATFORM=offscreen window-screenshot OUT.png [CELLS.ucd [CELL]]

#include "app/cell_button.h"
#include "app/main.h"

#include <QApplication>
#include <QPixmap>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    TMainFrm window;
    if (argc > 2 && window.LoadUcdFile(QString::fromLocal8Bit(argv[2]))) {
        const int cell = argc > 3 ? std::atoi(argv[3]) : 1;
        if (cell >= 1 && static_cast<size_t>(cell) <= window.cellButtons.size())
            window.cellButtons[static_cast<size_t>(cell - 1)]->click();
    }
    window.show();
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
