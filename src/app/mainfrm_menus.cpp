// The menu bar with its shortcuts, the Help boxes and the plot of f(ρ).

#include "about_text.h"
#include "base/number_text.h"
#include "device/hidapi/udev_rule.h"
#include "fit_dialog.h"
#include "history_dialog.h"
#include "main.h"
#include "model/display_view.h"
#include "plot_view.h"
#include "window_placement.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>
#include <QUndoStack>

// Menus and actions are created with empty texts. Each one is paired with its key in menuTexts,
// and the key also serves as its object name, so a new entry made through the two helpers needs
// only a key.
void TMainFrm::buildMenuBar() {
    // The undo and redo handlers capture this pointer, so the list must exist before the menus are
    // built.
    QUndoStack *history = &list->history();

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    auto menu = [&](const char *key) {
        QMenu *added = bar->addMenu(QString());
        added->setObjectName(QString::fromLatin1(key));
        menuTexts.emplace_back(added->menuAction(), QString::fromLatin1(key));
        return added;
    };
    // The window is the connection's context, so the handlers go with it. An empty key list gives
    // an action without a shortcut.
    auto action = [&](QMenu *into, const char *key, QList<QKeySequence> keys, auto handler) {
        QAction *added = into->addAction(QString());
        added->setObjectName(QString::fromLatin1(key));
        added->setShortcuts(keys);
        connect(added, &QAction::triggered, this, handler);
        menuTexts.emplace_back(added, QString::fromLatin1(key));
        return added;
    };

    QMenu *file = menu("FileMenu");
    action(file, "OpenAct", {QKeySequence::Open}, [this] { OpenBtnClick(); });
    action(file, "SaveAct", {QKeySequence::Save}, [this] { SaveActClick(); });
    action(file, "SaveAsAct", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
           [this] { SaveBtnClick(); });
    file->addSeparator();
    RecentMenu = file->addMenu(QString());
    RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
    // QMenu does not show its actions' tooltips unless told to.
    RecentMenu->setToolTipsVisible(true);
    menuTexts.emplace_back(RecentMenu->menuAction(), QStringLiteral("RecentMenu"));
    file->addSeparator();
    // Quit goes through closeEvent, so its questions about transfers, edits and a changed list
    // still apply, and the window may stay open.
    action(file, "QuitAct", {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); });

    QMenu *edit = menu("EditMenu");
    QAction *undo = action(edit, "UndoAct", {QKeySequence::Undo}, [history] { history->undo(); });
    QAction *redo =
        action(edit, "RedoAct",
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
               [history] { history->redo(); });
    // The stack signals only changes, so the state at the start, with nothing to undo or redo, is
    // set by hand.
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(history, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(history, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    edit->addSeparator();
    action(edit, "FitAct", {}, [this] { showFit(); });

    QMenu *instrument = menu("InstrumentMenu");
    // Read, Write and Compare are kept in members because setTransfersEnabled switches them later.
    ReadAct = action(instrument, "ReadAct", {QKeySequence(Qt::Key_F5)}, [this] { ReadBtnClick(); });
    WriteAct =
        action(instrument, "WriteAct", {QKeySequence(Qt::Key_F6)}, [this] { WriteBtnClick(); });
    CompareAct = action(instrument, "CompareAct", {QKeySequence(Qt::SHIFT | Qt::Key_F5)},
                        [this] { CompareActClick(); });
    instrument->addSeparator();
    action(instrument, "StationAct", {}, [this] { showStation(); });
    action(instrument, "HistoryAct", {QKeySequence(Qt::CTRL | Qt::Key_H)},
           [this] { showHistory(); });

    QMenu *view = menu("ViewMenu");
    action(view, "PlotAct", {QKeySequence(Qt::CTRL | Qt::Key_P)}, [this] { showPlot(); });

    QMenu *help = menu("HelpMenu");
    action(help, "AboutAct", {}, [this] {
        dialogs->information(this, QStringLiteral("KESTA-9 UC"), AboutText(languageTexts, appDir));
    });
    action(help, "UsbAccessAct", {}, [this] {
        dialogs->information(this, QStringLiteral("KESTA-9 UC"), UsbAccessHelp(appDir));
    });
}

// A running station overrides the caller: true still leaves the transfers off. The instrument box
// depends on the station alone, so false without a station leaves it usable.
void TMainFrm::setTransfersEnabled(bool enabled) {
    // While the station runs, the instrument is its own.
    enabled = enabled && !isStationRunning();
    InstrumentBox->setEnabled(!isStationRunning());
    // The casts give the braced list the single element type it needs.
    for (QWidget *button : {static_cast<QWidget *>(ReadBtn), static_cast<QWidget *>(WriteBtn)})
        button->setEnabled(enabled);
    ReadAct->setEnabled(enabled);
    WriteAct->setEnabled(enabled);
    CompareAct->setEnabled(enabled);
    // The dialog may not be built yet; showHistory then takes the state from ReadAct.
    if (historyDialog)
        historyDialog->setCompareEnabled(enabled);
}

void TMainFrm::showPlot() {
    if (!plot) {
        plot = new PlotView(this, plotFrom, plotTo);
        plot->setTexts(plotFromText, plotToText, Messages().rsNoCellSelected,
                       languageTexts.control(QStringLiteral("DensityUnit")));
        // The first time beside the window, so that the curve and the editor are both in view.
        plot->adjustSize();
        // The size passed on is the one adjustSize has just set. Without a screen the plot is not
        // moved.
        if (const QScreen *screen = this->screen())
            plot->move(PlaceBeside(frameGeometry(), plot->frameGeometry().size(),
                                   screen->availableGeometry()));
    }
    // This comes after the creation, since updatePlot does nothing while there is no plot.
    updatePlot();
    plot->show();
    plot->raise();
}

void TMainFrm::showFit() {
    if (!fit) {
        fit = new FitDialog(this, languageTexts, *dialogs,
                            [this](const Measurand::Coefficients &c) { useFit(c); });
    }
    updateFitTarget();
    fit->show();
    fit->raise();
}

void TMainFrm::updateFitTarget() {
    // The dialog follows the selection, and says so: Use goes to the cell it names.
    if (!fit)
        return;
    const Measurand *cell = list->selectedCell();
    // Cells are counted from 0 but named from 1: index 4 is told as 5, and no selection (-1) as 0
    // with an empty caption.
    fit->setTarget(list->selected() + 1, cell ? cell->getCaption() : QString());
}

// Pending edits are settled first, because applying them changes the same cell and refilling the
// editor below would overwrite them.
void TMainFrm::useFit(const Measurand::Coefficients &coefficients) {
    if (!mayDropEdits())
        return;
    if (!list->selectedCell()) {
        dialogs->error(fit, Messages().rsFitNoCell);
        return;
    }
    // The text names the undo step, so the mnemonic mark is taken out: "&Use" would become "Use".
    list->change(languageTexts.control(QStringLiteral("FitUse")).remove(u'&'),
                 [&](ListDocument::State &state) {
                     state.cells.item(static_cast<size_t>(state.selected)).setCoefs(coefficients);
                 });
    // The cell is fetched again after the change, so the editor and the preview show what the list
    // now holds.
    const Measurand &cell = *list->selectedCell();
    CellToEdits(cell);
    ShowDisplayView(cell);
    updateTitle();
    updatePendingMark();
    updatePlot();
}

void TMainFrm::updatePlot() {
    if (!plot)
        return;
    const Measurand *cell = list->selectedCell();
    // The plot is given a copy of the cell, or nullopt when none is selected, together with the
    // density from the preview.
    plot->showCell(cell ? std::optional<Measurand>(*cell) : std::nullopt, preview->density());
}
