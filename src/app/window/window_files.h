#pragma once

// The window's files: Open's and Save's dialogs and the .ucd files they read and write, a file
// dropped on the window, the recent files, the window's title, and what the window remembers
// between runs (its place, the recent files, the last folder) in its state file.

#include "base/codepage.h"
#include "files/cell_reading.h"
#include "files/language_texts.h"
#include "files/window_state.h"
#include "window_context.h"

#include <QObject>

class QMenu;
class QToolButton;

// Threads: the window's thread.
class WindowFiles : public QObject {
    Q_OBJECT

public:
    // `recentMenu` is File > Recent files; `appDir` the program's folder, ending with a separator
    // (a Data folder beside it comes first). The title follows the document's file and mark.
    WindowFiles(const WindowContext &window, QMenu *recentMenu, const QString &appDir);
    void applyLanguage(const LanguageTexts &texts);
    // The code page of the files and the number of cells a list may hold, from the settings.
    void configure(CodePage codePage, uint32_t maxCells);
    // Reads the state file; true when it puts the window where it stood when last closed.
    bool restoreState();
    // Keeps the window's place, the recent files and the last folder in the state file.
    void keepState();

    // Open: once edits not yet applied and a changed list may be set aside, the file chosen in
    // Open's dialog is read as the working list.
    void OpenBtnClick();
    // Reads `file` (made absolute) as the working list, as one step of the history named by Open;
    // a file that cannot be read is told in the error box and nothing changes. For a file named
    // on the command line or dropped on the window, and Open once the file is chosen.
    bool openFile(const QString &file);
    // Save As asks for the file, offering the list's own name, or one after the instrument the
    // list was read from; Save writes the list's own file without asking when it has one.
    void SaveBtnClick();
    void save();
    // Asks before a changed list is set aside: true when the caller may go on (nothing to ask,
    // Discard, or Save and the save succeeded).
    bool maySetListAside();
    // The instrument's list becomes the working list, its first cell selected, as a step of the
    // history named `what`; it is not modified, and Save As offers a name after `serial`.
    void takeRead(Measurand_list cells, const QString &serial, const QString &what);
    // The title says `note` after the list's name (the simulated instrument's mark).
    void setTitleNote(const QString &note);

protected:
    // A .ucd file dropped on the window is opened.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The title: the list's file, "*" while it is modified, and the note after them.
    void showTitle();
    bool saveTo(const QString &name);
    // A list the instrument or a file holds becomes the working list.
    void takeList(Measurand_list cells, const QString &file, const QString &what);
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
    CodePage codePage = CodePage::defaultPage();
    uint32_t maxCells = 0;
    LanguageTexts texts;
    QString openFilter;
    QString saveFilter;
    QString openStep; // the name of Open's step in the list's history
    QString titleNote;
    // What Save As offers for a list that belongs to no file (after a Read).
    QString offeredName;
    QString statePath;
    WindowState state;
    // The fields of the file opened last that were taken otherwise than it writes them.
    FieldNotes fieldNotes;
    QToolButton *FieldNotesBtn = nullptr;
};
