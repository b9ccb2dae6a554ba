#pragma once

// The window's menu bar and tool bar: each command with its shortcut, named by the key under
// which the language file holds its text. The window connects them to its handlers.

#include "files/language_texts.h"

#include <QObject>

#include <utility>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;
class QUndoStack;

// Threads: the window's thread.
class WindowMenus : public QObject {
    Q_OBJECT

public:
    // Builds both bars into `window`; Edit's Undo and Redo act on `history`.
    WindowMenus(QMainWindow *window, QUndoStack &history);
    void applyLanguage(const LanguageTexts &texts);

    // A command of the menu bar by its key ("OpenAct", "FitAct", …).
    QAction *action(const char *key) const;
    // The tool bar's progress of a transfer: shown from the hand-over of a job to its end, a
    // tenth of the bar each tenth of a second.
    void showProgress(bool shown);
    // The Instrument commands and the tool bar's Read and Write: usable while an instrument is
    // in use and no station runs.
    void setTransfersEnabled(bool enabled);

    QToolButton *OpenBtn = nullptr;
    QToolButton *SaveBtn = nullptr;
    QToolButton *ReadBtn = nullptr;
    QToolButton *WriteBtn = nullptr;
    QProgressBar *ProgressBar = nullptr;
    // File > Recent files: its items are the window's files' to fill.
    QMenu *RecentMenu = nullptr;

private:
    void TimerTimer();
    void buildMenuBar(QMainWindow *window, QUndoStack &history);
    void buildToolBar(QMainWindow *window);

    std::vector<std::pair<QAction *, QString>> texts; // action or menu and its text key
    QAction *progressAction = nullptr;                // shows and hides the bar in the toolbar
    QTimer *Timer = nullptr;                          // the progress's pace
};
