// The window's editing comfort, run offscreen: the menu bar and its shortcuts, undo and redo of
// every change of the list, the modified mark, the question before a changed list is set aside,
// and the plot of f(ρ).

#include "app/dialogs/fit_dialog.h"
#include "app/dialogs/history_dialog.h"
#include "app/widgets/plot_view.h"
#include "base/number_column.h"
#include "files/ucd_file.h"
#include "model/curve.h"
#include "model/display_view.h"
#include "model/message_texts.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>

namespace {
// What is wrong with what a plot draws: ticks that are not round or not labelled as they stand,
// labels over one another or beyond the drawing. Empty when nothing is.
QStringList plotFaults(const PlotView *plot) {
    // The layout is absent while the plot has nothing to draw, and the function then stops with
    // one fault, because the checks below all need the laid out ticks and labels. Callers test the
    // returned list for emptiness and print it joined by line breaks, so a failing test shows the
    // faults together.
    const std::optional<PlotView::Layout> layout = plot->layout();
    if (!layout)
        return {QStringLiteral("nothing drawn")};
    QStringList faults;
    // rect() is in the canvas's own coordinates, with its origin at the top left corner, so the
    // label rectangles can be compared with it directly.
    const QRectF canvas = plot->findChild<QWidget *>(QStringLiteral("PlotCanvas"))->rect();
    // This array and the one below run in the same order, densities first and values second, so
    // one index picks an axis's labels together with its ticks. "axis 0" in a fault text therefore
    // means the density axis and "axis 1" the value axis.
    const std::vector<PlotView::Label> *tickLabels[] = {&layout->densityLabels,
                                                        &layout->valueLabels};
    const AxisTicks *axes[] = {&layout->densityTicks, &layout->valueTicks};
    for (size_t axis = 0; axis < 2; ++axis) {
        const AxisTicks &ticks = *axes[axis];
        const std::vector<PlotView::Label> &labels = *tickLabels[axis];
        // An axis needs at least two ticks to be readable, and each tick needs its label. The text
        // gives the number of ticks even when it is the number of labels that differs.
        if (ticks.values.size() < 2 || labels.size() != ticks.values.size())
            faults << QStringLiteral("axis %1: %2 ticks").arg(axis).arg(ticks.values.size());
        // Dividing by the power of ten at or below the step leaves its leading digit. A step of
        // 0.2 has the logarithm -0.699, rounded down to -1, and 0.2 / 0.1 is 2; a step of 50 gives
        // 50 / 10 = 5. Only 1, 2 and 5 pass, within 1e-9 for rounding, so a step of 0.25 is a
        // fault with its 2.5.
        const double leading = ticks.step / std::pow(10.0, std::floor(std::log10(ticks.step)));
        if (std::abs(leading - 1) > 1e-9 && std::abs(leading - 2) > 1e-9 &&
            std::abs(leading - 5) > 1e-9)
            faults << QStringLiteral("step %1").arg(ticks.step);
        // Both sizes bound the loop: a mismatch was noted above, and the pairs that do exist are
        // still checked without reading past the shorter vector.
        for (size_t i = 0; i < labels.size() && i < ticks.values.size(); ++i) {
            // A round tick is a whole multiple of the step. In binary fractions 1.4 / 0.2 need not
            // come out as exactly 7, so a distance of 1e-6 from the nearest whole number is let
            // pass.
            const double units = ticks.values[i] / ticks.step;
            if (std::abs(units - std::round(units)) > 1e-6)
                faults << QStringLiteral("tick %1 off the step").arg(ticks.values[i]);
            // The label's text depends on the whole set of ticks and not on the value alone, so
            // the expected text is made from both.
            if (labels[i].text != AxisLabel(ticks.values[i], ticks))
                faults << QStringLiteral("tick %1 labelled %2")
                              .arg(ticks.values[i])
                              .arg(labels[i].text);
            // Each label is compared with the one before it on the same axis. Rectangles that
            // merely share an edge do not intersect for QRectF, so labels may touch.
            if (i > 0 && labels[i].rect.intersects(labels[i - 1].rect))
                faults << labels[i].text + QStringLiteral(" over ") + labels[i - 1].text;
        }
    }
    // The name of each axis has to stay inside the canvas and clear of the tick labels of both
    // axes, as the two names and the two rows of labels share the same margins of the drawing. The
    // tick labels' own place inside the canvas is checked in the same pass.
    for (const PlotView::Label &axisLabel : {layout->densityAxis, layout->valueAxis}) {
        if (!canvas.contains(axisLabel.rect))
            faults << axisLabel.text + QStringLiteral(" beyond the drawing");
        for (const std::vector<PlotView::Label> *labels : tickLabels) {
            for (const PlotView::Label &label : *labels) {
                if (label.rect.intersects(axisLabel.rect))
                    faults << axisLabel.text + QStringLiteral(" over ") + label.text;
                if (!canvas.contains(label.rect))
                    faults << label.text + QStringLiteral(" beyond the drawing");
            }
        }
    }
    return faults;
}

const QByteArray kSimulated = "[Simulator]\nEnabled=1\n";
// The files the tests write and the ones they load back use this same code page, so captions come
// back as they were saved.
const CodePage cp1251 = CodePage::defaultPage();

// A window with the simulated instrument attached, holding distinctCells(2), and a working list of
// three cells with cell 2 selected, as it was opened from a file (nothing modified).
struct Editing : Program {
    // The simulator answers without delay, and its cells are loaded before the wait below, so that
    // a later Read brings two cells. This differs from the three of the working list, which lets a
    // test tell from the count alone whose list it sees.
    Editing() : Program(kSimulated) {
        simulator().device()->settings.latencyMs = 0;
        simulator().instrument().Load(distinctCells(2));
        // The window takes up the device while events are processed, so the setup waits for it: a
        // Read or Write started earlier would have no instrument. On a timeout QVERIFY returns
        // from the constructor, and the list below is not prepared.
        QVERIFY(QTest::qWaitFor(
            [this] { return window->instrument().transfers().device() != nullptr; }));
        Measurand_list three;
        for (int i = 0; i < 3; ++i) {
            Measurand cell;
            cell.setCaption(QStringLiteral("cell %1").arg(i + 1));
            three.append(cell);
        }
        // The list goes through a file and the Open button instead of being put into the document
        // directly. That gives the document a file name and an unmodified state, which the tests
        // of the title, Save and the modified mark start from.
        QVERIFY(bool(SaveUcdFile(file(), three, cp1251)));
        dialogs->openAnswer = file();
        click("OpenBtn");
        // Open leaves the first cell selected, so this click moves the selection. Buttons are
        // counted from 1 and list items from 0: cell 2 here is item(1) throughout the tests. Being
        // in the middle, it shows after a Delete whether the following cell moved up.
        clickCell(2);
    }

    QString file() const { return dir.filePath(QStringLiteral("three.ucd")); }
    QAction *action(const char *name) const { return find<QAction>(name); }
    void trigger(const char *name) const { Choose(action(name)); }
    // Runs the event loop until no transfer is running, for at most five seconds, and tells
    // whether that was reached. With no transfer under way it returns true at once, so it can also
    // be called after an action that was cancelled or has nothing to do with the instrument.
    bool transferEnded() const {
        return QTest::qWaitFor([this] { return !window->instrument().isTransferRunning(); }, 5000);
    }

    // What undo and redo restore: the list, the captions of the cell bar, the button down.
    struct Seen {
        // Held as a value, because a snapshot taken before a command is compared with the window
        // after it.
        Measurand_list cells;
        QStringList bar;
        int down;
        friend bool operator==(const Seen &a, const Seen &b) {
            return a.cells == b.cells && a.bar == b.bar && a.down == b.down;
        }
    };
    // The list comes from the document, the captions and the button from the widgets, so comparing
    // two snapshots also catches a window that did not follow its document.
    Seen seen() const { return {window->document().cells(), cellCaptions(), downButton()}; }
};

// QCOMPARE finds this by the type of its arguments and prints its text when two snapshots differ.
// The text gives the number of cells but not their contents, so lists that differ inside a cell
// can print alike.
char *toString(const Editing::Seen &seen) {
    QString text = QStringLiteral("%1 cells, bar %2, down %3")
                       .arg(seen.cells.count())
                       .arg(seen.bar.join(u','))
                       .arg(seen.down);
    // QCOMPARE frees the text with delete[], so it has to come from qstrdup, which allocates it to
    // match.
    return qstrdup(text.toUtf8().constData());
}
} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table of
// rows for the test it is named after. Each test builds a program of its own, so lists, files and
// answers do not carry over from one to the next. The clipboard is shared by the process, and a
// test that pastes therefore sets it first.
class WindowEditingTest : public QObject {
    Q_OBJECT

private slots:
    // Each change of the document is told once, by the narrowest notice, and every part that
    // shows it follows: the cell bar, the editor, the preview, the plot, the fit dialog's target
    // and the title, whichever command made the change.
    void everyPartFollowsTheDocument_data() {
        // The first column chooses the branch in the test, the second is the exact sequence of
        // notices expected from the document. Numbers in the notices are list positions counted
        // from 0.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("told");
        // A change inside one cell names only that cell, here position 1, which is the selected
        // cell 2. Apply, its undo and redo, and Fit's Use all expect this sequence, since the list
        // keeps its length and its selection.
        const QStringList cell{"cell 1", "selected 1", "file"};
        const QStringList list{"list", "selected 0", "file"};
        QTest::addRow("Apply") << "Apply" << cell;
        // The new cell is appended to three, so it stands at position 3 and becomes the selected
        // one. The list notice covers the moved selection, and no separate selection notice is
        // expected.
        QTest::addRow("Add") << "Add" << QStringList{"list", "selected 3", "file"};
        // A click changes no cell, so neither a list notice nor a file notice may come: the
        // modified state cannot have changed.
        QTest::addRow("a click on a cell") << "select" << QStringList{"selection 0", "selected 0"};
        QTest::addRow("Undo") << "Undo" << cell;
        QTest::addRow("Redo") << "Redo" << cell;
        QTest::addRow("Open") << "Open" << list;
        QTest::addRow("Read") << "Read" << list;
        QTest::addRow("the history's Load")
            << "Load" << QStringList{"list", "selected none", "file"};
        QTest::addRow("Fit's Use") << "Use" << QStringList{"cell 1", "selected 1", "file"};
    }
    void everyPartFollowsTheDocument() {
        QFETCH(QString, action);
        QFETCH(QStringList, told);
        Editing program;
        TMainFrm &window = *program.window;
        ListDocument &document = window.document();
        // The plot and the fit dialog are opened before the action, as they have to follow a
        // change while they are showing, not merely start out right when opened after it.
        Choose(program.action("PlotAct"));
        Choose(program.action("FitAct"));
        FitDialog *fit = window.views().fitView();
        // Undo needs a step to take back, and Redo needs one already taken back, so the caption is
        // applied here and, for Redo, undone again. These steps run before the notices are
        // connected and so are not counted.
        if (action == QLatin1String("Undo") || action == QLatin1String("Redo"))
            program.apply({{"edCaption", "Sucrose"}});
        if (action == QLatin1String("Redo"))
            program.trigger("UndoAct");
        if (action == QLatin1String("Load")) {
            // Both the write and the history's reading go on in the background. Each is waited
            // for, because the Load button is clicked further down without another wait.
            program.trigger("WriteAct");
            QVERIFY(program.transferEnded());
            program.trigger("HistoryAct");
            QTRY_VERIFY(window.history().dialog()->hasReadAll());
            program.apply({{"edCaption", "Sucrose"}}); // the list is no longer what was written
        }
        if (action == QLatin1String("Use")) {
            // Five measured points of a straight line; the fit of degree 1 is chosen.
            QApplication::clipboard()->setText("0.8\t1\n1.0\t2\n1.2\t3\n1.4\t4\n1.6\t5\n");
            // The pasted points lie on 5ρ − 3, for example 5 · 0.8 − 3 = 1 and 5 · 1.6 − 3 = 5.
            QTest::mouseClick(fit->findChild<QPushButton *>("FitPasteBtn"), Qt::LeftButton);
            fit->findChild<QRadioButton *>("FitDegree1")->click();
        }

        // The connections are made only now, so the list holds the notices of the action itself
        // and none of the preparation above.
        QStringList notices;
        connect(&document, &ListDocument::listChanged, this, [&] { notices << "list"; });
        connect(&document, &ListDocument::cellChanged, this,
                [&](int index) { notices << QStringLiteral("cell %1").arg(index); });
        connect(&document, &ListDocument::selectionChanged, this,
                [&](int index) { notices << QStringLiteral("selection %1").arg(index); });
        // The cell arrives as a pointer, null when nothing is selected. The position is read from
        // the document at the moment of the notice, so it also shows that the document had its new
        // selection by then.
        connect(&document, &ListDocument::selectedCellChanged, this, [&](const Measurand *cell) {
            notices << (cell ? QStringLiteral("selected %1").arg(document.selected())
                             : QStringLiteral("selected none"));
        });
        connect(&document, &ListDocument::fileStateChanged, this, [&] { notices << "file"; });

        if (action == QLatin1String("Apply")) {
            program.apply({{"edCaption", "Sucrose"}});
        } else if (action == QLatin1String("Add")) {
            program.click("AddBtn");
        } else if (action == QLatin1String("select")) {
            program.clickCell(1);
        } else if (action == QLatin1String("Undo")) {
            program.trigger("UndoAct");
        } else if (action == QLatin1String("Redo")) {
            program.trigger("RedoAct");
        } else if (action == QLatin1String("Open")) {
            // Another file with two other cells, so the list, the captions and the file name in
            // the title all have to change.
            const QString other = program.dir.filePath(QStringLiteral("other.ucd"));
            QVERIFY(bool(SaveUcdFile(other, distinctCells(2, 7), cp1251)));
            program.dialogs->openAnswer = other;
            program.click("OpenBtn");
        } else if (action == QLatin1String("Read")) {
            program.trigger("ReadAct");
            QVERIFY(program.transferEnded());
        } else if (action == QLatin1String("Load")) {
            QTest::mouseClick(window.history().dialog()->findChild<QPushButton *>("HistoryLoadBtn"),
                              Qt::LeftButton);
        } else if (action == QLatin1String("Use")) {
            QTest::mouseClick(fit->findChild<QPushButton *>("FitUseBtn"), Qt::LeftButton);
        }
        // The whole sequence is compared, so a notice that comes twice, out of order or in
        // addition to the expected ones fails just as a missing one does.
        QCOMPARE(notices, told);

        // Every part shows the document as it is now.
        const Measurand_list &cells = document.cells();
        const Measurand *selected = document.selectedCell();
        QStringList numbers;
        // The bar has a button for each place and not for each cell: those past the end of the
        // list carry the text for an empty place. With two cells that is "1", "2" and the empty
        // text for the rest.
        for (size_t i = 0; i < window.cellBar().buttons().size(); ++i)
            numbers << (i < cells.count() ? QString::number(i + 1) : Messages().rsEmpty);
        QCOMPARE(program.cellCaptions(), numbers);
        // The document counts its selection from 0 and the bar its buttons from 1, hence the added
        // one.
        QCOMPARE(program.downButton(), document.selected() + 1);
        QCOMPARE(program.edit("edCaption")->text(), selected ? selected->getCaption() : QString());
        QCOMPARE(program.edit("edCaption")->isEnabled(), selected != nullptr);
        // With no cell selected the preview shows a row of 28 dashes in place of the caption.
        QCOMPARE(program.text("CaptionLbl"), selected ? selected->getCaption() : QString(28, u'-'));
        const PlotView *plot = window.views().plotView();
        QCOMPARE(plot->points().empty(), selected == nullptr);
        if (selected) {
            // The expected curve is sampled over the plot's own range and with its own number of
            // points, so the last values belong to the same density and can be compared directly.
            const std::vector<CurvePoint> expected = SampleCurve(
                *selected, plot->from(), plot->to(), static_cast<int>(plot->points().size()));
            QCOMPARE(plot->points().back().value, expected.back().value);
        }
        const QString target = fit->findChild<QLabel *>("FitTargetLbl")->text();
        QVERIFY2(selected ? target.contains(selected->getCaption())
                          : target == Messages().rsFitNoCell,
                 qPrintable(target));
        const QString file = document.file().isEmpty() ? Messages().rsUntitled
                                                       : QFileInfo(document.file()).fileName();
        QVERIFY2(window.windowTitle().startsWith(file), qPrintable(window.windowTitle()));
        QCOMPARE(window.isWindowModified(), document.isModified());
    }

    void pendingEditsAreNeverDroppedSilently_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        using Answer = WindowDialogs::ApplyAnswer;
        const std::pair<const char *, Answer> answers[] = {
            {"Apply", Answer::Apply}, {"Discard", Answer::Discard}, {"Cancel", Answer::Cancel}};
        // Thirteen actions with three answers each make 39 rows. Each action would lose or
        // overtake what was typed into the editor, so each has to ask first.
        for (const char *action :
             {"another cell", "the same cell", "Add", "Delete", "Read", "Open", "Write",
              "Fit's Use", "close", "a dropped file", "Undo", "Redo", "Ctrl+Z on Large"}) {
            for (const auto &[name, answer] : answers) {
                QTest::addRow("%s, %s", action, name)
                    << QString::fromLatin1(action) << static_cast<int>(answer);
            }
        }
    }

    void pendingEditsAreNeverDroppedSilently() {
        QFETCH(QString, action);
        QFETCH(int, answer);
        using Answer = WindowDialogs::ApplyAnswer;
        Editing program; // three cells, cell 2 selected
        TMainFrm &window = *program.window;
        // The key press and the menu command have the same effect on the list, so both share one
        // preparation and one set of checks.
        const bool undoing = action == QLatin1String("Undo") || action.startsWith(u"Ctrl+Z");
        const bool redoing = action == QLatin1String("Redo");
        if (undoing || redoing) {
            // A step to undo: a fourth cell added; for Redo, undone again.
            program.click("AddBtn");
            if (redoing)
                program.trigger("UndoAct");
            // Add selects the new fourth cell. Going back to cell 2 gives these rows the same
            // starting selection as the others, and the check after it makes sure that the
            // preparation used up no question.
            program.clickCell(2);
            QVERIFY(program.dialogs->applyQuestions.isEmpty());
        }
        // The text is put into the field but not applied, and the star on button 2 shows it as
        // pending. Only the first three captions are compared, because the rows that undo have a
        // fourth cell.
        program.edit("edCaption")->setText(QStringLiteral("typed"));
        QCOMPARE(program.cellCaptions().mid(0, 3), (QStringList{"1", "2*", "3"}));
        // The answers are given in advance, since the scripted dialogs reply as soon as they are
        // asked. Once the edits are applied the list counts as changed, so closing, opening or
        // reading may also ask about saving; Discard lets the action go on.
        program.dialogs->applyAnswer = static_cast<Answer>(answer);
        program.dialogs->saveChangesAnswer = WindowDialogs::Answer::Discard;
        if (action == QLatin1String("another cell")) {
            program.clickCell(3);
        } else if (action == QLatin1String("the same cell")) {
            program.clickCell(2);
        } else if (action == QLatin1String("Add")) {
            program.click("AddBtn");
        } else if (action == QLatin1String("Delete")) {
            program.click("DelBtn");
        } else if (action == QLatin1String("Read")) {
            program.click("ReadBtn");
        } else if (action == QLatin1String("Open")) {
            program.click("OpenBtn");
        } else if (action == QLatin1String("Write")) {
            program.click("WriteBtn");
        } else if (action == QLatin1String("Fit's Use")) {
            window.views().showFit();
            FitDialog *fit = window.views().fitView();
            // The points lie on 0.5 + 2ρ − ρ²: at 2.0 that is 0.5 + 4 − 4 = 0.5. A fit of degree 2
            // therefore puts 2 into coefficient 1, which is 0 in the prepared cells, so the checks
            // below can tell whether Use went through.
            QGuiApplication::clipboard()->setText(
                QStringLiteral("1.0\t1.5\n1.5\t1.25\n2.0\t0.5\n2.5\t-0.75\n3.0\t-2.5\n"));
            QTest::mouseClick(fit->findChild<QWidget *>(QStringLiteral("FitPasteBtn")),
                              Qt::LeftButton);
            fit->setDegree(2);
            QTest::mouseClick(fit->findChild<QWidget *>(QStringLiteral("FitUseBtn")),
                              Qt::LeftButton);
        } else if (action == QLatin1String("a dropped file")) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(program.file())});
            const QPoint at = window.rect().center();
            // A drop is preceded by the drag entering the window, so both events are sent, at the
            // same point and with the same data.
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &enter);
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &dropped);
            QVERIFY(dropped.isAccepted());
            // The drop is accepted at once and the question comes later from the event loop, so it
            // is waited for. The short wait after it lets the rest of the command finish before
            // the list is looked at.
            QTRY_COMPARE(program.dialogs->applyQuestions.size(), 1);
            QTest::qWait(20);
        } else if (action == QLatin1String("Undo")) {
            program.trigger("UndoAct");
        } else if (action == QLatin1String("Redo")) {
            program.trigger("RedoAct");
        } else if (action == QLatin1String("Ctrl+Z on Large")) {
            // A check box has no undo of its own: the keys are the list's Undo.
            auto *large = program.find<QCheckBox>("cbLarge");
            large->setFocus();
            QTest::keyClick(large, Qt::Key_Z, Qt::ControlModifier);
            // The command started by the key is posted to run after the key has been handled, so
            // the posted events are delivered before anything is checked.
            QCoreApplication::sendPostedEvents();
        } else {
            window.close();
        }
        // Read and Write may have started a transfer, and the checks below need its result. For
        // the other actions this returns at once.
        QVERIFY(program.transferEnded());
        // Comparing the whole list of questions shows that there was exactly one, with this text,
        // whichever answer it got.
        QCOMPARE(program.dialogs->applyQuestions,
                 QStringList{QStringLiteral("The cell's edits are not applied yet. Apply them?")});
        const QString stored = window.document().cells().count() > 1
                                   ? window.document().cells().item(1).getCaption()
                                   : "";
        if (static_cast<Answer>(answer) == Answer::Cancel) {
            // Nothing happened: the edits, the selection, the list and the instrument as they were.
            QCOMPARE(program.text("edCaption"), QStringLiteral("typed"));
            QCOMPARE(program.downButton(), 2);
            // The rows that undo began with four cells, as the added one had not been taken back
            // yet; the others, Redo included, began with three.
            QCOMPARE(window.document().cells().count(), undoing ? 4u : 3u);
            QCOMPARE(stored, QStringLiteral("cell 2"));
            QVERIFY(window.isVisible());
            // The instrument must not have received a single line, which shows that a cancelled
            // Read or Write stopped before the transfer and not in the middle of it.
            QVERIFY(program.simulator().device()->received.isEmpty());
            QCOMPARE(window.document().cells().item(1).getCoef(1), 0.0f);
            return;
        }
        // The action went on, with the edits applied or not as answered.
        const QString kept =
            static_cast<Answer>(answer) == Answer::Apply ? QStringLiteral("typed") : "cell 2";
        if (action == QLatin1String("another cell")) {
            QCOMPARE(program.downButton(), 3);
            QCOMPARE(stored, kept);
        } else if (action == QLatin1String("the same cell")) {
            QCOMPARE(program.downButton(), 2);
            QCOMPARE(program.text("edCaption"), kept);
            QCOMPARE(stored, kept);
        } else if (action == QLatin1String("Add")) {
            QCOMPARE(window.document().cells().count(), 4u);
            QCOMPARE(program.downButton(), 4);
            QCOMPARE(stored, kept);
        } else if (action == QLatin1String("Delete")) {
            QCOMPARE(window.document().cells().count(), 2u);
            // Cell 2 is gone whatever the answer was, so the third cell has moved up into its
            // position.
            QCOMPARE(stored, QStringLiteral("cell 3"));
        } else if (action == QLatin1String("Read")) {
            QCOMPARE(StatusText(window, 1), QStringLiteral("Read user cell: 2 (SIM00001)"));
        } else if (action == QLatin1String("Open")) {
            QCOMPARE(stored, QStringLiteral("cell 2")); // the file's
        } else if (action == QLatin1String("Write")) {
            QCOMPARE(StatusText(window, 1), QStringLiteral("Writing is done (SIM00001)"));
            // Looked up in the instrument and not in the window: the edits have to be applied
            // before the list is sent, or the old caption would have been written.
            QCOMPARE(program.simulator().instrument().StoredCells().item(1).getCaption(), kept);
        } else if (action == QLatin1String("Fit's Use")) {
            // The coefficients arrive with either answer, while the caption depends on it: Use
            // changes only the coefficients of the cell and leaves the rest as the answer made it.
            QCOMPARE(window.document().cells().item(1).getCoef(1), 2.0f);
            QCOMPARE(stored, kept);
        } else if (action == QLatin1String("a dropped file")) {
            QCOMPARE(stored, QStringLiteral("cell 2")); // the file's
            QVERIFY(!window.document().isModified());
        } else if (undoing) {
            // Applied, the edits are the step undone; discarded, the added cell is.
            const bool applied = static_cast<Answer>(answer) == Answer::Apply;
            // With Apply the newest step is the caption, so undoing it leaves the four cells in
            // place. With Discard the newest step is still the Add, and undoing that leaves three.
            QCOMPARE(window.document().cells().count(), applied ? 4u : 3u);
            QCOMPARE(stored, QStringLiteral("cell 2"));
            QCOMPARE(program.text("edCaption"), QStringLiteral("cell 2"));
        } else if (redoing) {
            // Applied, the edits are a new step and nothing is left to redo; discarded, the
            // added cell comes back.
            const bool applied = static_cast<Answer>(answer) == Answer::Apply;
            // With Apply the new step clears what could be redone, so the count stays at three.
            // With Discard the Add is redone and makes it four.
            QCOMPARE(window.document().cells().count(), applied ? 3u : 4u);
            QCOMPARE(stored, kept);
        } else {
            QVERIFY(!window.isVisible());
        }
    }

    // A text edit takes what its field keeps whole, blanks the setter trims not counted: nothing
    // typed is cut without a word, more is refused and told. A default text longer than its
    // field (from a language file) never makes a fresh cell look edited, and one action asks
    // about pending edits at most once.
    void textLimitsAreTheFieldsOwn() {
        // The default menu caption has 14 characters where the field keeps 13, and the default
        // unit has blanks on both sides that the setter trims. Both would differ from the stored
        // cell if the editor compared raw texts.
        Program program(QByteArray(), false, false,
                        "[lang]\nrsUserMenuCap=Fourteen chars\nrsUserUnit=\"  kg  \"\n");
        program.click("AddBtn");
        // The caption is a plain "1" and not "1*", so the long default does not count as an edit.
        // The second Add below would ask about pending edits otherwise.
        QCOMPARE(program.cellCaptions().value(0), QStringLiteral("1"));
        QCOMPARE(program.edit("edMenuCap")->text(), QStringLiteral("Fourteen chars"));
        program.click("AddBtn");
        QCOMPARE(program.cellCaptions().value(1), QStringLiteral("2"));
        QVERIFY(program.dialogs->applyQuestions.isEmpty());

        QLineEdit *unit = program.edit("edUnit");
        unit->setFocus();
        unit->selectAll();
        // Three blanks and the 13 characters of "kilograms/m^3" make 16 in all. They are accepted
        // because the blanks at the front are trimmed when the text is stored. One more letter
        // would leave 14 and is refused.
        QTest::keyClicks(unit, QStringLiteral("   kilograms/m^3"));
        QCOMPARE(unit->text(), QStringLiteral("   kilograms/m^3"));
        QTest::keyClicks(unit, QStringLiteral("x"));
        QCOMPARE(unit->text(), QStringLiteral("   kilograms/m^3"));
        QVERIFY2(StatusText(*program.window, 1).contains(QLatin1String("at most 13")),
                 qPrintable(StatusText(*program.window, 1)));
        // The button also changes the text of the field, so it has to respect the same limit as
        // typing: the full field stays as it is.
        program.click("Pow3Btn");
        QCOMPARE(unit->text(), QStringLiteral("   kilograms/m^3"));
        QLineEdit *caption = program.edit("edCaption");
        caption->setFocus();
        caption->selectAll();
        // The text has 21 characters and the field keeps 20, so only the question mark at the end
        // is refused.
        QTest::keyClicks(caption, QStringLiteral("A caption of twenty!?"));
        QCOMPARE(caption->text(), QStringLiteral("A caption of twenty!"));
        program.click("ApplyBtn");
        // The second Add selected the second cell, so the edits went into item(1).
        const Measurand &stored = program.window->document().cells().item(1);
        QCOMPARE(stored.getUnit(), QStringLiteral("kilograms/m^3"));
        QCOMPARE(stored.getCaption(), QStringLiteral("A caption of twenty!"));
        // Only the menu caption, longer than its field, was brought within it; and said so.
        QCOMPARE(stored.getMenuCap(), QStringLiteral("Fourteen char"));
        // The message names the field that was shortened. The unit lost only its blanks, which is
        // not a cut, so its label must not appear.
        QVERIFY2(StatusText(*program.window, 1).contains(program.text("edMenuCapLabel")) &&
                     !StatusText(*program.window, 1).contains(program.text("edUnitLabel")),
                 qPrintable(StatusText(*program.window, 1)));
    }

    void menuBarAndShortcuts() {
        Editing program;
        const QStringList menus = {"&File", "&Edit", "&Instrument", "&View", "&Help"};
        QStringList shown;
        for (QAction *menu : program.window->menuBar()->actions())
            shown << menu->text();
        QCOMPARE(shown, menus);
        // An action may have further shortcuts, so each listed one only has to be among them. The
        // standard keys of QKeySequence depend on the platform; the others are the same
        // everywhere.
        const std::pair<const char *, QKeySequence> shortcuts[] = {
            {"OpenAct", QKeySequence(QKeySequence::Open)},
            {"SaveAct", QKeySequence(QKeySequence::Save)},
            {"SaveAsAct", QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
            {"QuitAct", QKeySequence(QStringLiteral("Ctrl+Q"))},
            {"UndoAct", QKeySequence(QKeySequence::Undo)},
            {"RedoAct", QKeySequence(QStringLiteral("Ctrl+Shift+Z"))},
            {"ReadAct", QKeySequence(QStringLiteral("F5"))},
            {"WriteAct", QKeySequence(QStringLiteral("F6"))},
            {"CompareAct", QKeySequence(QStringLiteral("Shift+F5"))},
            {"PlotAct", QKeySequence(QStringLiteral("Ctrl+P"))},
        };
        for (const auto &[name, keys] : shortcuts)
            QVERIFY2(program.action(name)->shortcuts().contains(keys), name);
        QVERIFY(program.action("RedoAct")->shortcuts().contains(
            QKeySequence(QStringLiteral("Ctrl+Y"))));
        QCOMPARE(program.action("UsbAccessAct")->text(), QStringLiteral("Linux &USB access"));
        // The tool bar's Save asks for the file, and says so.
        QCOMPARE(program.find("SaveBtn")->toolTip(), QStringLiteral("Save As..."));

        // F5 reads the instrument.
        QTest::keyClick(program.window.get(), Qt::Key_F5);
        QCoreApplication::sendPostedEvents(); // the command runs once the key has been handled
        QVERIFY(program.transferEnded());
        // The list was unmodified, so the read replaced it without a question, and it now equals
        // the two cells loaded into the simulator.
        QCOMPARE(program.window->document().cells(), distinctCells(2));
        // Help tells how to install the udev rule.
        program.trigger("UsbAccessAct");
        QVERIFY(
            program.dialogs->informed.last().contains(QStringLiteral("udevadm control --reload")));
    }

    void undoKeysInAFieldReachTheListWhenTheFieldHasNothingToUndo() {
        Editing program;
        // A widget has the keyboard focus only while its window is the active one, so the check of
        // hasFocus() below would fail without this wait.
        program.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        const Editing::Seen before = program.seen();
        QLineEdit *caption = program.edit("edCaption");
        caption->setFocus();
        caption->selectAll();
        QTest::keyClicks(caption, QStringLiteral("typed"));
        QTest::keyClick(caption, Qt::Key_Return); // applies: the field is rewritten from the cell
        const Editing::Seen applied = program.seen();
        // Had Apply changed nothing, the comparisons after undo and redo would pass without
        // showing anything.
        QVERIFY(!(applied == before));
        // Return must leave the focus in the field, as the key presses that follow are about what
        // an undo key does there.
        QVERIFY(caption->hasFocus());
        // The field has nothing of its own to take back: the keys undo and redo the list.
        QTest::keyClick(caption, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(program.seen(), before);
        QTest::keyClick(caption, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(program.seen(), applied);
        // Undone once more, so that Ctrl+Y has a step to redo: both redo keys have to lead to the
        // same state.
        QTest::keyClick(caption, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(caption, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(program.seen(), applied);
        // Typed into again, the first Ctrl+Z is the field's own; the list stays.
        QTest::keyClicks(caption, QStringLiteral("x"));
        QTest::keyClick(caption, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(caption->text(), QStringLiteral("typed"));
        QCOMPARE(program.seen(), applied);
    }

    void menuTextsComeFromTheLanguageFile() {
        Program program("[UC]\nLang=ru\n", false, true);
        QCOMPARE(program.find<QAction>("SaveAsAct")->text(),
                 QStringLiteral("\u0421\u043E\u0445\u0440\u0430\u043D\u0438\u0442\u044C &\u043A"
                                "\u0430\u043A..."));
        // The mark [*] is the place where Qt shows that a window is modified. It has to survive in
        // the translated title, or the window could not show the mark.
        QCOMPARE(program.window->windowTitle(), QStringLiteral("\u0431\u0435\u0437 \u0438\u043C"
                                                               "\u0435\u043D\u0438[*]"));
    }

    void undoAndRedo_data() {
        QTest::addColumn<QString>("command");
        // Open and Read replace the list by one that matches its source, so it is not modified
        // afterwards. The other commands leave a list that differs from the file.
        QTest::addColumn<bool>("modifiedAfter");
        // What the status bar says after the command, and after its undo and redo (the step's
        // name): each replaces what was said before.
        QTest::addColumn<QString>("told");
        // Only the beginning of the first message is compared, since after "File: " comes a path
        // in a temporary folder. The messages of undo and redo end in the step's name and are
        // compared whole.
        QTest::addColumn<QString>("step");
        QTest::addRow("Apply") << "Apply" << true << "Cell 2 applied"
                               << "Apply";
        QTest::addRow("Add") << "Add" << true << "Cell 4 added"
                             << "Add";
        QTest::addRow("Delete") << "Delete" << true << "Cell 2 deleted"
                                << "Delete";
        QTest::addRow("Open") << "Open" << false << "File: "
                              << "Open";
        QTest::addRow("Read") << "Read" << false << "Read user cell: 2 (SIM00001)"
                              << "Read";
    }

    void undoAndRedo() {
        QFETCH(QString, command);
        QFETCH(bool, modifiedAfter);
        QFETCH(QString, told);
        QFETCH(QString, step);
        Editing program;
        // The list has to start unmodified, because the checks below expect the modified state to
        // change with each undo and redo.
        QVERIFY(!program.window->document().isModified());
        const Editing::Seen before = program.seen();
        if (command == QLatin1String("Apply")) {
            program.apply({{"edCaption", QStringLiteral("edited")}});
        } else if (command == QLatin1String("Add")) {
            program.click("AddBtn");
        } else if (command == QLatin1String("Delete")) {
            program.click("DelBtn");
        } else if (command == QLatin1String("Open")) {
            const QString two = program.dir.filePath(QStringLiteral("two.ucd"));
            // The sample is copied into the test's own folder, so nothing the program does can
            // change the test data.
            QFile::copy(QStringLiteral(KESTA_TEST_DATA "/two_cells.ucd"), two);
            program.dialogs->openAnswer = two;
            program.click("OpenBtn");
        } else {
            program.click("ReadBtn");
            QVERIFY(program.transferEnded());
        }
        const Editing::Seen after = program.seen();
        QVERIFY(!(after == before));
        QCOMPARE(program.window->document().isModified(), modifiedAfter);
        QCOMPARE(program.window->isWindowModified(), modifiedAfter);
        QVERIFY2(StatusText(*program.window, 1).startsWith(told),
                 qPrintable(StatusText(*program.window, 1)));

        program.trigger("UndoAct");
        QCOMPARE(program.seen(), before);
        // Undo turns the modified state round. After an Apply it returns to the list of the file,
        // so the mark goes; after an Open it brings back three cells that are not those of the
        // file just opened, so the mark appears.
        QVERIFY(program.window->document().isModified() != modifiedAfter);
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Undone: ") + step);
        program.trigger("RedoAct");
        QCOMPARE(program.seen(), after);
        QCOMPARE(program.window->document().isModified(), modifiedAfter);
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Redone: ") + step);
    }

    void modifiedMarkFollowsSaveOpenReadAndWrite() {
        Editing program;
        TMainFrm &window = *program.window;
        QCOMPARE(window.windowTitle(), QStringLiteral("three.ucd[*] \u2014 Simulated instrument"));
        QVERIFY(!window.isWindowModified());
        program.click("AddBtn");
        QVERIFY(window.isWindowModified());

        // Save writes to the list's file without asking.
        program.dialogs->saveAnswer.clear();
        program.trigger("SaveAct");
        QVERIFY(!window.isWindowModified());
        QCOMPARE(LoadUcdFile(program.file(), cp1251, 5)->count(), 4u);
        // The modified state is about the difference from what was saved and not about the number
        // of steps: undoing the Add leaves three cells against the four in the file, and redoing
        // it makes them equal again.
        program.trigger("UndoAct");
        QVERIFY(window.isWindowModified()); // the list differs from the file again
        program.trigger("RedoAct");
        QVERIFY(!window.isWindowModified());

        // Write: the instrument holds the list.
        program.clickCell(1);
        program.apply({{"edCaption", QStringLiteral("to write")}});
        QVERIFY(window.isWindowModified());
        program.click("WriteBtn");
        QVERIFY(program.transferEnded());
        QCOMPARE(StatusText(window, 1), QStringLiteral("Writing is done (SIM00001)"));
        // Writing to the instrument clears the mark as saving does, while the title keeps the name
        // of the file.
        QVERIFY(!window.isWindowModified());
        QCOMPARE(window.windowTitle(), QStringLiteral("three.ucd[*] \u2014 Simulated instrument"));

        // Read: the list is the instrument's, no file's.
        program.click("AddBtn");
        program.dialogs->saveChangesAnswer = WindowDialogs::Answer::Discard;
        program.click("ReadBtn");
        QVERIFY(program.transferEnded());
        QVERIFY(!window.isWindowModified());
        QCOMPARE(window.windowTitle(), QStringLiteral("untitled[*] \u2014 Simulated instrument"));

        // Save As names the file; Save then uses it.
        const QString named = program.dir.filePath(QStringLiteral("named.ucd"));
        program.dialogs->saveAnswer = named;
        program.click("AddBtn");
        program.trigger("SaveAsAct");
        QVERIFY(!window.isWindowModified());
        QCOMPARE(window.windowTitle(), QStringLiteral("named.ucd[*] \u2014 Simulated instrument"));
    }

    void questionBeforeAChangedListIsSetAside_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        // Three actions with three answers make nine rows. The answer is stored as a number and
        // cast back in the test.
        for (const char *action : {"close", "Open", "Read"}) {
            QTest::addRow("%s, Save", action) << action << int(WindowDialogs::Answer::Save);
            QTest::addRow("%s, Discard", action) << action << int(WindowDialogs::Answer::Discard);
            QTest::addRow("%s, Cancel", action) << action << int(WindowDialogs::Answer::Cancel);
        }
    }

    void questionBeforeAChangedListIsSetAside() {
        QFETCH(QString, action);
        QFETCH(int, answer);
        Editing program;
        program.window->show();
        program.apply({{"edCaption", QStringLiteral("changed")}});
        // The changed list and the bytes of the file are both kept from before the question, so
        // that afterwards it can be told which of them was replaced.
        const Measurand_list changed = program.window->document().cells();
        const QByteArray fileBefore = readFile(program.file());
        const QString two = program.dir.filePath(QStringLiteral("two.ucd"));
        QFile::copy(QStringLiteral(KESTA_TEST_DATA "/two_cells.ucd"), two);
        program.dialogs->openAnswer = two;
        program.dialogs->saveChangesAnswer = static_cast<WindowDialogs::Answer>(answer);
        // Setting up has already made the simulator receive what it needed, so a Read that went on
        // is recognised by the count growing and not by its being above zero.
        const qsizetype linesBefore = program.simulator().device()->received.size();

        if (action == QLatin1String("close")) {
            program.window->close();
        } else if (action == QLatin1String("Open")) {
            program.click("OpenBtn");
        } else {
            program.click("ReadBtn");
            program.transferEnded();
        }
        QCOMPARE(program.dialogs->saveQuestions,
                 QStringList{QStringLiteral("The cell list has been changed. Save the changes?")});

        const bool goesOn = answer != int(WindowDialogs::Answer::Cancel);
        // Save writes the list to its file first; the others leave the file alone.
        const Result<Measurand_list> saved = LoadUcdFile(program.file(), cp1251, 5);
        // For Save the file is loaded and compared as a list. For the other answers its bytes are
        // compared, which would also show a file written again with the same cells.
        if (answer == int(WindowDialogs::Answer::Save))
            QCOMPARE(*saved, changed);
        else
            QCOMPARE(readFile(program.file()), fileBefore);
        if (action == QLatin1String("close")) {
            QCOMPARE(program.window->isVisible(), !goesOn);
        } else if (action == QLatin1String("Open")) {
            // One comparison covers the three answers: the changed list stays in the window
            // exactly when the answer was Cancel, and was replaced by the two cells of the other
            // file when it was Save or Discard.
            QCOMPARE(program.window->document().cells() == changed, !goesOn);
        } else {
            QCOMPARE(program.simulator().device()->received.size() > linesBefore, goesOn);
            QCOMPARE(program.window->document().cells() == changed, !goesOn);
        }
        if (!goesOn) {
            QVERIFY(program.window->isWindowModified());
            QCOMPARE(program.downButton(), 2);
        }
    }

    void nothingIsAskedForAnUneditedList() {
        Editing program;
        // The prepared answer is still the list's own file. Open, Read, Write and close follow one
        // another, and since each leaves an unmodified list behind, none of them has a reason to
        // ask.
        program.click("OpenBtn");
        program.click("ReadBtn");
        QVERIFY(program.transferEnded());
        program.click("WriteBtn");
        QVERIFY(program.transferEnded());
        program.window->close();
        QVERIFY(program.dialogs->saveQuestions.isEmpty());
        QVERIFY(!program.window->isVisible());
    }

    void fitFromMeasurements() {
        Editing program;
        // Kept to build the expected cell from, and to show after each Undo that the list is the
        // opened one again.
        const Measurand_list opened = program.window->document().cells();
        program.trigger("FitAct");
        FitDialog *fit = program.window->views().fitView();
        QVERIFY(fit && fit->isVisible());
        auto child = [&](const char *name) {
            return fit->findChild<QWidget *>(QString::fromLatin1(name));
        };
        // Without points there is no fit, and so nothing to put into a cell.
        QVERIFY(!child("FitUseBtn")->isEnabled());

        // Cells copied from a spreadsheet with decimal commas: four points on 0.5 + 2ρ − ρ².
        QGuiApplication::clipboard()->setText(QStringLiteral("1,0\t1,5\n1,5\t1,25\n2,0\t0,5\n"
                                                             "2,5\t-0,75\n"));
        QTest::mouseClick(child("FitPasteBtn"), Qt::LeftButton);
        auto *table = fit->findChild<QTableWidget *>(QStringLiteral("FitTable"));
        QCOMPARE(table->rowCount(), 5); // the points and an empty row for the next
        // The decimal comma was understood as such: "1,5" became the number 1.5 and is shown with
        // a point.
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("1.5"));
        // Each degree tells its largest residual with the coefficients the instrument holds.
        auto *second = fit->findChild<QRadioButton *>(QStringLiteral("FitDegree2"));
        QCOMPARE(second->text(), QStringLiteral("Degree 2"));
        auto residual = [&](int degree) {
            return fit->findChild<QLabel *>(QStringLiteral("FitResidual%1").arg(degree))->text();
        };
        // A straight line cannot pass through four points of a parabola, so a residual remains.
        // Degree 2 describes them exactly and leaves 0.
        QVERIFY2(residual(1).startsWith(QStringLiteral("max |residual| 0.")),
                 qPrintable(residual(1)));
        QCOMPARE(residual(2), QStringLiteral("max |residual| 0"));
        // A click on the button's mark, as a person's would land.
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(8, second->height() / 2));
        QCOMPARE(fit->degree(), 2);
        // Columns 0 and 1 hold the density and the value, column 2 the fitted value and column 3
        // the residual. Row 3 is the point at 2.5, where 0.5 + 5 − 6.25 = -0.75.
        QCOMPARE(table->item(3, 2)->text(), QStringLiteral("-0.75"));
        QCOMPARE(table->item(3, 3)->text(), QStringLiteral("0"));
        // The coefficients run from the constant upwards, and the powers above the chosen degree
        // are filled with zeros.
        QCOMPARE(fit->currentFit()->coefficients, (Measurand::Coefficients{0.5f, 2, -1, 0, 0}));

        // A point typed anew: the fit follows.
        table->item(3, 1)->setText(QStringLiteral("-0.5"));
        QVERIFY(residual(2) != QStringLiteral("max |residual| 0"));
        QVERIFY(table->item(3, 3)->text() != QStringLiteral("0"));
        table->item(3, 1)->setText(QStringLiteral("-0.75"));
        QCOMPARE(residual(2), QStringLiteral("max |residual| 0"));

        // The dialog names the cell Use goes to and the coefficient texts it puts there; it
        // follows the selection, and says so.
        auto label = [&](const char *name) {
            return fit->findChild<QLabel *>(QString::fromLatin1(name))->text();
        };
        QCOMPARE(label("FitTargetLbl"),
                 QStringLiteral("Use puts these coefficients into cell 2 (cell 2):"));
        // A row per power, each text whole on its line.
        const QStringList coefficients{"5E-01", "2E+00", "-1E+00", "0E+00", "0E+00"};
        // The texts are in the notation of the instrument, with powers counted from 0, and the two
        // unused powers appear as zeros instead of being left out.
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(label(QStringLiteral("FitCoef%1").arg(k).toLatin1().constData()),
                     coefficients[k]);
        }
        auto *grid = qobject_cast<QGridLayout *>(
            fit->findChild<QWidget *>(QStringLiteral("FitCoefficients"))->layout());
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 5);
        // Row 3 belongs to the third power, as the rows begin with the constant.
        QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(3, 0)->widget())->text(),
                 QStringLiteral("\u03C1\u00B3"));
        program.clickCell(1);
        QCOMPARE(label("FitTargetLbl"),
                 QStringLiteral("Use puts these coefficients into cell 1 (cell 1):"));
        // Deleting the selected cell leaves none selected, so the dialog has no target: it asks
        // for one and disables Use, although the fit itself is still good.
        program.click("DelBtn");
        QCOMPARE(label("FitTargetLbl"),
                 QStringLiteral("Select the cell that takes the coefficients."));
        QVERIFY(!child("FitUseBtn")->isEnabled());
        program.trigger("UndoAct");
        QCOMPARE(program.window->document().cells(), opened);
        program.clickCell(2);
        QVERIFY(child("FitUseBtn")->isEnabled());

        // Use: the cell named takes the coefficients, as one step that Undo takes back.
        QTest::mouseClick(child("FitUseBtn"), Qt::LeftButton);
        // The expected cell is the opened one with its five coefficients replaced, so a caption or
        // unit touched by Use would fail the comparison.
        Measurand expected = opened.item(1);
        for (int k = 0; k < 5; ++k)
            expected.setCoef(k, Measurand::Coefficients{0.5f, 2, -1, 0, 0}[static_cast<size_t>(k)]);
        QCOMPARE(program.window->document().cells().item(1), expected);
        QCOMPARE(program.edit("edX1")->text(), QStringLiteral("2E+00"));
        QVERIFY(program.window->document().isModified());
        QCOMPARE(StatusText(*program.window, 1),
                 QStringLiteral("Cell 2 \u2190 fit, degree %1").arg(fit->degree()));
        // Said in the dialog too, where the operator looks.
        QCOMPARE(fit->findChild<QLabel *>(QStringLiteral("FitMessage"))->text(),
                 StatusText(*program.window, 1));
        // A single Undo has to restore all the coefficients, and with them the unmodified state,
        // as the list is then that of the file again.
        program.trigger("UndoAct");
        QCOMPARE(program.window->document().cells(), opened);
        QVERIFY(!program.window->document().isModified());

        // A row that does not hold two numbers is named, and nothing can be used.
        table->item(1, 1)->setText(QStringLiteral("x"));
        QCOMPARE(fit->findChild<QLabel *>(QStringLiteral("FitMessage"))->text(),
                 QStringLiteral("Row 2: a density and a value are needed."));
        QVERIFY(!child("FitUseBtn")->isEnabled());

        // Over densities a millionth of a millionth apart, degree 4 cannot be held by the
        // instrument: it alone says so, and the other degrees can still be used.
        QTest::mouseClick(child("FitClearBtn"), Qt::LeftButton);
        QString narrow;
        for (int i = 0; i < 8; ++i) {
            // With 17 significant digits a double survives being written as text. With fewer the
            // densities, 1e-12 apart, would all read as 1. The values rise unevenly (10, 10.6,
            // 11.2, 10.3), so no degree comes out as trivial.
            narrow += QString::number(1 + i * 1e-12, 'g', 17) + u'\t' +
                      QString::number(10 + (i % 3) * 0.5 + i * 0.1, 'g', 17) + u'\n';
        }
        QGuiApplication::clipboard()->setText(narrow);
        QTest::mouseClick(child("FitPasteBtn"), Qt::LeftButton);
        QCOMPARE(table->rowCount(), 9);
        // The densities span only 7e-12, so a coefficient of the fourth power is of the order of 1
        // / (7e-12)⁴, about 4e44, while a float ends near 3.4e38. Degree 4 therefore shows no
        // residual at all.
        QCOMPARE(residual(4), QString());
        QVERIFY2(residual(1).startsWith(QStringLiteral("max |residual| ")),
                 qPrintable(residual(1)));
        fit->setDegree(4);
        QVERIFY(!child("FitUseBtn")->isEnabled());
        QVERIFY2(fit->findChild<QLabel *>(QStringLiteral("FitMessage"))
                     ->text()
                     .contains(QStringLiteral("degree 4 lie beyond the instrument's numbers")),
                 qPrintable(fit->findChild<QLabel *>(QStringLiteral("FitMessage"))->text()));
        // Going back to a lower degree makes Use available again, so the refusal belongs to the
        // chosen degree and not to the points.
        fit->setDegree(1);
        QVERIFY(child("FitUseBtn")->isEnabled());
    }

    void plotFollowsTheSelectedCell() {
        Program program("[Plot]\nMin=0.5\nMax=1.5\n");
        program.click("AddBtn");
        program.clickCell(1);
        // The curve is -3.5 + 1000ρ + 0.0015ρ⁴, with coefficients of very different sizes and both
        // signs.
        program.apply({{"edX0", QStringLiteral("-3.5")},
                       {"edX1", QStringLiteral("1000")},
                       {"edX4", QStringLiteral("1.5e-3")},
                       {"edUnit", QStringLiteral("kg/m^3")}});
        Choose(program.find<QAction>("PlotAct"));
        PlotView *plot = program.window->views().plotView();
        QVERIFY(plot && plot->isVisible());
        QCOMPARE(plot->from(), 0.5); // the range of the settings
        QCOMPARE(plot->to(), 1.5);
        const std::vector<CurvePoint> &points = plot->points();
        QCOMPARE(static_cast<int>(points.size()), PlotView::kSamples);
        // The first and last samples lie exactly on the ends of the range, so the curve fills it
        // from edge to edge.
        QCOMPARE(points.front().density, 0.5);
        QCOMPARE(points.back().density, 1.5);
        const Measurand &cell = program.window->document().cells().item(0);
        for (const CurvePoint &point : points) {
            // A sample may have no value, so its presence is checked before it is read. The
            // expected value comes from the stored coefficients and not from the typed texts.
            QVERIFY(point.value);
            QCOMPARE(*point.value, EvalCoefficients(cell.getCoefs(), point.density));
        }

        // It follows Apply and the selection; with no cell selected it has nothing to draw.
        program.apply({{"edX4", QStringLiteral("0")}, {"edX0", QStringLiteral("0")}});
        QVERIFY(plot->points().back().value);
        // With the constant and the fourth power removed only 1000ρ is left, which is 1500 at the
        // upper end of 1.5.
        QCOMPARE(*plot->points().back().value, 1500.0);
        program.click("DelBtn");
        QVERIFY(plot->points().empty());
    }
    void plotsShowRoundTicksWithRoomForEveryLabel_data() {
        // The axis names and their widths differ between the languages, so the room for the labels
        // is checked in both.
        QTest::addColumn<QByteArray>("settings");
        QTest::addRow("en") << QByteArray();
        QTest::addRow("ru") << QByteArray("[UC]\nLang=ru\n");
    }

    void plotsShowRoundTicksWithRoomForEveryLabel() {
        QFETCH(QByteArray, settings);
        Program program(settings, true, true);
        program.click("AddBtn");
        program.clickCell(1);
        // Values from 120.92 to 198.9 over the default densities.
        program.apply({{"edX0", QStringLiteral("87.5")},
                       {"edX1", QStringLiteral("55.7")},
                       {"edUnit", QStringLiteral("kg/m^3")}});
        Choose(program.find<QAction>("PlotAct"));
        PlotView *plot = program.window->views().plotView();
        QVERIFY(plot && plot->isVisible());
        QVERIFY2(plotFaults(plot).isEmpty(), qPrintable(plotFaults(plot).join(u'\n')));
        const std::optional<PlotView::Layout> layout = plot->layout();
        // The default densities run from 0.6 to 2.0, and the outermost ticks fall on these very
        // ends.
        QCOMPARE(layout->densityTicks.values.front(), 0.6);
        QCOMPARE(layout->densityTicks.values.back(), 2.0);
        QCOMPARE(layout->valueAxis.text, QStringLiteral("kg/m\u00B3"));
        // The values are 87.5 + 55.7 · 0.6 = 120.92 at one end and 87.5 + 55.7 · 2 = 198.9 at the
        // other. The tick range has to enclose both, or the curve would leave the drawing.
        QVERIFY(layout->valueTicks.low <= 120.92 && layout->valueTicks.high >= 198.9);
        // Smaller and larger, the labels still find room.
        for (const QSize size : {QSize(420, 300), QSize(1200, 800)}) {
            plot->resize(size);
            QVERIFY2(plotFaults(plot).isEmpty(), qPrintable(plotFaults(plot).join(u'\n')));
        }

        // The fit dialog's plot, with its value axis named in the window's language.
        program.window->views().showFit();
        FitDialog *fit = program.window->views().fitView();
        QGuiApplication::clipboard()->setText(
            QStringLiteral("0.99823\t0\n1.03814\t10\n1.08096\t20\n1.12698\t30\n"));
        QTest::mouseClick(fit->findChild<QWidget *>(QStringLiteral("FitPasteBtn")), Qt::LeftButton);
        fit->setDegree(2);
        auto *fitPlot = fit->findChild<PlotView *>();
        QVERIFY(fitPlot->layout());
        QVERIFY2(plotFaults(fitPlot).isEmpty(), qPrintable(plotFaults(fitPlot).join(u'\n')));
        // The value axis carries the unit of the cell Use goes to.
        QCOMPARE(fitPlot->layout()->valueAxis.text,
                 DisplayUnit(program.window->document().selectedCell()->getUnit()));
    }

    void fitTableShowsEachColumnInOneNotation() {
        Program program;
        program.window->views().showFit();
        FitDialog *fit = program.window->views().fitView();
        auto *table = fit->findChild<QTableWidget *>(QStringLiteral("FitTable"));
        // Residuals of other sizes for each degree.
        QGuiApplication::clipboard()->setText(
            QStringLiteral("0.99823\t0\n1.03814\t10\n1.08096\t20\n1.12698\t30\n1.17648\t40.5\n"));
        QTest::mouseClick(fit->findChild<QWidget *>(QStringLiteral("FitPasteBtn")), Qt::LeftButton);
        // Five points allow a fit of each of these degrees, and going through them in one dialog
        // also shows that the columns are written anew when the degree changes.
        for (int degree = 1; degree <= 3; ++degree) {
            fit->setDegree(degree);
            QVERIFY(fit->currentFit());
            for (int column : {2, 3}) {
                QStringList texts;
                for (int row = 0; row < 5; ++row)
                    texts << table->item(row, column)->text();
                // The texts of a column are made from all its numbers together, since the notation
                // has to suit the largest and the smallest of them. They cannot be checked one
                // cell at a time.
                const QStringList expected = ColumnNumbers(
                    column == 2 ? fit->currentFit()->fitted : fit->currentFit()->residuals);
                QCOMPARE(texts, expected);
                // One notation and one count of decimals down the column.
                const bool scientific = texts.front().contains(u'e');
                // The part before the exponent is cut at the decimal point and what follows is
                // counted: "1.25e-03" gives "25" and so 2, a text without a point gives 0. The
                // first row sets the measure for the others.
                const qsizetype decimals =
                    texts.front().section(u'e', 0, 0).section(u'.', 1).size();
                for (const QString &text : texts) {
                    QCOMPARE(text.contains(u'e'), scientific);
                    QCOMPARE(text.section(u'e', 0, 0).section(u'.', 1).size(), decimals);
                }
            }
            // The empty row for the next point shows nothing.
            QCOMPARE(table->item(5, 3)->text(), QString());
        }
    }
};

KESTA_WINDOW_TEST_MAIN(WindowEditingTest)

#include "test_window_editing.moc"
