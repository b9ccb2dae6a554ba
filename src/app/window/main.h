#pragma once

// The main window, TMainFrm: the cell bar, the cell editor and the display preview over the
// working list, with the file commands and the instrument's Read and Write. It composes the
// parts and connects them: the document (list_document.h) says what changed, and the parts that
// show it listen: the cell bar (cell_bar.h), the editor (cell_editor.h), the preview
// (display_preview.h), the plot and fit windows (window_views.h) and the title (window_files.h).
// The window keeps the handlers through which the operator's commands reach the document and the
// instrument; the menus (window_menus.h), the status bar (status_line.h), the files
// (window_files.h), the instrument (window_instrument.h, instrument_status.h), the station
// (window_station.h), the history of writes (window_history.h) and the records
// (window_records.h) do the rest.

#include "app/dialogs/window_dialogs.h"
#include "app/document/list_document.h"
#include "files/language_texts.h"
#include "jobs/transfers.h"

#include <QMainWindow>

#include <memory>

class CellBar;
class CellEditor;
class DisplayPreview;
class GuideView;
class StatusLine;
class WindowFiles;
class WindowHistory;
class WindowInstrument;
class SimulatorSwitch;
class WindowMenus;
class WindowRecords;
class WindowStation;
class WindowViews;

// The main window.
//
// Threads: everything here runs on the window's thread. The worker reaches the instrument only
// through SendCommand and TakeReply of the instrument link, which it has run on this thread; the
// link's device and reply buffers (rxBuffer, rxLine) are touched only here. The window never
// waits for the worker: it hands over a job and learns its end from the transfers, which also
// know whether and which job runs. Closing the window stops and joins the worker.
//
// The handlers live in files by concern: start-up and closing (mainfrm_startup.cpp), the
// controls and their wiring (mainfrm_controls.cpp), the cell bar's commands
// (mainfrm_cellbar.cpp), Apply and the question about pending edits (mainfrm_editor.cpp), and
// Read and Write (mainfrm_transfers.cpp).
class TMainFrm : public QMainWindow {
    Q_OBJECT

public:
    // `appDir` is the executable's folder, ending with a separator (empty: the running
    // executable's): settings and language files beside it come first. `dialogs` answers the file
    // dialogs and error boxes.
    explicit TMainFrm(const QString &appDir = QString(),
                      std::unique_ptr<WindowDialogs> dialogs = nullptr);
    ~TMainFrm() override;

    // SIGINT, SIGTERM, SIGHUP or the desktop's logout: as a close answered "Wait", without asking
    // about the list. The write under way (the station's too) ends and is logged, then the window
    // closes; a second signal cuts that write short first (WriteSignalGuard).
    void endAsAsked();
    // The program's exit status: 128 + the signal that cut a write short, else 0.
    int exitStatus() const;

    // The parts: the working list as a document (its cells, file, selection, undo history,
    // modified mark), the cell bar that shows it, the files (Open, Save, a file named at start),
    // the instrument (transfers), the station, the history of writes, and the plot and fit
    // windows.
    ListDocument &document() const { return *list; }
    const CellBar &cellBar() const { return *bar; }
    WindowFiles &files() const { return *windowFiles; }
    WindowInstrument &instrument() const { return *windowInstrument; }
    WindowStation &station() const { return *windowStation; }
    WindowHistory &history() const { return *windowHistory; }
    WindowViews &views() const { return *windowViews; }

signals:
    // The window has closed (its close was accepted).
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void buildControls();
    void connectControls();
    void applyLanguage(const LanguageTexts &texts);

    // The cell bar: a click selects the cell (after asking about edits not yet applied); Add and
    // Delete are steps of the list's history.
    void CellButtonClick(int index);
    void AddBtnClick();
    void DelBtnClick();
    // Apply stores the editor into the selected cell as one step of the list's history: false,
    // and nothing stored, when a number edit holds no number.
    bool ApplyBtnClick();
    // Asks Apply / Discard / Cancel when edits are pending: true when the caller may go on.
    bool mayDropEdits();

    // Read replaces the list (a changed one is asked about first); Write asks about edits not yet
    // applied, then the instrument asks what it will write.
    void ReadBtnClick();
    void WriteBtnClick();
    void UserDataReadDone(const TransferResult &result);

    QString appDir;
    std::unique_ptr<WindowDialogs> dialogs;
    // The language's texts: the names of the list's steps, the status words, the About box.
    LanguageTexts languageTexts;
    bool placed = false; // the window has its size and position
    // A signal or the logout asked the window to end: it closes without asking about the list.
    bool endingAsAsked = false;

    ListDocument *list = nullptr;
    WindowMenus *menus = nullptr;
    CellBar *bar = nullptr;
    CellEditor *editor = nullptr;
    DisplayPreview *preview = nullptr;
    StatusLine *status = nullptr;
    WindowFiles *windowFiles = nullptr;
    WindowInstrument *windowInstrument = nullptr;
    WindowStation *windowStation = nullptr;
    WindowHistory *windowHistory = nullptr;
    WindowViews *windowViews = nullptr;
    SimulatorSwitch *simulatorSwitch = nullptr;
    std::unique_ptr<WindowRecords> records;
    GuideView *guide = nullptr; // Help > Operator's guide, once opened
};
