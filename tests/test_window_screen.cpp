// The window on small and large screens and at several scale factors, resized, maximized, and
// what it remembers between runs. The screen comes from the environment (the offscreen platform's
// configuration file and QT_SCALE_FACTOR), so the same checks run on each screen.

#include "app/about_text.h"
#include "app/dialogs/fit_dialog.h"
#include "app/dialogs/history_dialog.h"
#include "app/dialogs/station_dialog.h"
#include "app/dialogs/window_placement.h"
#include "app/widgets/cell_bar.h"
#include "app/widgets/cell_editor.h"
#include "app/widgets/plot_view.h"
#include "app/window/main.h"
#include "app/window/window_files.h"
#include "app/window/window_history.h"
#include "app/window/window_instrument.h"
#include "app/window/window_station.h"
#include "app/window/window_views.h"
#include "backends/usb_access.h"
#include "files/language_texts.h"
#include "files/window_state.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {
// The recent files the menu shows, by their paths.
QList<QAction *> recentItems(const QWidget &window) {
    QList<QAction *> shown;
    for (QAction *item : window.findChild<QMenu *>(QStringLiteral("RecentMenu"))->actions()) {
        if (item->isVisible())
            shown << item;
    }
    return shown;
}

// The controls a person uses, shown and in reach: their rectangles on the screen.
QStringList outside(const QWidget &window, const QRect &area) {
    QStringList names;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->objectName().isEmpty() ||
            widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QRect shown(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        // Controls inside the scrolled editor count where the scroll area shows them.
        if (!widget->visibleRegion().isEmpty() &&
            !area.contains(
                shown.intersected(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()))))
            names << widget->objectName();
    }
    return names;
}

// A window whose frame lies inside `area` with every button it shows whole inside it too.
bool fitsIn(const QWidget &window, const QRect &area) {
    const QRect frame = window.frameGeometry();
    if (!area.contains(frame)) {
        qWarning("%s: %d,%d %dx%d outside %dx%d", qPrintable(window.objectName()), frame.x(),
                 frame.y(), frame.width(), frame.height(), area.width(), area.height());
        return false;
    }
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(&window))
            continue;
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!area.contains(at) || button->visibleRegion().isEmpty()) {
            qWarning("%s: button %s out of reach", qPrintable(window.objectName()),
                     qPrintable(button->text()));
            return false;
        }
    }
    return true;
}

int buttonsInView(const Program &program) {
    const auto *flow = program.find<QScrollArea>("FlowPnl");
    const QRect view = flow->viewport()->rect();
    int whole = 0;
    for (const CellButton *button : program.window->cellBar().buttons()) {
        const QRect at(button->mapTo(flow->viewport(), QPoint(0, 0)), button->size());
        whole += view.contains(at) ? 1 : 0;
    }
    return whole;
}
} // namespace

class WindowScreenTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlIsOnTheScreen() {
        Program program("[UC]\nmax=10\n");
        TMainFrm &window = *program.window;
        const QRect screen = window.screen()->availableGeometry();
        qInfo("screen %dx%d at scale %s", screen.width(), screen.height(),
              qgetenv("QT_SCALE_FACTOR").constData());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(screen.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
        // The menu, the toolbar, the cell bar and the status bar are whole; the editor scrolls
        // when it does not fit.
        for (const QWidget *part :
             {static_cast<QWidget *>(window.menuBar()),
              static_cast<QWidget *>(window.findChild<QToolBar *>()), program.find("LeftPnl"),
              static_cast<QWidget *>(window.statusBar())}) {
            const QRect shown(part->mapToGlobal(QPoint(0, 0)), part->size());
            QVERIFY2(screen.contains(shown), qPrintable(part->objectName()));
        }
        QCOMPARE(outside(window, screen), QStringList());
        // Where the screen has room for the window at its designed size, nothing of the editor
        // and the display view scrolls: Apply and the display view are in view at once.
        auto *area = program.find<QScrollArea>("EditArea");
        const QSize wanted = area->widget()->sizeHint();
        qInfo("editor area %dx%d, its editor %dx%d, window %dx%d", area->viewport()->width(),
              area->viewport()->height(), wanted.width(), wanted.height(), window.width(),
              window.height());
        if (window.sizeHint().height() + 40 <= screen.height()) {
            for (const char *name : {"ApplyBtn", "GroupBox5"}) {
                const QWidget *control = program.find(name);
                const QRect shown(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
                QVERIFY2(area->viewport()->rect().contains(shown), name);
            }
            QVERIFY(!area->horizontalScrollBar()->isVisible());
            QVERIFY(!area->verticalScrollBar()->isVisible());
        }
        // Each editor control can be scrolled into view and used.
        auto *editArea = program.find<QScrollArea>("EditArea");
        program.click("AddBtn");
        for (const char *name : {"edX4", "edMaxT", "edPrec", "ApplyBtn", "edDensity"}) {
            QWidget *control = program.find(name);
            // The whole control, not only an edit's cursor, as ensureWidgetVisible would.
            const QPoint centre = control->mapTo(editArea->widget(), control->rect().center());
            editArea->ensureVisible(centre.x(), centre.y(), control->width() / 2 + 1,
                                    control->height() / 2 + 1);
            const QRect shown(control->mapTo(editArea->viewport(), QPoint(0, 0)), control->size());
            QVERIFY2(editArea->viewport()->rect().contains(shown), name);
        }
    }

    // A newcomer's first sight: the hint on how to try the program without an instrument is read
    // whole in the status bar, in English and in Russian, on every screen.
    void theStartHintFits() {
        for (const QByteArray &ini : {QByteArray(), QByteArray("[UC]\nLang=RU\n")}) {
            Program program(ini, false, true);
            TMainFrm &window = *program.window;
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const auto *hint = window.findChild<QLabel *>(QStringLiteral("StatusPanel1"));
            QVERIFY(hint->text().contains(u'>'));
            QVERIFY2(hint->fontMetrics().horizontalAdvance(hint->text()) <=
                         hint->contentsRect().width(),
                     qPrintable(QStringLiteral("%1: %2 px of text in %3 px")
                                    .arg(hint->text())
                                    .arg(hint->fontMetrics().horizontalAdvance(hint->text()))
                                    .arg(hint->contentsRect().width())));
        }
    }

    // Every window beside the main one opens inside the screen's available area, with each of its
    // buttons in reach.
    void everyDialogFitsTheScreen() {
        Program program("[UC]\nmax=10\n");
        TMainFrm &window = *program.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = window.screen()->availableGeometry();
        program.click("AddBtn");
        Choose(program.find<QAction>("FitAct"));
        Choose(program.find<QAction>("PlotAct"));
        Choose(program.find<QAction>("StationAct"));
        Choose(program.find<QAction>("HistoryAct"));
        const QList<QWidget *> shown{window.views().fitView(), window.views().plotView(),
                                     window.station().dialog(), window.history().dialog()};
        for (QWidget *dialog : shown) {
            QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
            QVERIFY2(fitsIn(*dialog, screen), qPrintable(dialog->objectName()));
        }
        // The boxes that ask and tell, as the desktop shows them.
        WindowDialogs real;
        for (const auto &[name, open] : std::vector<std::pair<QString, std::function<void()>>>{
                 {QStringLiteral("About"),
                  [&] {
                      real.information(&window, QStringLiteral("KESTA-9 UC"),
                                       AboutText(LoadLanguageTexts(IniFile()), QString()));
                  }},
                 {QStringLiteral("USB help"),
                  [&] {
                      real.information(&window, QStringLiteral("KESTA-9 UC"),
                                       UsbAccessHelp(EnglishTexts().messages, QString()));
                  }},
                 {QStringLiteral("Write question"),
                  [&] {
                      real.confirm(&window, QString(Messages().rsWriteConfirm).repeated(3),
                                   QStringLiteral("Write"));
                  }},
             }) {
            bool checked = false;
            QTimer::singleShot(200, &window, [&, name = name] {
                QWidget *box = QApplication::activeModalWidget();
                QVERIFY2(box, qPrintable(name));
                QVERIFY2(fitsIn(*box, screen), qPrintable(name));
                checked = true;
                box->close();
            });
            open();
            QVERIFY2(checked, qPrintable(name));
        }
    }

    void resizingKeepsTheLayout() {
        Program program("[UC]\nmax=12\n");
        TMainFrm &window = *program.window;
        const QSize designed = window.size();
        const int designedButtons = buttonsInView(program);
        const QRect display = program.find("DisplayPnl")->geometry();
        const QRect screen = window.screen()->availableGeometry();

        // Wider: the cell bar shows more cells; the display view keeps its proportions.
        window.resize(std::max(screen.width(), window.sizeHint().width() + 200), designed.height());
        QTRY_VERIFY(buttonsInView(program) > designedButtons);
        QCOMPARE(program.find("DisplayPnl")->size(), display.size());
        // The editor stands in the middle of the room it is given, not at its left edge.
        const QWidget *panel = program.find("EditPnl");
        const QWidget *editor = panel->findChild<CellEditor *>();
        const int left = editor->x();
        const int right = panel->width() - editor->x() - editor->width();
        QVERIFY2(left > 50 && std::abs(left - right) <= 12,
                 qPrintable(QStringLiteral("%1 left, %2 right").arg(left).arg(right)));

        // Smaller than designed: the editor scrolls, and nothing overlaps the bars.
        window.resize(designed.width() * 2 / 3, designed.height() * 2 / 3);
        QTRY_VERIFY(program.find<QScrollArea>("EditArea")->verticalScrollBar()->isVisible());
        QVERIFY(window.width() < designed.width());
        const QWidget *status = window.statusBar();
        const QWidget *editArea = program.find("EditArea");
        QVERIFY(editArea->mapTo(&window, QPoint(0, editArea->height())).y() <= status->y());

        // Maximized, more cells are in view than at the designed size.
        window.resize(designed);
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        if (screen.width() >= designed.width() + CellButton::kSize.width())
            QTRY_VERIFY(buttonsInView(program) > designedButtons);
        else
            QTRY_VERIFY(buttonsInView(program) >= designedButtons);
    }

    void stateFileRestoresSizePositionAndRecentFiles() {
        Program program;
        TMainFrm &window = *program.window;
        const QString state = program.dir.filePath(QStringLiteral("state/kesta9-uc/window.ini"));
        QVERIFY(!QFile::exists(state)); // nothing is written before there is something to keep

        // Files opened and saved become the recent ones, the latest first.
        QStringList files;
        for (int i = 1; i <= 10; ++i) {
            files.prepend(program.dir.filePath(QStringLiteral("list%1.ucd").arg(i)));
            QFile::copy(QStringLiteral(KESTA_TEST_DATA "/two_cells.ucd"), files.first());
            window.files().openFile(files.first());
        }
        QCOMPARE(recentItems(window).size(), WindowState::kRecentFiles);
        QCOMPARE(recentItems(window).first()->text(), QStringLiteral("&1 list10.ucd"));
        QVERIFY(QFile::exists(state));

        const QRect screen = window.screen()->availableGeometry();
        window.resize(window.width() - 40, window.height() - 30);
        window.move(screen.topLeft() + QPoint(10, 20));
        const QRect placed = window.geometry();
        window.close();

        // The settings file is only read: what the window remembers is in the state file.
        QVERIFY(!QFile::exists(program.dir.filePath(QStringLiteral("kesta9_uc.ini"))));
        auto dialogs = std::make_unique<FakeDialogs>();
        FakeDialogs *asked = dialogs.get();
        TMainFrm again(program.dir.path() + u'/', std::move(dialogs));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.geometry(), placed);
        QStringList names;
        for (const QAction *item : recentItems(again))
            names << item->toolTip();
        QCOMPARE(names, files.mid(0, WindowState::kRecentFiles));

        // A recent file opens from the menu and comes first; one that is gone is told and
        // leaves the menu.
        Choose(recentItems(again)[2]);
        QCOMPARE(again.windowTitle(), QStringLiteral("list8.ucd[*]"));
        QCOMPARE(recentItems(again).first()->toolTip(), files[2]);
        QFile::remove(files[1]);
        Choose(recentItems(again)[2]); // list9 now stands third
        QCOMPARE(asked->errors.size(), 1);
        QCOMPARE(recentItems(again).size(), WindowState::kRecentFiles - 1);
        // The dialogs start in the folder used last.
        again.files().OpenBtnClick();
        QCOMPARE(asked->lastFolder, program.dir.path());
    }

    void restoredPlaceOffTheScreenComesBackOnIt() {
        Program program;
        TMainFrm &window = *program.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = window.screen()->availableGeometry();
        // Where a screen stood that is gone now.
        window.move(screen.right() + 500, screen.bottom() + 300);
        window.close();

        TMainFrm again(program.dir.path() + u'/', std::make_unique<FakeDialogs>());
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        const QRect frame = again.frameGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())));
    }

    void plotStandsBesideTheWindow_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("placed");
        const QRect screen(0, 0, 1280, 800);
        QTest::addRow("right") << QRect(100, 50, 600, 500) << QSize(500, 400) << QPoint(700, 50);
        QTest::addRow("left") << QRect(700, 50, 500, 500) << QSize(500, 400) << QPoint(200, 50);
        QTest::addRow("neither: more room right")
            << QRect(200, 50, 700, 500) << QSize(600, 400) << QPoint(680, 50);
        QTest::addRow("neither: more room left")
            << QRect(500, 50, 700, 500) << QSize(600, 400) << QPoint(0, 50);
        QTest::addRow("low on the screen")
            << QRect(100, 600, 600, 150) << QSize(500, 400) << QPoint(700, 400);
        QTest::addRow("larger than the screen")
            << QRect(100, 50, 600, 500) << QSize(1400, 900) << QPoint(0, 0);
    }

    void plotStandsBesideTheWindow() {
        QFETCH(QRect, main);
        QFETCH(QSize, size);
        QFETCH(QPoint, placed);
        QCOMPARE(PlaceBeside(main, size, QRect(0, 0, 1280, 800)), placed);
    }

    void recentFilesKeepTheLatestEightOnce_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("after");
        QTest::addRow("first") << QStringList() << "/a" << QStringList{"/a"};
        QTest::addRow("again moves up")
            << QStringList{"/a", "/b", "/c"} << "/c" << QStringList{"/c", "/a", "/b"};
        QTest::addRow("already first")
            << QStringList{"/a", "/b"} << "/a" << QStringList{"/a", "/b"};
        QTest::addRow("the ninth drops the oldest")
            << QStringList{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"} << "/9"
            << QStringList{"/9", "/1", "/2", "/3", "/4", "/5", "/6", "/7"};
    }

    void recentFilesKeepTheLatestEightOnce() {
        QFETCH(QStringList, before);
        QFETCH(QString, file);
        QFETCH(QStringList, after);
        QCOMPARE(WithRecentFile(before, file), after);
    }
};

KESTA_WINDOW_TEST_MAIN(WindowScreenTest)

#include "test_window_screen.moc"
