/*
 * Builds the window's menu bar and tool bar, and later sets their texts, enabled state and
 * progress display. Menu items are made without text and stored with a key; applyLanguage() fills
 * in the words, so it has to run before the labels can be read. The same key finds an item again
 * through action(). Apart from undo and redo following the history's state, nothing here connects
 * an item or button to the work it stands for.
 */
#include "window_menus.h"

#include "app/widgets/control_making.h"
#include "app/widgets/pictures.h"
#include "backends/usb_access.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>

WindowMenus::WindowMenus(QMainWindow *window, QUndoStack &history) : QObject(window) {
    buildMenuBar(window, history);
    buildToolBar(window);
}

void WindowMenus::buildMenuBar(QMainWindow *window, QUndoStack &history) {
    QMenuBar *bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    // A menu's title belongs to its menuAction(), so storing that action lets applyLanguage()
    // retitle menus and plain items in one loop. The key also serves as the object name.
    auto menu = [&](const char *key) {
        QMenu *added = bar->addMenu(QString());
        added->setObjectName(QString::fromLatin1(key));
        texts.emplace_back(added->menuAction(), QString::fromLatin1(key));
        return added;
    };
    auto action = [&](QMenu *into, const char *key, QList<QKeySequence> keys = {}) {
        QAction *added = into->addAction(QString());
        added->setObjectName(QString::fromLatin1(key));
        added->setShortcuts(keys);
        texts.emplace_back(added, QString::fromLatin1(key));
        return added;
    };

    QMenu *file = menu("FileMenu");
    action(file, "OpenAct", {QKeySequence::Open});
    action(file, "SaveAct", {QKeySequence::Save});
    action(file, "SaveAsAct", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    action(file, "ExportPdfAct");
    file->addSeparator();
    // Made by hand because the menu helper adds to the menu bar, while this one sits inside the
    // file menu. It gets no entries here. Qt menus hide their items' tool tips unless told
    // otherwise.
    RecentMenu = file->addMenu(QString());
    RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
    RecentMenu->setToolTipsVisible(true);
    texts.emplace_back(RecentMenu->menuAction(), QStringLiteral("RecentMenu"));
    file->addSeparator();
    action(file, "QuitAct", {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    QMenu *edit = menu("EditMenu");
    QAction *undo = action(edit, "UndoAct", {QKeySequence::Undo});
    QAction *redo = action(
        edit, "RedoAct",
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The stack signals only changes, so the state before the first change has to be set here; it
    // matches an empty history.
    undo->setEnabled(false);
    redo->setEnabled(false);
    // What Undo and Redo do is the window's: they first ask about edits not yet applied.
    connect(&history, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(&history, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    edit->addSeparator();
    action(edit, "FitAct");

    QMenu *instrument = menu("InstrumentMenu");
    action(instrument, "ReadAct", {QKeySequence(Qt::Key_F5)});
    action(instrument, "WriteAct", {QKeySequence(Qt::Key_F6)});
    action(instrument, "CompareAct", {QKeySequence(Qt::SHIFT | Qt::Key_F5)});
    instrument->addSeparator();
    action(instrument, "SimulatorAct");
    action(instrument, "StationAct");
    action(instrument, "HistoryAct", {QKeySequence(Qt::CTRL | Qt::Key_H)});

    QMenu *view = menu("ViewMenu");
    action(view, "PlotAct", {QKeySequence(Qt::CTRL | Qt::Key_P)});

    QMenu *help = menu("HelpMenu");
    action(help, "GuideAct", {QKeySequence::HelpContents});
    action(help, "AboutAct");
    // The key is supplied by UsbAccessActionKey(), so a lookup of this item through action() needs
    // that same value.
    action(help, UsbAccessActionKey());
}

void WindowMenus::buildToolBar(QMainWindow *window) {
    auto *bar = make<QToolBar>(window, "ToolBar");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    auto button = [bar](const char *name, const QIcon &icon) {
        auto *tool = make<QToolButton>(bar, name);
        tool->setIcon(icon);
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tool->setMinimumWidth(90);
        bar->addWidget(tool);
        return tool;
    };
    OpenBtn = button("OpenBtn", Pictures::open());
    SaveBtn = button("SaveBtn", Pictures::save());
    // A separator is added as an action; the widget that the tool bar made for it has to be
    // fetched before it can be named.
    bar->widgetForAction(bar->addSeparator())->setObjectName(QStringLiteral("ToolButton3"));
    ReadBtn = button("ReadBtn", Pictures::read());
    WriteBtn = button("WriteBtn", Pictures::write());
    ProgressBar = make<QProgressBar>(bar, "ProgressBar");
    ProgressBar->setFixedSize(215, 22);
    // Ten steps, one for each 100 ms tick of the timer below; changing either number changes how
    // long the bar takes to fill.
    ProgressBar->setRange(0, 10);
    ProgressBar->setTextVisible(false);
    // A widget in a toolbar is shown and hidden through its action.
    progressAction = bar->addWidget(ProgressBar);
    Timer = new QTimer(window);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, &WindowMenus::TimerTimer);
    progressAction->setVisible(false);
    window->addToolBar(Qt::TopToolBarArea, bar);
}

void WindowMenus::applyLanguage(const LanguageTexts &language) {
    auto text = [&](const char *key) { return language.control(QString::fromLatin1(key)); };
    OpenBtn->setText(text("OpenBtn"));
    SaveBtn->setText(text("SaveBtn"));
    // The tool bar's Save always asks for the file, as Save As does, and says so.
    SaveBtn->setToolTip(QString(text("SaveAsAct")).remove(u'&'));
    ReadBtn->setText(text("ReadBtn"));
    WriteBtn->setText(text("WriteBtn"));
    // Each label is looked up by its stored key, so calling this again with another language
    // replaces every menu text.
    for (const auto &[item, key] : texts)
        item->setText(language.control(key));
}

// Searches the stored pairs in order for an exact match. An unknown key stops a build with
// assertions and gives null in one without them, and setTransfersEnabled() uses the result without
// testing it, so a renamed key must be changed there too.
QAction *WindowMenus::action(const char *key) const {
    const QString name = QString::fromLatin1(key);
    for (const auto &[item, itemKey] : texts) {
        if (itemKey == name)
            return item;
    }
    Q_ASSERT_X(false, "WindowMenus::action", key);
    return nullptr;
}

void WindowMenus::showProgress(bool shown) {
    // A new job starts from empty; an ended one leaves the bar as it stood.
    if (shown) {
        // Reset before the timer starts, so a second job does not begin with the bar filled by the
        // first.
        ProgressBar->setValue(0);
        Timer->start();
    } else {
        Timer->stop();
    }
    progressAction->setVisible(shown);
}

// Runs on each timer tick, which comes only between showProgress(true) and showProgress(false).
// The value is capped at the maximum: 9 becomes 10, and at 10 the sum 11 is cut back to 10.
void WindowMenus::TimerTimer() {
    // The bar shows elapsed time: full after one second, then full until the job ends.
    ProgressBar->setValue(std::min(ProgressBar->value() + 1, ProgressBar->maximum()));
}

// The tool buttons are separate widgets, not views of the menu actions, so both have to be
// switched to stay in step. Compare has a menu item only.
void WindowMenus::setTransfersEnabled(bool enabled) {
    ReadBtn->setEnabled(enabled);
    WriteBtn->setEnabled(enabled);
    for (const char *key : {"ReadAct", "WriteAct", "CompareAct"})
        action(key)->setEnabled(enabled);
}
