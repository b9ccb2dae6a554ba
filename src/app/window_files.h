#pragma once

// The window's files: Open's and Save's dialogs and the .ucd files they read and write, a file
// dropped on the window, the recent files, the window's title, and what the window remembers
// between runs (its place, the recent files, the last folder) in its state file.

#include "files/cell_reading.h"
#include "files/codepage.h"
#include "files/language_texts.h"
#include "files/window_state.h"
#include "window_context.h"

#include <QObject>

#include <functional>

class QMenu;
class QToolButton;

// Threads: the window's thread.
class WindowFiles : public QObject {
    Q_OBJECT

public:
    // `recentMenu` is File > Recent files; `appDir` the program's folder, ending with a separator
    // (a Data folder beside it comes first); `open` opens a file as Open does once it is chosen
    // (the window's own handler).
    WindowFiles(const WindowContext &window, QMenu *recentMenu, const QString &appDir,
                std::function<bool(const QString &)> open);
    void applyLanguage(const LanguageTexts &texts);
    // The code page of the files and the number of cells a list may hold, from the settings.
    void configure(CodePage codePage, uint32_t maxCells);
    // Reads the state file; true when it puts the window where it stood when last closed.
    bool restoreState();
    // Keeps the window's place, the recent files and the last folder in the state file.
    void keepState();

    // Open's dialog, once a changed list may be set aside: the file chosen, or empty.
    QString askOpenFile();
    // Reads `file` as the working list, as one step of the history named by Open; a file that
    // cannot be read is told in the error box and nothing changes.
    bool load(const QString &file);
    // Save As asks for the file; Save writes the list's own file without asking when it has one.
    void saveAs();
    void save();
    // Asks before a changed list is set aside: true when the caller may go on (nothing to ask,
    // Discard, or Save and the save succeeded).
    bool maySetListAside();
    // A list a file or the instrument holds becomes the working list, its first cell selected, as
    // a step of the history named `what`; it is not modified.
    void takeList(Measurand_list cells, const QString &file, const QString &what);
    // The title: the list's file, "*" while it is modified, and `note` after them (the simulated
    // instrument's mark).
    void showTitle();
    void setTitleNote(const QString &note);

protected:
    // A .ucd file dropped on the window is opened.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool saveTo(const QString &name);
    QString dialogFolder() const;
    void rememberFile(const QString &file);
    void updateRecentMenu();
    void openRecentFile(const QString &file);
    // The status bar's button that lists the fields of the file read last that were taken
    // otherwise than the file writes them: shown while there are such notes.
    void showFieldNotesButton();
    void showFieldNotes();

    WindowContext window;
    QMenu *recentMenu;
    QString appDir;
    std::function<bool(const QString &)> open;
    CodePage codePage = CodePage::defaultPage();
    uint32_t maxCells = 0;
    LanguageTexts texts;
    QString openFilter;
    QString saveFilter;
    QString openStep; // the name of Open's step in the list's history
    QString titleNote;
    QString statePath;
    WindowState state;
    // The fields of the file opened last that were taken otherwise than it writes them.
    FieldNotes fieldNotes;
    QToolButton *FieldNotesBtn = nullptr;
};
