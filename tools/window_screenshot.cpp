// Renders the main window to a PNG file, for the README and the guide: a simulated instrument
// that holds the cells of a .ucd file is attached, its cells are read and one of them is selected,
// as an operator would.
//
//   QT_QPA_PLATFORM=offscreen window-screenshot [--lang=ru] OUT.png CELLS.ucd
//       [CELL [PLOT.png [FIT.png TABLE]]]
//
// With PLOT.png, the plot of f(ρ) of the selected cell is rendered there too; with FIT.png, the
// fit dialog with the measurements of TABLE pasted and degree 3 chosen.

#include "app/dialogs/fit_dialog.h"
#include "app/widgets/cell_bar.h"
#include "app/widgets/cell_button.h"
#include "app/widgets/plot_view.h"
#include "app/window/main.h"
#include "app/window/window_files.h"
#include "app/window/window_history.h"
#include "app/window/window_instrument.h"
#include "app/window/window_station.h"
#include "app/window/window_views.h"

#include "screenshot_support.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QToolButton>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // --lang=ru: the window in Russian, with the language file of the source tree.
    const bool russian = argc > 1 && qstrcmp(argv[1], "--lang=ru") == 0;
    if (russian) {
        --argc;
        ++argv;
    }
    if (argc < 3)
        return 2;
    // A program folder whose settings put the simulated instrument, holding the cells, in place
    // of USB; what the window remembers stays in it too.
    QTemporaryDir folder;
    const QByteArray language = russian ? "[UC]\nLang=RU\n" : "";
    if (!MakeProgramFolder(folder, language + "[Simulator]\nEnabled=1\n" + MemoryFileLine(argv[2])))
        return 1;
    if (russian) {
        QFile::copy(QStringLiteral(KESTA_LANG_DIR "/kesta9_ru.lng"),
                    folder.filePath(QStringLiteral("kesta9_ru.lng")));
    }

    TMainFrm window(folder.path() + u'/');
    window.show();
    if (!waitFor([&] { return window.instrument().transfers().device() != nullptr; }))
        return 1;
    window.findChild<QToolButton *>(QStringLiteral("ReadBtn"))->click();
    if (!waitFor([&] { return !window.instrument().transfers().isRunning(); }))
        return 1;
    const int cell = argc > 3 ? std::atoi(argv[3]) : 1;
    if (cell >= 1 && static_cast<size_t>(cell) <= window.document().cells().count())
        window.cellBar().buttons()[static_cast<size_t>(cell - 1)]->click();
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1])))
        return 1;
    if (argc > 4) {
        window.views().showPlot();
        window.views().plotView()->resize(560, 340);
        QApplication::processEvents();
        if (!window.views().plotView()->grab().save(QString::fromLocal8Bit(argv[4])))
            return 1;
    }
    if (argc > 6) {
        QFile table(QString::fromLocal8Bit(argv[6]));
        if (!table.open(QIODevice::ReadOnly))
            return 1;
        window.views().showFit();
        if (!window.views().fitView()->pasteText(QString::fromUtf8(table.readAll())))
            return 1;
        window.views().fitView()->setDegree(3);
        QApplication::processEvents();
        if (!window.views().fitView()->grab().save(QString::fromLocal8Bit(argv[5])))
            return 1;
    }
    return 0;
}
