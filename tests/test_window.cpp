// The real window, run offscreen: start-up, the cell bar, the editor, the preview and the file
// commands, driven through its controls.

#include "app/start_options.h"
#include "app/widgets/cell_bar.h"
#include "app/widgets/plot_view.h"
#include "app/window/main.h"
#include "app/window/window_files.h"
#include "app/window/window_history.h"
#include "app/window/window_instrument.h"
#include "app/window/window_station.h"
#include "app/window/window_views.h"
#include "base/number_text.h"
#include "file_size_limit.h"
#include "files/ucd_file.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

// Drives the application's main window through its buttons, edits, menu actions and events, and
// compares what it then shows, stores and saves with fixed expectations. Qt Test calls the private
// slots one after another; a slot ending in _data fills a table, and its namesake runs once for
// each row and fetches the columns by name. The Program fixture brings a window, a folder for its
// files and fake dialogs, whose answers are set before a click and whose recorded errors are read
// after it. Cell buttons are counted from 1, with 0 for none pressed, while the cell list is
// indexed from 0. Tests that change application-wide state, the palette or the error reporter, put
// it back at their end.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // Builds the window with the fixture's defaults and presses nothing, so every value here is a
    // start value. Other tests lean on several of them: five cells, the density 0.86670 and the
    // disabled editor.
    void startUpWithoutAnyFile() {
        Program program;
        TMainFrm &window = *program.window;
        // The title names the list's file; the platform adds the application's name.
        QCOMPARE(window.windowTitle(), QStringLiteral("untitled[*]"));
        QVERIFY(!window.isWindowModified());
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("KESTA-9 UC"));
        // The icon is the program's own, at the sizes a window manager shows, with no icon theme.
        QTRY_COMPARE(window.windowIcon().availableSizes(),
                     (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
        // Sizes alone would also fit an empty picture; the middle pixel of the 48 by 48 icon has
        // to be fully opaque, alpha 255.
        QCOMPARE(window.windowIcon().pixmap(48, 48).toImage().pixelColor(24, 24).alpha(), 255);
        QCOMPARE(program.text("OpenBtn"), QStringLiteral("Open"));
        QCOMPARE(program.text("SaveBtn"), QStringLiteral("Save"));
        QCOMPARE(program.text("ReadBtn"), QStringLiteral("Read"));
        QCOMPARE(program.text("WriteBtn"), QStringLiteral("Write"));
        QCOMPARE(program.find("AddBtn")->toolTip(), QStringLiteral("Add"));
        QCOMPARE(program.text("Label6"), QStringLiteral("g/cm\u00B3"));
        // The last letter is U+0421, the Cyrillic capital that looks like a Latin C. Typing a
        // Latin C here would make the comparison fail although both look the same on screen.
        QCOMPARE(program.text("Label3"), QStringLiteral("Thermostat: 20.00  \u00B0\u0421"));
        QCOMPARE(program.text("Pow3Btn"), QStringLiteral("\u00B3"));
        QCOMPARE(program.text("DegreeBtn"), QStringLiteral("\u00B0"));
        QCOMPARE(StatusText(window, 0), QStringLiteral("No device"));
        // A newcomer without an instrument is told how to try the simulated one; USB is no
        // simulation, and nothing marks it as one.
        QCOMPARE(StatusText(window, 1),
                 QStringLiteral("No instrument? Try Instrument > Simulated instrument."));
        QVERIFY(!program.find<QAction>("SimulatorAct")->isChecked());
        QVERIFY(!window.windowTitle().contains(QStringLiteral("Simulated")));
        QCOMPARE(window.instrument().transfers().link().wantedVendor(), QStringLiteral("KALDOR"));
        QCOMPARE(window.instrument().transfers().link().wantedProduct(), QStringLiteral("KESTA-9"));
        // Without a max setting the bar has five buttons, the same number that maxCells expects
        // for a value it cannot use.
        QCOMPARE(program.cellCaptions(), QStringList(5, QStringLiteral("Empty")));
        // A button without a cell is disabled, not pressed and carries the tag -1.
        for (const CellButton *button : window.cellBar().buttons())
            QVERIFY(!button->isEnabled() && !button->isChecked() && button->tag == -1);
        QVERIFY(program.find("AddBtn")->isEnabled());
        QVERIFY(!program.find("DelBtn")->isEnabled());
        QVERIFY(!program.find("ReadBtn")->isEnabled());
        QVERIFY(!program.find("WriteBtn")->isEnabled());
        QVERIFY(!program.find("ProgressBar")->isVisible());
        QCOMPARE(program.find<QProgressBar>("ProgressBar")->maximum(), 10);
        QVERIFY(editorEnabled(program, false));
        QCOMPARE(program.text("edDensity"), QStringLiteral("0.86670"));
        QVERIFY(program.find("edDensity")->isEnabled());
        QCOMPARE(program.find<QSpinBox>("edPrec")->text(), QStringLiteral("0"));
        // The placeholders are compared at their exact lengths: 28, 10, 7 and 13 dashes. The ten
        // dashes of ValueLbl come back when the selection is lost, as addSelectDelete checks.
        QCOMPARE(program.text("CaptionLbl"), QString(28, u'-'));
        QCOMPARE(program.text("ValueLbl"), QString(10, u'-'));
        QCOMPARE(program.text("UnitLbl"), QString(7, u'-'));
        QCOMPARE(program.text("MenuLbl"), QString(13, u'-'));
        QVERIFY(!window.instrument().transfers().isRunning());
        QVERIFY(window.instrument().transfers().worker().isIdle());
        // Start-up writes nothing into the program's folder.
        QCOMPARE(QDir(program.dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList());
        // At its designed size the window shows the whole editor, without scrolling.
        const auto *editArea = program.find<QScrollArea>("EditArea");
        // The first check polls because scroll bars settle only after the window has been laid
        // out. Once it has passed, the vertical bar can be checked directly.
        QTRY_VERIFY(!editArea->horizontalScrollBar()->isVisible());
        QVERIFY(!editArea->verticalScrollBar()->isVisible());
        // An 800-pixel-wide screen has room for it, the longest texts' room included.
        QCOMPARE(window.screen()->availableGeometry().width(), 800);
        QVERIFY(window.frameGeometry().width() <= 800);
    }

    // Each row pairs the settings text with whether the Russian file exists and the caption Open
    // must then have. Case, surrounding blanks and quotes do not matter, but the whole value has
    // to be "ru": "RUS" and "ru-RU" give English, and so does a right value without its file.
    void languageSelection_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("russianFile");
        QTest::addColumn<QString>("openText");
        const QString russian = QStringLiteral("\u041E\u0442\u043A\u0440\u044B\u0442\u044C");
        QTest::addRow("ru") << QByteArray("[UC]\nLang=ru\n") << true << russian;
        QTest::addRow("Ru with blanks") << QByteArray("[UC]\nLang=  Ru  \n") << true << russian;
        QTest::addRow("RU in quotes") << QByteArray("[UC]\nLang=\"RU\"\n") << true << russian;
        QTest::addRow("RUS") << QByteArray("[UC]\nLang=RUS\n") << true << QStringLiteral("Open");
        QTest::addRow("ru-RU") << QByteArray("[UC]\nLang=ru-RU\n") << true
                               << QStringLiteral("Open");
        QTest::addRow("empty") << QByteArray("[UC]\nLang=\n") << true << QStringLiteral("Open");
        QTest::addRow("RU without its file")
            << QByteArray("[UC]\nLang=RU\n") << false << QStringLiteral("Open");
    }

    // The language is chosen while the window is built, so the settings and files are handed to
    // Program's constructor and one caption is enough to tell the outcome.
    void languageSelection() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, russianFile);
        QFETCH(QString, openText);
        Program program(ini, true, russianFile);
        QCOMPARE(program.text("OpenBtn"), openText);
    }

    // Builds the folder and the window by hand instead of through Program, because the language
    // file needs its own bytes. It shows that keys match without regard to case, that a missing
    // key falls back to English, and that an empty key counts as given.
    void partialAndOddLanguageFiles() {
        // A Russian file in UTF-16 with a byte-order mark that holds only a few keys.
        QByteArray utf16("\xFF\xFE", 2);
        const QString text = QStringLiteral("[lang]\r\nopenbtn=\u0424\u0430\u0439\u043B\r\n"
                                            "rsEmpty=\r\nLabel6=\"m \"\r\nrsFile=File:\r\n");
        // size() counts 16-bit units, so the byte count is twice that. The units are copied in the
        // machine's own byte order, which agrees with the mark above on a little-endian machine.
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        // Declared before the window so that it is destroyed after it: the folder still exists
        // while the window closes.
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("kesta9_uc.ini")), "[UC]\nLang=ru\n");
        writeFile(folder.filePath(QStringLiteral("kesta9_ru.lng")), utf16);
        auto fake = std::make_unique<FakeDialogs>();
        // The window takes over the dialogs in the move below. This plain pointer is kept
        // beforehand to set answers later, and it may be used only while the window lives.
        FakeDialogs *dialogs = fake.get();
        TMainFrm window(folder.path() + u'/', std::move(fake));
        QCOMPARE(window.findChild<QToolButton *>(QStringLiteral("OpenBtn"))->text(),
                 QStringLiteral("\u0424\u0430\u0439\u043B"));
        // SaveBtn has no key in the file, so the English text stands next to the Russian one of
        // OpenBtn.
        QCOMPARE(window.findChild<QToolButton *>(QStringLiteral("SaveBtn"))->text(),
                 QStringLiteral("Save"));
        // The quotes keep the final blank of "m ", and the window puts the raised three after the
        // text from the file, giving "m ³".
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label6"))->text(),
                 QStringLiteral("m \u00B3"));
        QCOMPARE(window.cellBar().buttons()[0]->text(), QString()); // rsEmpty present but empty
        // rsFile without quotes lost its final blank: the path follows the colon directly.
        const QString file = folder.filePath(QStringLiteral("cells.ucd"));
        // The file is empty but exists. Opening it succeeds, unlike a file that holds bytes
        // without a cell block, which failedOpenKeepsTheList expects to be refused.
        writeFile(file, QByteArray());
        dialogs->openAnswer = file;
        QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("OpenBtn")),
                          Qt::LeftButton);
        QCOMPARE(StatusText(window, 1), QStringLiteral("File:") + QDir::toNativeSeparators(file));
    }

    // Pairs the max setting with the number of buttons it gives. Whole numbers from 0 to 255 are
    // taken, in hexadecimal too, so "0x10" gives 16. Everything else listed, such as "1.5", "-1",
    // an empty value or 256, falls back to five.
    void maxCells_data() {
        QTest::addColumn<QByteArray>("max");
        QTest::addColumn<int>("buttons");
        QTest::addRow("0") << QByteArray("0") << 0;
        QTest::addRow("0x10") << QByteArray("0x10") << 16;
        QTest::addRow("8") << QByteArray("8") << 8;
        QTest::addRow("abc") << QByteArray("abc") << 5;
        QTest::addRow("1.5") << QByteArray("1.5") << 5;
        QTest::addRow("empty") << QByteArray("") << 5;
        QTest::addRow("-1") << QByteArray("-1") << 5;
        QTest::addRow("256") << QByteArray("256") << 5;
        QTest::addRow("255") << QByteArray("255") << 255;
    }

    // The setting has to reach two places alike: the buttons of the bar and the worker that
    // transfers cells. A difference would let one side handle cells the other has no room for.
    void maxCells() {
        QFETCH(QByteArray, max);
        QFETCH(int, buttons);
        Program program("[UC]\nmax=" + max + "\n");
        QCOMPARE(static_cast<int>(program.window->cellBar().buttons().size()), buttons);
        QCOMPARE(program.window->instrument().transfers().worker().getMaxCells(),
                 uint32_t(buttons));
        // Buttons beyond those the window has room for (more than eight) scroll, so that every
        // one can be reached.
        auto *flow = program.find<QScrollArea>("FlowPnl");
        // Compares two truth values, so both directions are checked: eight buttons must leave
        // nothing to scroll, and sixteen must scroll.
        QCOMPARE(flow->horizontalScrollBar()->maximum() > 0, buttons > 8);
        // The branch also protects the calls of back(), which need a list that is not empty; with
        // max=0 there are no buttons.
        if (buttons > 8) {
            flow->ensureWidgetVisible(program.window->cellBar().buttons().back());
            QVERIFY(flow->horizontalScrollBar()->value() > 0);
            // The scroll bar takes height from the viewport. A button taller than what is left
            // would be cut off.
            QVERIFY(program.window->cellBar().buttons().back()->height() <=
                    flow->viewport()->height());
        }
        // With no buttons there is no room for a cell, so Add leaves the list empty; in every
        // other row it adds exactly one.
        program.click("AddBtn");
        QCOMPARE(program.window->document().cells().count(), buttons > 0 ? 1u : 0u);
    }

    // Follows one list through filling, deleting, dropping edits, adding and undoing. The steps
    // build on each other, so the counts and captions expected later depend on the order.
    void addSelectDelete() {
        Program program;
        TMainFrm &window = *program.window;
        for (int i = 0; i < 5; ++i)
            program.click("AddBtn");
        QCOMPARE(program.cellCaptions(), (QStringList{"1", "2", "3", "4", "5"}));
        QVERIFY(!program.find("AddBtn")->isEnabled());
        QCOMPARE(program.downButton(), 5); // the cell added last is selected
        // A sixth press changes nothing.
        QMetaObject::invokeMethod(const_cast<CellBar *>(&window.cellBar()), "addClicked");
        QCOMPARE(window.document().cells().count(), 5u);

        // Cells numbered by their place; select cell 2 of 4 and delete it.
        Measurand_list four = window.document().cells();
        // Indexes start at 0, so 4 is the fifth cell. Four cells leave one place free for the Add
        // further down.
        four.removeAt(4);
        for (size_t i = 0; i < 4; ++i)
            four.item(i).setCaption(QStringLiteral("cell %1").arg(i + 1));
        // The second value is the selected index, counted from 0, and -1 selects nothing.
        window.document().restore({four, -1, QString()});
        program.clickCell(2);
        QCOMPARE(program.downButton(), 2);
        QVERIFY(program.find("DelBtn")->isEnabled());
        QVERIFY(editorEnabled(program, true));
        QCOMPARE(program.text("edCaption"), QStringLiteral("cell 2"));
        // Deleting the second of four moves the later ones up: "cell 3" goes from index 2 to index
        // 1, the button numbers close up to 1, 2, 3, and nothing stays selected.
        program.click("DelBtn");
        QCOMPARE(program.cellCaptions(), (QStringList{"1", "2", "3", "Empty", "Empty"}));
        QCOMPARE(window.document().cells().item(1).getCaption(), QStringLiteral("cell 3"));
        QCOMPARE(program.downButton(), 0);
        QVERIFY(!window.cellBar().buttons()[3]->isEnabled());
        QVERIFY(program.find("AddBtn")->isEnabled());
        QVERIFY(!program.find("DelBtn")->isEnabled());
        QVERIFY(editorEnabled(program, false));
        QCOMPARE(program.text("ValueLbl"), QString(10, u'-'));

        // Unapplied edits are dropped when a cell button is pressed again and the question is
        // answered Discard (the fixture's answer).
        program.clickCell(1);
        program.edit("edCaption")->setText(QStringLiteral("typed"));
        program.clickCell(1);
        QCOMPARE(program.text("edCaption"), QStringLiteral("cell 1"));
        program.edit("edCaption")->setText(QStringLiteral("typed"));
        // Here another cell is selected instead of the same one again. The typed text must not
        // slip into cell 1 on the way out.
        program.clickCell(2);
        QCOMPARE(window.document().cells().item(0).getCaption(), QStringLiteral("cell 1"));

        // Add selects the new cell and shows it in the editor: what is typed next goes into it.
        program.clickCell(1);
        // Three cells remain after the deletion, so the new one is the fourth: button 4, but index
        // 3 in the list.
        program.click("AddBtn");
        QCOMPARE(program.downButton(), 4);
        QCOMPARE(program.text("edCaption"), QStringLiteral("user data"));
        QVERIFY(editorEnabled(program, true));
        QVERIFY(program.find("DelBtn")->isEnabled());
        program.apply({{"edCaption", QStringLiteral("stored")}});
        QCOMPARE(window.document().cells().item(3).getCaption(), QStringLiteral("stored"));
        QCOMPARE(window.document().cells().item(0).getCaption(), QStringLiteral("cell 1"));
        // Undo takes the Apply back, then the Add with its selection.
        Choose(window.findChild<QAction *>(QStringLiteral("UndoAct")));
        Choose(window.findChild<QAction *>(QStringLiteral("UndoAct")));
        QCOMPARE(window.document().cells().count(), 3u);
        QCOMPARE(program.downButton(), 1);
        QCOMPARE(program.text("edCaption"), QStringLiteral("cell 1"));
    }

    // What a screen reader and the keyboard reach: the fields by their names, a cell selected by
    // the button's toggle action, Delete in the cell bar (undoable) but not in an edit.
    void cellBarFromTheKeyboardAndAssistiveTechnology() {
        Program program;
        TMainFrm &window = *program.window;
        Measurand_list two;
        two.append(SugarCell());
        two.appendDefault();
        // Nothing is selected, so that the toggle action below is what selects the second cell.
        window.document().restore({two, -1, QString()});
        // A cell button's name is its number followed by the menu caption, as in "1 Brix"; a
        // button without a cell is just "Empty". The raised digits are written as UTF-8 and read
        // back as such in the loop.
        const std::pair<const char *, const char *> names[] = {
            {"edX0", "Coefficient of ρ⁰"},
            {"edX1", "Coefficient of ρ¹"},
            {"edX4", "Coefficient of ρ⁴"},
            {"edPrec", "Fractional digits"},
            {"edMinT", "Min. T"},
            {"edMaxT", "Max. T"},
            {"AddBtn", "Add"},
            {"DelBtn", "Delete"},
            {"edMenuCap", "Menu"},
            {"edCaption", "Caption"},
            {"edUnit", "Dimension (ex., kg/m^3)"},
            {"edDensity", "Density for polynom verify"},
            {"CellButton1", "1 Brix"},
            {"CellButton2", "2 user"},
            {"CellButton3", "Empty"},
        };
        for (const auto &[control, name] : names) {
            QAccessibleInterface *seen =
                QAccessible::queryAccessibleInterface(program.find(control));
            // The lookup can give null. The control's name goes along as the message, because a
            // failure in a loop would otherwise not tell which entry it was.
            QVERIFY2(seen, control);
            QCOMPARE(seen->text(QAccessible::Name), QString::fromUtf8(name));
        }

        // A cell's button shows its menu caption; its tooltip and description give the caption
        // and the unit.
        CellButton *first = window.cellBar().buttons()[0];
        QCOMPARE(first->menuCaption(), QStringLiteral("Brix"));
        QCOMPARE(first->toolTip(), QStringLiteral("Sugar content, %"));
        QCOMPARE(QAccessible::queryAccessibleInterface(first)->text(QAccessible::Description),
                 QStringLiteral("Sugar content, %"));
        QCOMPARE(window.cellBar().buttons()[2]->toolTip(), QString());

        // Toggle, as a screen reader activates a check box: the cell is selected and edited.
        CellButton *second = window.cellBar().buttons()[1];
        // The toggle goes through the interface that assistive programs use and not through a
        // mouse click, so it covers a path the other tests leave out.
        QAccessibleActionInterface *actions =
            QAccessible::queryAccessibleInterface(second)->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
        // Polls, so that a selection that follows only after doAction has returned is accepted
        // too.
        QTRY_COMPARE(program.downButton(), 2);
        QCOMPARE(program.text("edCaption"), QStringLiteral("user data"));

        // Keyboard focus and shortcuts work only in the active window. Without this wait the key
        // presses below could go astray.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Delete in an edit is the edit's: a character goes, no cell.
        program.edit("edCaption")->setFocus();
        // With the cursor at the start, Delete takes the character behind it: "user data" becomes
        // "ser data". At the end of the text it would remove nothing.
        program.edit("edCaption")->setCursorPosition(0);
        QTest::keyClick(program.edit("edCaption"), Qt::Key_Delete);
        QCOMPARE(program.text("edCaption"), QStringLiteral("ser data"));
        QCOMPARE(window.document().cells().count(), 2u);
        // Puts back the text the cell holds, so that no changed text is left in the editor when
        // the cell itself is deleted.
        program.edit("edCaption")->setText(QStringLiteral("user data"));
        // Delete on the cell's button deletes the cell, one step of the history.
        second->setFocus();
        QTest::keyClick(second, Qt::Key_Delete);
        QCOMPARE(window.document().cells().count(), 1u);
        QCOMPARE(program.downButton(), 0);
        Choose(window.findChild<QAction *>(QStringLiteral("UndoAct")));
        QCOMPARE(window.document().cells().count(), 2u);
    }

    // Walks through the window with the Tab key and compares the object names met on the way with
    // a fixed order. Adding a control to the window means adding its name here at the right place.
    void tabFollowsTheWindowTopToBottom() {
        // Tab skips disabled controls. The simulated instrument is switched on so that Read and
        // Write are enabled and take part in the walk.
        Program program("[Simulator]\nEnabled=1\n");
        TMainFrm &window = *program.window;
        // The instrument is found some time after the window is built, so the walk may begin only
        // once Read has become enabled.
        QTRY_VERIFY(program.find("ReadBtn")->isEnabled());
        Measurand_list two;
        two.append(SugarCell());
        two.appendDefault();
        // Index 0 selects the first cell, which enables Delete and the editor fields. Without a
        // selection the Tab key would pass them by.
        window.document().restore({two, 0, QString()});
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        program.find("OpenBtn")->setFocus();
        QStringList order;
        // Stops when OpenBtn has been recorded a second time. After the first round the last name
        // is OpenBtn as well, which is why i == 1 is let through. The limit of 40 ends the walk if
        // the focus never comes back.
        for (int i = 0; i < 40 && (order.isEmpty() || order.last() != "OpenBtn" || i == 1); ++i) {
            order << QApplication::focusWidget()->objectName();
            // The key goes to whichever control has the focus at this moment, since each press
            // moves it on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Two cells exist, but only CellButton1 appears: the bar takes a single Tab stop. The list
        // has 23 controls and then OpenBtn again, which shows that the walk closes its circle.
        const QStringList expected{"OpenBtn", "SaveBtn",     "ReadBtn",   "WriteBtn",  "AddBtn",
                                   "DelBtn",  "CellButton1", "edX4",      "edX3",      "edX2",
                                   "edX1",    "edX0",        "edMenuCap", "edCaption", "edMinT",
                                   "edMaxT",  "cbLarge",     "edUnit",    "Pow3Btn",   "DegreeBtn",
                                   "edPrec",  "ApplyBtn",    "edDensity", "OpenBtn"};
        // Only the first 24 names count, so anything recorded beyond them does not matter. A
        // shorter walk still fails, because mid() then gives fewer names.
        QCOMPARE(order.mid(0, expected.size()), expected);
    }

    // Lists button texts with the marks they should get. Each text takes its first letter that is
    // still free: with S used by "Save", "Stop" becomes "S&top". Marks already there are reserved
    // first, so "Open" next to "&OK" gets its p. A text without a free letter stays unmarked, like
    // the second "A".
    void questionButtonsHaveAltKeys_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("marked");
        QTest::addRow("apply") << QStringList{"Apply", "Discard", "Cancel"}
                               << QStringList{"&Apply", "&Discard", "&Cancel"};
        QTest::addRow("first letter taken")
            << QStringList{"Save", "Stop", "Cancel"} << QStringList{"&Save", "S&top", "&Cancel"};
        QTest::addRow("marked ones kept and respected")
            << QStringList{"&OK", "Open"} << QStringList{"&OK", "O&pen"};
        QTest::addRow("a shown ampersand is no mark")
            << QStringList{"R&&D", "Read"} << QStringList{"&R&&D", "R&ead"};
        QTest::addRow("Russian") << QStringList{"Применить", "Отклонить", "Отмена"}
                                 << QStringList{"&Применить", "&Отклонить", "О&тмена"};
        QTest::addRow("no letter free") << QStringList{"A", "A"} << QStringList{"&A", "A"};
    }

    // The result keeps the order of the texts, so each mark is compared with the button it belongs
    // to.
    void questionButtonsHaveAltKeys() {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, marked);
        QCOMPARE(WithMnemonics(texts), marked);
    }

    // Uses the real dialogs instead of the fake ones, because the marks are put on buttons that
    // exist only while the box is open.
    void realQuestionBoxesMarkTheirButtons() {
        // The boxes a person meets: each button answers to Alt and a letter.
        WindowDialogs dialogs;
        QStringList seen;
        // askApply does not return until the box is closed, so the inspection has to be queued
        // beforehand. It then runs inside the box's own event loop, when the box is the active
        // modal widget.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (const QAbstractButton *button : box->buttons())
                seen << button->text();
            // Closes the box as Escape would, which lets askApply return and accounts for the
            // answer Cancel expected below.
            box->reject();
        });
        QCOMPARE(dialogs.askApply(nullptr, QStringLiteral("Apply them?")),
                 WindowDialogs::ApplyAnswer::Cancel);
        // The order of buttons in a box depends on the platform's style; sorted, the texts can be
        // compared with a fixed list.
        seen.sort();
        QCOMPARE(seen, (QStringList{"&Apply", "&Cancel", "&Discard"}));
    }

    // Twelve buttons are more than the eight that fit, so the cell added last lies outside the
    // visible part unless the bar scrolls to it.
    void addedCellIsScrolledIntoView() {
        Program program("[UC]\nmax=12\n");
        auto *flow = program.find<QScrollArea>("FlowPnl");
        for (int i = 0; i < 12; ++i)
            program.click("AddBtn");
        QCOMPARE(program.downButton(), 12);
        QVERIFY(flow->horizontalScrollBar()->value() > 0);
        // Both rectangles are in viewport coordinates: the button's corner is mapped there first.
        // contains() asks for the whole button, so one that is half in view fails.
        const QRect shown = flow->viewport()->rect();
        const QRect button(
            program.window->cellBar().buttons().back()->mapTo(flow->viewport(), QPoint()),
            program.window->cellBar().buttons().back()->size());
        QVERIFY(shown.contains(button));
    }

    // With only the coefficient of ρ set to 22, the value is 22 times the density, which makes it
    // easy to see which density was used: 0.8667 gives 19.07, 1.1 gives 24.20 and 1.2 gives 26.40.
    void densityIsTakenByThePreviewAndThePlotAlike() {
        // A density typed and entered: the preview computes at it and the plot marks it.
        Program program;
        program.click("AddBtn");
        program.apply({{"edX1", QStringLiteral("22")}});
        program.window->views().showPlot();
        QLineEdit *density = program.edit("edDensity");
        density->setText(QStringLiteral("1.1"));
        // Setting the text is not entering it. Until Return is pressed, the mark and the value
        // both stay at the start density.
        QCOMPARE(program.window->views().plotView()->markedDensity(), 0.8667); // not taken yet
        QCOMPARE(program.text("ValueLbl"), QStringLiteral("19.07"));
        QTest::keyClick(density, Qt::Key_Return);
        QCOMPARE(program.text("edDensity"), QStringLiteral("1.10000"));
        QCOMPARE(program.text("ValueLbl"), QStringLiteral("24.20"));
        QCOMPARE(program.window->views().plotView()->markedDensity(), 1.1);
        // A text that is no number is not taken: both stay at 1.1, and the status bar says why.
        density->setText(QStringLiteral("1.2x"));
        QTest::keyClick(density, Qt::Key_Return);
        // Had the leading part of "1.2x" been read, the value would be 26.40. It stays at 24.20,
        // so the text is refused as a whole.
        QCOMPARE(program.text("ValueLbl"), QStringLiteral("24.20"));
        QCOMPARE(program.window->views().plotView()->markedDensity(), 1.1);
        QCOMPARE(StatusText(*program.window, 1),
                 QStringLiteral("Not a number, nothing applied: \u03C1="));
        // A decimal comma is the point.
        density->setText(QStringLiteral("1,2"));
        QTest::keyClick(density, Qt::Key_Return);
        QCOMPARE(program.text("edDensity"), QStringLiteral("1.20000"));
        QCOMPARE(program.text("ValueLbl"), QStringLiteral("26.40"));
        QCOMPARE(program.window->views().plotView()->markedDensity(), 1.2);
        // The refused text left its reason in the description; an accepted density has to clear it
        // again.
        QVERIFY(density->accessibleDescription().isEmpty());
    }

    // One row for each text put into one field of a default cell. An empty "shown" tells
    // applyNormalises to expect a refusal, so a row for an accepted text must give the text that
    // the field shows afterwards.
    void applyNormalises_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");  // after Apply; empty: Apply refused the text
        QTest::addColumn<QString>("status"); // the status bar after Apply
        const QString refused = QStringLiteral("Not a number, nothing applied: ");
        const QString limited = QStringLiteral("Applied within the limits: ");
        // Applied as typed, the cell's own outcome replaces whatever the bar said before.
        auto row = [](const char *name, const char *control, const QString &typed,
                      const QString &shown, const QString &status = QString()) {
            QTest::addRow("%s", name)
                << QString::fromLatin1(control) << typed << shown
                << (status.isEmpty() ? QStringLiteral("Cell 1 applied") : status);
        };
        // Number texts, in a coefficient and in a temperature: a decimal comma reads as the point;
        // anything else that is no number is refused, naming the field.
        const QString rho0 = QStringLiteral("\u03C1\u2070");
        row("coefficient, comma", "edX0", QStringLiteral("1,5"), QStringLiteral("1.5E+00"));
        row("coefficient, point", "edX1", QStringLiteral("1211.5"), QStringLiteral("1.2115E+03"));
        row("coefficient, exponent", "edX1", QStringLiteral("1e-3"), QStringLiteral("1E-03"));
        row("coefficient, comma and exponent", "edX2", QStringLiteral("-1,25E+01"),
            QStringLiteral("-1.25E+01"));
        row("coefficient, blanks around", "edX0", QStringLiteral("  2.5  "),
            QStringLiteral("2.5E+00"));
        // Coefficients are held in single precision, and eight digits after rounding show it: the
        // single nearest to 0.333333333 reads 3.3333334E-01.
        row("coefficient, a third", "edX0", QStringLiteral("0.333333333"),
            QStringLiteral("3.3333334E-01"));
        row("coefficient, letters", "edX0", QStringLiteral("-650.07593abc"), QString(),
            refused + rho0);
        row("coefficient, two commas", "edX0", QStringLiteral("1,2,3"), QString(), refused + rho0);
        row("coefficient, empty", "edX0", QString(), QString(), refused + rho0);
        // A single reaches about 3.4E+38, so 1e39 is a well-formed number with no place in the
        // field. It is refused like text and not stored as infinity.
        row("coefficient, beyond single", "edX4", QStringLiteral("1e39"), QString(),
            refused + QStringLiteral("\u03C1\u2074"));
        row("coefficient, huge exponent", "edX0", QStringLiteral("1e999999999999"), QString(),
            refused + rho0);
        row("temperature, comma", "edMinT", QStringLiteral("25,5"), QStringLiteral("25.5"));
        row("temperature, point", "edMinT", QStringLiteral("25.5"), QStringLiteral("25.5"));
        row("temperature, exponent", "edMinT", QStringLiteral("2.55e1"), QStringLiteral("25.5"));
        // As a single, 12.345 is about 12.34500027, just above the half, so two decimals give
        // 12.35.
        row("temperature, rounded when shown", "edMinT", QStringLiteral("12.345"),
            QStringLiteral("12.35"));
        row("temperature, letters", "edMinT", QStringLiteral("abc"), QString(),
            refused + QStringLiteral("Min. T"));
        row("temperature, two commas", "edMaxT", QStringLiteral("1,2,3"), QString(),
            refused + QStringLiteral("Max. T"));
        row("temperature, empty", "edMinT", QString(), QString(),
            refused + QStringLiteral("Min. T"));
        row("temperature, beyond single", "edMaxT", QStringLiteral("1e39"), QString(),
            refused + QStringLiteral("Max. T"));
        // Values brought within their limits are told.
        row("temperature raised", "edMinT", QStringLiteral("5"), QStringLiteral("10"),
            limited + QStringLiteral("Min. T"));
        row("temperature lowered", "edMaxT", QStringLiteral("70"), QStringLiteral("60"),
            limited + QStringLiteral("Max. T"));
        // An empty menu caption gets the default text, while one made of spaces is kept, as a
        // later row shows. The unit differs: it is trimmed first, so a single blank already counts
        // as empty.
        row("empty menu", "edMenuCap", QString(), QStringLiteral("user"),
            limited + QStringLiteral("Menu"));
        row("empty unit", "edUnit", QStringLiteral(" "), QStringLiteral("[no]"),
            limited + QStringLiteral("Dimension (ex., kg/m^3)"));
        // A text longer than its field, put there other than by typing (which refuses it), is
        // cut by Apply and told; blanks and line breaks as the setters say.
        row("caption 25", "edCaption", QStringLiteral("abcdefghijklmnopqrstuvwxy"),
            QStringLiteral("abcdefghijklmnopqrst"), limited + QStringLiteral("Caption"));
        row("menu 14", "edMenuCap", QStringLiteral("abcdefghijklmn"),
            QStringLiteral("abcdefghijklm"), limited + QStringLiteral("Menu"));
        row("menu of spaces", "edMenuCap", QStringLiteral("  "), QStringLiteral("  "));
        row("unit trimmed", "edUnit", QStringLiteral("  kg/m^3  "), QStringLiteral("kg/m^3"));
        row("caption LF", "edCaption", QStringLiteral("a\nb"), QStringLiteral("a b"));
        // Each control character becomes a space of its own, so CR LF leaves two spaces and the
        // text keeps its length. These replacements are not reported as a limit.
        row("menu CR LF", "edMenuCap", QStringLiteral("a\r\nb"), QStringLiteral("a  b"));
        row("unit inner CR", "edUnit", QStringLiteral("kg\rm"), QStringLiteral("kg m"));
        row("caption tab becomes a space", "edCaption", QStringLiteral("a\tb"),
            QStringLiteral("a b"));
    }

    // The plot's curve stands out from its background in a dark theme as in a light one; a
    // highlight that does is kept as the theme gives it.
    void plotCurveStandsOutInAnyTheme() {
        const struct {
            QColor base;
            QColor highlight;
            bool kept;
        } themes[] = {
            {Qt::white, QColor(0x30, 0x8c, 0xc6), true},
            {QColor(0x1e, 0x1e, 0x1e), QColor(0x2a, 0x4f, 0x8a), false},
            {QColor(0x20, 0x20, 0x20), QColor(0x20, 0x20, 0x20), false},
            {Qt::white, QColor(0xf0, 0xf0, 0xff), false},
            {Qt::black, Qt::black, false},
        };
        for (const auto &theme : themes) {
            QPalette palette;
            palette.setColor(QPalette::Base, theme.base);
            palette.setColor(QPalette::Highlight, theme.highlight);
            const QColor curve = CurveColour(palette);
            QVERIFY2(std::abs(curve.lightness() - theme.base.lightness()) >= 110,
                     qPrintable(curve.name() + u' ' + theme.base.name()));
            // Compares two truth values: a highlight with enough contrast has to come back
            // unchanged, and one without it must be replaced.
            QCOMPARE(curve == theme.highlight, theme.kept);
        }
    }

    // Refuses a text under a dark palette and then mends it, checking colours and font at each
    // stage. The palette belongs to the whole application, so the former one is saved first and
    // set again at the end.
    void refusedMarkReadsInADarkPaletteAndKeepsTheFont() {
        // White text on near-black, as a dark desktop theme gives.
        QPalette dark;
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::WindowText, Qt::white);
        const QPalette before = QApplication::palette();
        // Set before the window is built, so that its controls start out with the dark colours.
        QApplication::setPalette(dark);
        {
            Program program;
            program.click("AddBtn");
            QLineEdit *edit = program.edit("edX0");
            const QFont font = edit->font();
            // A condition for the last check: the font has to differ from a plain one, or losing
            // it while the mark is set and cleared might go unnoticed.
            QVERIFY(font.bold());
            program.apply({{"edX0", QStringLiteral("abc")}});
            // Marked: dark text on a light background, whatever the theme.
            QVERIFY(edit->palette().color(QPalette::Base).lightness() > 200);
            QVERIFY(edit->palette().color(QPalette::Text).lightness() < 60);
            // Mended: the theme's colours and the window's font again.
            edit->setText(QStringLiteral("1"));
            QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::white));
            QCOMPARE(edit->font(), font);
        }
        QApplication::setPalette(before);
    }

    // Applies one text to a cell and follows the row down one of two paths. A refusal must leave
    // the document untouched and keep what was typed; an accepted text must come back in its
    // stored form.
    void applyNormalises() {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, status);
        Program program;
        program.click("AddBtn");
        program.clickCell(1);
        // A copy and not a reference, so that it still holds the old cells when it is compared
        // after Apply.
        const Measurand_list before = program.window->document().cells();
        // Kept in a variable because constData() points into it; the pointer is used in several
        // calls below.
        const QByteArray name = control.toLatin1();
        program.apply({{name.constData(), typed}});
        QCOMPARE(StatusText(*program.window, 1), status);
        QLineEdit *edit = program.edit(name.constData());
        if (shown.isEmpty()) {
            // Refused: the cell as it was, the text as typed, the field marked.
            QCOMPARE(program.window->document().cells(), before);
            QCOMPARE(edit->text(), typed);
            QCOMPARE(edit->accessibleDescription(), status);
            // The cursor goes to the refused field so that it can be mended at once. Focus can be
            // judged only while the window is active, hence the second condition.
            QVERIFY(edit->hasFocus() || !program.window->isActiveWindow());
            // Mended, the mark and what was said of it go at once; then it applies.
            edit->setText(QStringLiteral("20"));
            QVERIFY(edit->accessibleDescription().isEmpty());
            QCOMPARE(StatusText(*program.window, 1), QString());
            program.apply({{name.constData(), QStringLiteral("20")}});
            QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Cell 1 applied"));
        } else {
            QCOMPARE(edit->text(), shown);
            QVERIFY(edit->accessibleDescription().isEmpty());
        }
    }

    // Return in a field has to do the same as the Apply button. The three fields stand for the
    // three kinds of content: a coefficient, a text and a temperature.
    void enterInAnEditApplies() {
        Program program;
        program.click("AddBtn");
        program.clickCell(1);
        for (const char *name : {"edX1", "edCaption", "edMaxT"}) {
            QLineEdit *edit = program.edit(name);
            // "30" is valid in all three fields, so one text serves them, and no limit changes it.
            edit->setText(QStringLiteral("30"));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // Fetched after the last Return, so that it refers to the cell as the final Apply left it.
        const Measurand &cell = program.window->document().cells().item(0);
        QCOMPARE(cell.getCoef(1), 30.0f);
        QCOMPARE(cell.getCaption(), QStringLiteral("30"));
        QCOMPARE(cell.getMaxT(), 30.0f);
    }

    // Changes several fields first and then presses Apply once, which has to store them together.
    // With coefficients 1 and 2 the preview gives 1 + 2 * 0.8667 = 2.7334, shown with the four
    // digits set here.
    void applyStoresEveryField() {
        Program program;
        program.click("AddBtn");
        program.clickCell(1);
        program.find<QCheckBox>("cbLarge")->setChecked(true);
        program.find<QSpinBox>("edPrec")->setValue(4);
        program.apply({{"edX0", QStringLiteral("1")},
                       {"edX1", QStringLiteral("2")},
                       {"edMinT", QStringLiteral("55")},
                       {"edMaxT", QStringLiteral("20")}});
        const Measurand &cell = program.window->document().cells().item(0);
        QCOMPARE(cell.getCoef(0), 1.0f);
        QCOMPARE(cell.getCoef(1), 2.0f);
        QCOMPARE(cell.getLarge(), uint8_t{1});
        QCOMPARE(cell.getPrec(), 4u);
        QCOMPARE(cell.getMinT(), 55.0f); // minT above maxT is accepted
        QCOMPARE(program.text("ValueLbl"), QStringLiteral("2.7334"));
        QCOMPARE(program.downButton(), 1); // the bar is not rebuilt
    }

    // The two buttons write into the unit field without storing anything: the document keeps
    // "[no]" until Apply is pressed.
    void unitButtons() {
        Program program;
        program.click("AddBtn");
        program.clickCell(1);
        QLineEdit *unit = program.edit("edUnit");
        unit->setText(QStringLiteral("kg/m"));
        // The cursor is put at the start on purpose: the text still has to arrive at the end,
        // giving "kg/m^3" and not "^3kg/m".
        unit->setCursorPosition(0);
        program.click("Pow3Btn");
        QCOMPARE(unit->text(), QStringLiteral("kg/m^3"));
        unit->clear();
        program.click("DegreeBtn");
        QCOMPARE(unit->text(), QStringLiteral("\u00B0"));
        QCOMPARE(program.window->document().cells().item(0).getUnit(), QStringLiteral("[no]"));
    }

    // The value is the polynomial in the density, with the coefficients listed from ρ⁰ upwards.
    // Most expectations can be checked by hand: "line" is 1 + 2 * 0.8667 = 2.7334, so 2.73 with
    // two digits and 3 with none, and a density of 1.5 gives 4.00.
    void preview_data() {
        QTest::addColumn<QStringList>("coefficients");
        QTest::addColumn<QString>("density");
        QTest::addColumn<int>("prec");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("densityShown");
        QTest::addColumn<QString>("valueShown");
        QTest::addColumn<QString>("unitShown");
        const QStringList zero{"0", "0", "0", "0", "0"};
        const QStringList line{"1", "2", "0", "0", "0"};
        QTest::addRow("zero") << zero << "0.86670" << 2 << "kg"
                              << "0.86670"
                              << "0.00"
                              << "kg";
        QTest::addRow("line") << line << "0.86670" << 2 << "kg"
                              << "0.86670"
                              << "2.73"
                              << "kg";
        QTest::addRow("prec 0") << line << "0.86670" << 0 << "kg"
                                << "0.86670"
                                << "3"
                                << "kg";
        // A density that is no number stays as typed, marked, and the value is computed at the
        // density taken last (at start 0.8667).
        QTest::addRow("letters") << line << "abc" << 2 << "u"
                                 << "abc"
                                 << "2.73"
                                 << "u";
        QTest::addRow("two commas") << line << "1,2,3" << 2 << "u"
                                    << "1,2,3"
                                    << "2.73"
                                    << "u";
        QTest::addRow("empty") << line << "" << 2 << "u"
                               << ""
                               << "2.73"
                               << "u";
        // 1e400 is beyond the largest double, about 1.8E+308, so the density is treated like a
        // text that is no number.
        QTest::addRow("beyond double") << line << "1e400" << 2 << "u"
                                       << "1e400"
                                       << "2.73"
                                       << "u";
        QTest::addRow("decimal comma") << line << "1,5" << 2 << "u"
                                       << "1.50000"
                                       << "4.00"
                                       << "u";
        // A value this large switches to an exponent, written with three digits: 1.5 * 1e12 is
        // "1.5E012". The density field keeps its five decimals however long it gets.
        QTest::addRow("scientific") << QStringList{"0", "1.5", "0", "0", "0"} << "1e12" << 3 << "u"
                                    << "1000000000000.00000"
                                    << "1.5E012"
                                    << "u";
        // The coefficient is held as a single, and the one nearest to 1.5e12 is 1500000026624.
        // Rounded to ten digits this is the 1.500000027E012 expected here, and not a plain
        // 1.5E012.
        QTest::addRow("single precision shows")
            << QStringList{"1.5e12", "0", "0", "0", "0"} << "1" << 3 << "u"
            << "1.00000"
            << "1.500000027E012"
            << "u";
        QTest::addRow("kg/m^3") << zero << "1" << 2 << "kg/m^3"
                                << "1.00000"
                                << "0.00"
                                << "kg/m\u00B3";
        QTest::addRow("m^3^3") << zero << "1" << 2 << "m^3^3"
                               << "1.00000"
                               << "0.00"
                               << "m\u00B3\u00B3";
        // Only a caret followed directly by 3 is turned into the raised digit, so the first of the
        // two carets stays.
        QTest::addRow("^^3") << zero << "1" << 2 << "^^3"
                             << "1.00000"
                             << "0.00"
                             << "^\u00B3";
        // The fourth power of 1e100 is 1e400, beyond a double, so the preview shows a word in
        // place of a number. The density given for this row is not compared.
        QTest::addRow("overflow") << QStringList{"0", "0", "0", "0", "3e38"} << "1e100" << 2 << "u"
                                  << QString(QStringLiteral("1.") + QString(5, u'0')) << "overflow"
                                  << "u";
    }

    // Puts all inputs into the editor first, then applies them with one press, so that
    // coefficients, digits, unit and density are taken together.
    void preview() {
        QFETCH(QStringList, coefficients);
        QFETCH(QString, density);
        QFETCH(int, prec);
        QFETCH(QString, unit);
        QFETCH(QString, densityShown);
        QFETCH(QString, valueShown);
        QFETCH(QString, unitShown);
        Program program;
        program.click("AddBtn");
        program.clickCell(1);
        for (int i = 0; i < 5; ++i)
            program.edit(QStringLiteral("edX%1").arg(i).toLatin1().constData())
                ->setText(coefficients[i]);
        program.find<QSpinBox>("edPrec")->setValue(prec);
        program.edit("edDensity")->setText(density);
        // Comes last because it presses Apply; whatever was set after it would not be in the
        // preview.
        program.apply({{"edUnit", unit}});
        if (valueShown != QLatin1String("overflow"))
            QCOMPARE(program.text("edDensity"), densityShown);
        QCOMPARE(program.text("ValueLbl"), valueShown);
        QCOMPARE(program.text("UnitLbl"), unitShown);
        // Asks the parser for typed numbers whether this density is one, so the table needs no
        // column for it. Refused densities must carry the reason in their description, the others
        // nothing.
        const bool refused = !ParseTypedDouble(density).has_value();
        QCOMPARE(program.edit("edDensity")->accessibleDescription(),
                 refused ? QStringLiteral("Not a number, nothing applied: \u03C1=") : QString());
    }

    // Shows that the field is read afresh at each Apply. The first press computes at the typed
    // 0.123456 and then rewrites the field with five decimals, 0.12346. The second press reads
    // that shorter text, so the value changes to 0.123460 although nobody typed anything.
    void previewRefreshReadsTheRoundedDensity() {
        Program program;
        program.click("AddBtn");
        program.clickCell(1);
        program.find<QSpinBox>("edPrec")->setValue(6);
        program.edit("edDensity")->setText(QStringLiteral("0.123456"));
        program.apply({{"edX1", QStringLiteral("1")}});
        QCOMPARE(program.text("ValueLbl"), QStringLiteral("0.123456"));
        QCOMPARE(program.text("edDensity"), QStringLiteral("0.12346"));
        program.click("ApplyBtn");
        QCOMPARE(program.text("ValueLbl"), QStringLiteral("0.123460"));
    }

    // Checks the two layouts of the preview with exact positions. A large cell hides the caption
    // and gives the value the height, 77 pixels at 26 points; a normal one shows the caption and
    // has 33 pixels at 20 points.
    void previewLayoutAndAlignment() {
        Program program;
        program.click("AddBtn");
        // The second cell keeps its defaults and provides the normal layout after the first one is
        // deleted.
        program.click("AddBtn");
        program.clickCell(1);
        program.find<QCheckBox>("cbLarge")->setChecked(true);
        program.apply({{"edCaption", QStringLiteral("Big")}});
        QLabel *value = program.find<QLabel>("ValueLbl");
        QLabel *caption = program.find<QLabel>("CaptionLbl");
        QLabel *unit = program.find<QLabel>("UnitLbl");
        QVERIFY(caption->isHidden());
        QCOMPARE(value->geometry(), QRect(5, 4, 127, 77));
        QCOMPARE(value->font().pointSize(), 26);
        QCOMPARE(unit->geometry().topLeft(), QPoint(138, 18));
        QVERIFY(value->alignment() & Qt::AlignRight);

        // Emptying the editor keeps the layout of the last cell shown.
        program.click("DelBtn");
        QVERIFY(caption->isHidden());
        QCOMPARE(value->font().pointSize(), 26);
        QCOMPARE(value->text(), QString(10, u'-'));

        // After the deletion the former second cell is number 1. It is not large, so the caption
        // and the smaller font return.
        program.clickCell(1);
        QVERIFY(!caption->isHidden());
        QCOMPARE(value->geometry(), QRect(5, 20, 127, 33));
        QCOMPARE(value->font().pointSize(), 20);
        QCOMPARE(unit->geometry().topLeft(), QPoint(138, 28));
        QCOMPARE(program.text("CaptionLbl"), QStringLiteral("user data"));
        QCOMPARE(program.text("MenuLbl"), QStringLiteral("user"));

        // A value wider than the label is aligned left, so that its start stays in view.
        program.find<QSpinBox>("edPrec")->setValue(6);
        program.apply({{"edX0", QStringLiteral("123456.7")}});
        // Confirms that the text really is wider than the label's 127 pixels with the font in use;
        // otherwise the check of the alignment would prove nothing.
        QVERIFY(QFontMetrics(value->font()).horizontalAdvance(value->text()) > 127);
        QVERIFY(value->alignment() & Qt::AlignLeft);
        program.find<QSpinBox>("edPrec")->setValue(1);
        program.apply({{"edX0", QStringLiteral("2")}});
        // The alignment is chosen anew for each value: a short one after a long one goes back to
        // the right.
        QVERIFY(value->alignment() & Qt::AlignRight);
    }

    // Each cell button draws its own cell's curve: a rising one and a falling one differ, and
    // each is its cell's own, not one picture for all.
    void cellButtonsDrawTheirCellsCurves() {
        Program program;
        Measurand_list cells;
        for (const float slope : {1.0f, -1.0f, 1.0f}) {
            Measurand cell;
            cell.setCoef(1, slope);
            cells.append(cell);
        }
        const QString file = program.dir.filePath(QStringLiteral("slopes.ucd"));
        QVERIFY(SaveUcdFile(file, cells, CodePage::defaultPage()).ok());
        program.window->files().openFile(file);
        // Gives a button's icon as an image at 48 by 32 pixels, so that pictures can be compared
        // pixel by pixel. Buttons are numbered from 1, hence the step down to the index.
        auto image = [&](int number) {
            return program.window->cellBar()
                .buttons()[static_cast<size_t>(number - 1)]
                ->icon()
                .pixmap(QSize(48, 32))
                .toImage();
        };
        QVERIFY(image(1) != image(2));
        QCOMPARE(image(1), image(3));
    }

    // Saves an edited list, opens a longer one, saves that and opens a short one. The later steps
    // use the files and the last folder left by the earlier ones, so their order matters.
    void saveAndOpen() {
        Program program;
        TMainFrm &window = *program.window;
        program.click("AddBtn");
        program.click("AddBtn");
        program.clickCell(1);
        program.find<QCheckBox>("cbLarge")->setChecked(true);
        program.find<QSpinBox>("edPrec")->setValue(1);
        program.apply({{"edX1", QStringLiteral("1000")},
                       {"edX2", QStringLiteral("-1.2345e-05")},
                       {"edMenuCap", QStringLiteral("kg/m3")},
                       {"edCaption", QStringLiteral("Density, kg/m3")},
                       {"edUnit", QStringLiteral("kg/m^3")}});
        const QString file = program.dir.filePath(QStringLiteral("cells.ucd"));
        program.dialogs->saveAnswer = file;
        program.click("SaveBtn");
        QVERIFY(program.dialogs->errors.isEmpty());
        // Compares the bytes with a stored sample, which fixes the order of the fields, the number
        // formats and the line ends at once. The second cell stays at its defaults, so those are
        // fixed too.
        QCOMPARE(readFile(file), readFile(QStringLiteral(KESTA_TEST_DATA "/two_cells.ucd")));
        QCOMPARE(StatusText(window, 1), QStringLiteral("File: ") + QDir::toNativeSeparators(file));
        QCOMPARE(program.dialogs->lastFilter,
                 QStringLiteral("KESTA-9 cell lists (*.ucd)|*.ucd|All files (*.*)|*.*"));

        // Open a file of seven cells with five buttons: all seven are loaded.
        const QString seven = program.dir.filePath(QStringLiteral("seven.ucd"));
        // A list file is a row of cell blocks, so the one-cell file written seven times over is a
        // valid list of seven.
        writeFile(seven, readFile(QStringLiteral(KESTA_TEST_DATA "/sugar.ucd")).repeated(7));
        program.dialogs->openAnswer = seven;
        program.click("OpenBtn");
        QCOMPARE(program.dialogs->lastFolder, program.dir.path()); // the folder saved in last
        QCOMPARE(window.document().cells().count(), 7u);
        QCOMPARE(program.cellCaptions(), (QStringList{"1", "2", "3", "4", "5"}));
        // Seven cells are more than the five places, so no more can be added; cells without a
        // button are still kept in the document.
        QVERIFY(!program.find("AddBtn")->isEnabled());
        // The first cell is selected, in the editor.
        QCOMPARE(program.downButton(), 1);
        QVERIFY(program.find("DelBtn")->isEnabled());
        QVERIFY(editorEnabled(program, true));
        QCOMPARE(StatusText(window, 1), QStringLiteral("File: ") + QDir::toNativeSeparators(seven));

        // Saving writes all seven; opening the first file gives its two cells back.
        program.click("SaveBtn");
        QCOMPARE(LoadUcdFile(file, CodePage::defaultPage(), 5)->count(), 7u);
        const QString two = program.dir.filePath(QStringLiteral("two.ucd"));
        QFile::copy(QStringLiteral(KESTA_TEST_DATA "/two_cells.ucd"), two);
        program.dialogs->openAnswer = two;
        program.click("OpenBtn");
        QCOMPARE(program.cellCaptions(), (QStringList{"1", "2", "Empty", "Empty", "Empty"}));
        QVERIFY(program.find("AddBtn")->isEnabled());
        program.clickCell(1);
        QCOMPARE(program.text("edX2"), QStringLiteral("-1.2345E-05"));
        // 1000 * 0.8667 is 866.7. The second coefficient takes away only about 0.00001, which one
        // digit does not show.
        QCOMPARE(program.text("ValueLbl"), QStringLiteral("866.7"));
    }

    // A carriage return without a line feed does not end a line in the file. Were it taken as an
    // end, the fields after the caption would all move by one.
    void lineBreakInAFileLineIsASpace() {
        Program program;
        const QString file = program.dir.filePath(QStringLiteral("cr.ucd"));
        writeFile(file, readFile(QStringLiteral(KESTA_TEST_DATA "/sugar.ucd"))
                            .replace("Sugar content", "Sugar\rcontent"));
        program.dialogs->openAnswer = file;
        program.click("OpenBtn");
        program.clickCell(1);
        QCOMPARE(program.text("edCaption"), QStringLiteral("Sugar content"));
        QCOMPARE(program.text("CaptionLbl"), QStringLiteral("Sugar content"));
    }

    // Makes saving fail in two ways, part-way through writing and at a folder that does not exist.
    // Both times the error has to appear in a box and in the status bar with the same text.
    void failedSaveKeepsTheOldFile() {
        Program program;
        program.click("AddBtn");
        const QString file = program.dir.filePath(QStringLiteral("old.ucd"));
        writeFile(file, "old contents\r\n");
        program.dialogs->saveAnswer = file;
        {
            // The limit holds only within this block. The old file was written before it and is
            // longer than eight characters, so losing even part of it would show below.
            const FileSizeLimit limit(8); // the save fails part-way
            program.click("SaveBtn");
        }

        QCOMPARE(readFile(file), QByteArray("old contents\r\n"));
        QCOMPARE(program.dialogs->errors.size(), 1);
        QVERIFY(program.dialogs->errors[0].contains(file));
        QCOMPARE(StatusText(*program.window, 1), program.dialogs->errors[0]);
        // The old file must be the only one left; a half-written helper file beside it would show
        // up in this list.
        QCOMPARE(QDir(program.dir.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("old.ucd")}));

        program.dialogs->saveAnswer = program.dir.filePath(QStringLiteral("no/folder/x.ucd"));
        program.click("SaveBtn");
        QCOMPARE(program.dialogs->errors.size(), 2);
        QCOMPARE(StatusText(*program.window, 1), program.dialogs->errors[1]);
    }

    // A .ucd field that is no number keeps its old reading rule (the field's default), but is
    // told: the status bar counts such fields, and its button lists them with the text in the
    // file and the value taken. A file read as written shows no button.
    void fieldsReadOtherwiseAreToldAndListed() {
        Program program;
        const QString odd = program.dir.filePath(QStringLiteral("odd.ucd"));
        // The lines after the marker are the five coefficients from ρ⁰ upwards, the menu caption,
        // the caption and the two temperatures, then three more fields. Two are odd: "1,5",
        // because a decimal comma is accepted when typed but not in a file, and the lowest
        // temperature 5, which lies below the limit of 10.
        writeFile(odd,
                  "--->\r\n1,5\r\n0\r\n0\r\n0\r\n0\r\nBrix\r\nSugar\r\n5\r\n20\r\n0\r\n%\r\n2\r\n");
        program.dialogs->openAnswer = odd;
        program.click("OpenBtn");
        QCOMPARE(program.window->document().cells().count(), 1u);
        QCOMPARE(StatusText(*program.window, 1),
                 QStringLiteral("File: %1 \u00B7 2 field(s) taken otherwise than the file writes "
                                "them")
                     .arg(odd));
        auto *button = program.find<QAbstractButton>("FieldNotesBtn");
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Fields read otherwise..."));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(program.dialogs->tables.size(), size_t{1});
        // A reference into the list of recorded tables; it holds as long as no further table is
        // shown.
        const WindowDialogs::Table &table = program.dialogs->tables[0].second;
        QCOMPARE(table.headers, QStringList({"Cell", "Field", "In the file", "Taken as"}));
        QCOMPARE(table.rows.size(), 2);
        QCOMPARE(table.rows[0], QStringList({"1", QStringLiteral("\u03C1\u2070"), "1,5", "0"}));
        QCOMPARE(table.rows[1], QStringList({"1", "Min. T", "5", "10"}));

        const QString plain = program.dir.filePath(QStringLiteral("plain.ucd"));
        QFile::copy(QStringLiteral(KESTA_TEST_DATA "/two_cells.ucd"), plain);
        program.dialogs->openAnswer = plain;
        program.click("OpenBtn");
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("File: ") + plain);
        // The notes belong to the file opened last, so a file without any takes the button of the
        // one before away.
        QVERIFY(!button->isVisible());
    }

    // Tries four answers of the open dialog that give no list. Two are reported and two pass
    // silently, and after each the two cells must still be there.
    void failedOpenKeepsTheList() {
        Program program;
        program.click("AddBtn");
        program.click("AddBtn");
        // Cell 2 is selected so that a reset selection would be noticed: opening a list
        // successfully selects cell 1.
        program.clickCell(2);
        // A folder cannot be read: an error box, and nothing changes.
        program.dialogs->openAnswer = program.dir.path();
        program.click("OpenBtn");
        QCOMPARE(program.dialogs->errors.size(), 1);
        QCOMPARE(program.window->document().cells().count(), 2u);
        QCOMPARE(program.downButton(), 2);
        QVERIFY(editorEnabled(program, true));
        QCOMPARE(StatusText(*program.window, 1), program.dialogs->errors.last());
        // A file that holds bytes but no cell block is no cell file: an error box, nothing changes.
        const QString noCells = program.dir.filePath(QStringLiteral("random.ucd"));
        writeFile(noCells, QByteArray("\x8f\x01 not a cell file \xfe"));
        program.dialogs->openAnswer = noCells;
        program.click("OpenBtn");
        QCOMPARE(program.dialogs->errors.size(), 2);
        QVERIFY(program.dialogs->errors.last().contains(QStringLiteral("no cell block")));
        QCOMPARE(program.window->document().cells().count(), 2u);
        QCOMPARE(program.downButton(), 2);
        QVERIFY(editorEnabled(program, true));
        QCOMPARE(StatusText(*program.window, 1), program.dialogs->errors.last());
        // A name that does not exist: nothing happens, no message.
        program.dialogs->openAnswer = program.dir.filePath(QStringLiteral("missing.ucd"));
        program.click("OpenBtn");
        QCOMPARE(program.dialogs->errors.size(), 2);
        // Cancelled: nothing happens.
        program.dialogs->openAnswer.clear();
        program.click("OpenBtn");
        QCOMPARE(program.window->document().cells().count(), 2u);
    }

    // Throws from an event handler and expects the application object to catch it and pass the
    // text on. Without that, the exception would leave through sendEvent and end the test.
    void exceptionsInHandlersAreShownAndTheProgramGoesOn() {
        QStringList shown;
        // The cast relies on this program's main creating a KestaApplication; with a plain
        // QApplication it would not be valid.
        auto *application = static_cast<KestaApplication *>(QCoreApplication::instance());
        application->setErrorReporter([&](const QString &text) { shown << text; });
        // A class inside a function cannot have Q_OBJECT, and none is needed: only the virtual
        // event() is replaced, without signals or slots of its own.
        class Throwing : public QObject {
        public:
            bool event(QEvent *event) override {
                // Throws for the one event type sent below; everything else goes the usual way.
                if (event->type() == QEvent::User)
                    throw std::runtime_error("broken handler");
                return QObject::event(event);
            }
        } throwing;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&throwing, &event);
        // The reporter refers to the local list above, so it has to be removed before this
        // function returns.
        application->setErrorReporter(nullptr);
        QCOMPARE(shown, QStringList{QStringLiteral("broken handler")});
    }

    // Lists command lines with the action and file they lead to. An option wins over a file before
    // it, so the file is then empty. After "--" everything counts as a file, even "--version". The
    // action is stored as an int, a type the test table can hold and print without further
    // declarations.
    void startOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("file");
        using Action = StartOptions::Action;
        QTest::addRow("nothing") << QStringList() << int(Action::Window) << QString();
        QTest::addRow("a file") << QStringList{"cells.ucd"} << int(Action::Window)
                                << QStringLiteral("cells.ucd");
        QTest::addRow("version after a file")
            << QStringList{"cells.ucd", "--version"} << int(Action::Version) << QString();
        QTest::addRow("help") << QStringList{"-h"} << int(Action::Help) << QString();
        QTest::addRow("paths") << QStringList{"--paths"} << int(Action::Paths) << QString();
        QTest::addRow("unknown option")
            << QStringList{"--bogus"} << int(Action::BadUsage) << QString();
        QTest::addRow("two files")
            << QStringList{"a.ucd", "b.ucd"} << int(Action::BadUsage) << QString();
        QTest::addRow("a file named like an option, after --")
            << QStringList{"--", "--version"} << int(Action::Window) << QStringLiteral("--version");
    }

    void startOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, file);
        const StartOptions options = ParseStartOptions(arguments);
        QCOMPARE(int(options.action), action);
        QCOMPARE(options.file, file);
        // A problem text has to be present exactly when the usage is wrong: it is empty for each
        // other action, and missing in none of the wrong ones.
        QCOMPARE(options.problem.isEmpty(), action != int(StartOptions::Action::BadUsage));
    }

    // Three files: one that can be read, one that holds no cell block and one that does not exist.
    // A null byte array stands for the last, which differs from an empty one, for which a file
    // would be written.
    void fileGivenAtStartIsOpened_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // null: no such file
        QTest::addColumn<int>("cells");        // after opening; -1: as before
        QTest::addRow("readable") << "sugar.ucd"
                                  << readFile(QStringLiteral(KESTA_TEST_DATA "/sugar.ucd")) << 1;
        QTest::addRow("unreadable") << "notes.ucd" << QByteArray("no cell block\r\n") << -1;
        QTest::addRow("missing") << "missing.ucd" << QByteArray() << -1;
    }

    // Calls openFile directly, without a dialog. A file that cannot be opened must leave the
    // window as it was at start, with its title still "untitled".
    void fileGivenAtStartIsOpened() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, cells);
        Program program;
        const QString file = program.dir.filePath(name);
        if (!bytes.isNull())
            writeFile(file, bytes);
        program.window->files().openFile(file);
        if (cells < 0) {
            // The error box names the file; the window goes on as usual, its list untouched.
            QCOMPARE(program.dialogs->errors.size(), 1);
            QVERIFY2(program.dialogs->errors.first().contains(name),
                     qPrintable(program.dialogs->errors.first()));
            QCOMPARE(program.window->document().cells().count(), 0u);
            QCOMPARE(program.window->windowTitle(), QStringLiteral("untitled[*]"));
        } else {
            QVERIFY(program.dialogs->errors.isEmpty());
            QCOMPARE(program.window->document().cells().count(), static_cast<size_t>(cells));
            QCOMPARE(program.window->windowTitle(), name + QStringLiteral("[*]"));
            QCOMPARE(StatusText(*program.window, 1), QStringLiteral("File: ") + file);
        }
    }

    // Sends made-up drag and drop events to the window. Both files have the same content, so it is
    // the name that decides: "dropped.UCD" is taken in spite of its capitals, and "notes.txt" is
    // not.
    void droppedUcdFileIsOpened() {
        Program program;
        const QString file = program.dir.filePath(QStringLiteral("dropped.UCD"));
        writeFile(file, readFile(QStringLiteral(KESTA_TEST_DATA "/sugar.ucd")));
        const QString other = program.dir.filePath(QStringLiteral("notes.txt"));
        writeFile(other, readFile(QStringLiteral(KESTA_TEST_DATA "/sugar.ucd")));
        // Plays one whole drag: first the enter event, then the drop only if the window accepted
        // it, as a real drag would go. The data lives only until the function returns, so the
        // window has to take the path out of it while handling the drop.
        auto drop = [&](const QString &path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            const QPoint at = program.window->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(program.window.get(), &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(program.window.get(), &dropped);
            return dropped.isAccepted();
        };
        QVERIFY(!drop(other));
        QVERIFY(drop(file));
        // Waits because the list need not have changed yet when the drop event returns.
        QVERIFY(QTest::qWaitFor([&] { return program.window->document().cells().count() == 1; }));
        QCOMPARE(program.window->windowTitle(), QStringLiteral("dropped.UCD[*]"));
        // A changed list is not set aside without the question.
        program.click("AddBtn");
        program.dialogs->saveChangesAnswer = WindowDialogs::Answer::Cancel;
        // The drop itself is accepted; the question follows later, and it is the answer Cancel
        // that keeps the list.
        QVERIFY(drop(file));
        QVERIFY(QTest::qWaitFor([&] { return program.dialogs->saveQuestions.size() == 1; }));
        // The cell from the dropped file and the one added after it. Had the file been opened
        // again, only one would be left.
        QCOMPARE(program.window->document().cells().count(), 2u);
    }

    // Changes the list and closes the window, the moments at which a program might store
    // something, and then compares the files byte by byte.
    void settingsAndLanguageFilesAreNeverWritten() {
        const QByteArray ini = "[UC]\nmax=3\nLang=ru\n";
        Program program(ini, true, true);
        const QByteArray en = readFile(program.dir.filePath(QStringLiteral("kesta9_en.lng")));
        program.click("AddBtn");
        program.window->close();
        QCOMPARE(readFile(program.dir.filePath(QStringLiteral("kesta9_uc.ini"))), ini);
        QCOMPARE(readFile(program.dir.filePath(QStringLiteral("kesta9_en.lng"))), en);
        // The settings file and the two language files: a fourth would mean that the window had
        // written something of its own.
        QCOMPARE(QDir(program.dir.path()).entryList(QDir::Files).size(), 3);
    }

    // Instrument > Simulated instrument: the simulated instrument stands in for USB until the item
    // is unchecked, said in the title and the status bar; not while a job runs; never kept for the
    // next start.
    void theSimulatedInstrumentStandsInForUsbWhileChecked() {
        Program program;
        TMainFrm &window = *program.window;
        QAction *item = program.find<QAction>("SimulatorAct");
        QVERIFY(item->isEnabled() && item->isCheckable() && !item->isChecked());
        Choose(item);
        QVERIFY(item->isChecked());
        QTRY_COMPARE(StatusText(window, 0), QStringLiteral("KESTA-9. Serial num: SIM00001"));
        QVERIFY(window.windowTitle().contains(QStringLiteral("Simulated instrument")));
        QCOMPARE(StatusText(window, 1),
                 QStringLiteral("The simulated instrument stands in for USB until Instrument > "
                                "Simulated instrument is unchecked"));
        QVERIFY(program.find<QAction>("ReadAct")->isEnabled());

        // A job keeps the instrument it began with: the item waits for its end.
        program.simulator().device()->settings.latencyMs = 200;
        Choose(program.find<QAction>("ReadAct"));
        QVERIFY(window.instrument().isTransferRunning());
        QVERIFY(!item->isEnabled());
        item->trigger(); // as an assistive technology might, the item greyed
        // Delivers whatever the attempt may have queued, so that a delayed switch would show in
        // the next check instead of after it.
        QCoreApplication::sendPostedEvents();
        QVERIFY(item->isChecked());
        QTRY_VERIFY(!window.instrument().isTransferRunning());
        QVERIFY(item->isEnabled());

        // Unchecked: USB again, the simulated instrument gone as if unplugged.
        Choose(item);
        QVERIFY(!item->isChecked());
        QTRY_COMPARE(StatusText(window, 0), QStringLiteral("No device"));
        QVERIFY(!program.find<QAction>("ReadAct")->isEnabled());
        QVERIFY(!window.windowTitle().contains(QStringLiteral("Simulated instrument")));
        QCOMPARE(StatusText(window, 1),
                 QStringLiteral("USB again: the simulated instrument no longer stands in"));

        // Checked again: the same simulated instrument, its memory as it was. Then the next
        // start is USB, as the settings say.
        Choose(item);
        QTRY_COMPARE(StatusText(window, 0), QStringLiteral("KESTA-9. Serial num: SIM00001"));
        window.close();
        // A second window on the same folder plays the next start. The first one was closed with
        // the simulation on, so anything it had stored would show here.
        TMainFrm again(program.dir.path() + u'/', std::make_unique<FakeDialogs>());
        QVERIFY(!again.instrument().isSimulated());
        QVERIFY(!again.findChild<QAction *>(QStringLiteral("SimulatorAct"))->isChecked());
    }

    // Help > Operator's guide shows the guide built into the program, its pictures included, and
    // in the program's language the menu names it so.
    void helpShowsTheGuideWithItsPictures() {
        Program program(QByteArray(), true);
        Choose(program.find<QAction>("GuideAct"));
        auto *guide = program.window->findChild<QDialog *>("GuideView");
        QVERIFY(guide && guide->isVisible());
        QCOMPARE(guide->windowTitle(), QStringLiteral("Operator's guide"));
        auto *browser = guide->findChild<QTextBrowser *>("GuideBrowser");
        QVERIFY(browser->toPlainText().contains(QStringLiteral("Station mode")));
        QStringList pictures;
        // A text document is made of blocks, and these of fragments. A picture is a fragment whose
        // format is an image format, so all blocks have to be walked to find them.
        for (QTextBlock block = browser->document()->begin(); block.isValid();
             block = block.next()) {
            for (auto part = block.begin(); !part.atEnd(); ++part) {
                const QTextCharFormat format = part.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                const QString name = format.toImageFormat().name();
                // Names in the guide are relative, so they are resolved against the page's own
                // address, as the browser does when drawing. The result may be a finished image or
                // raw bytes, and either one counts as found.
                const QVariant image = browser->loadResource(QTextDocument::ImageResource,
                                                             browser->source().resolved(name));
                QVERIFY2(!image.value<QImage>().isNull() || !image.toByteArray().isEmpty(),
                         qPrintable(name));
                pictures << name;
            }
        }
        // Guards against a loop that finds nothing and so checks nothing. Adding a picture to the
        // guide or removing one means changing this number.
        QCOMPARE(pictures.size(), 7);
        // F1 shows it; closed, it shows again.
        QVERIFY(program.find<QAction>("GuideAct")->shortcuts().contains(QKeySequence(Qt::Key_F1)));
        guide->close();
        Choose(program.find<QAction>("GuideAct"));
        // The same dialog object is looked at again after closing, so closing may only hide it; a
        // dialog deleted on close would leave this pointer invalid.
        QVERIFY(guide->isVisible());
    }
};

// Supplies the program's main for this class. The moc file included after it is needed because a
// class with Q_OBJECT is declared in a source file and not in a header.
KESTA_WINDOW_TEST_MAIN(WindowTest)

#include "test_window.moc"
