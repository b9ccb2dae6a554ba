#pragma once

// The main window, TMainFrm: the cell bar, the cell editor and the display preview over the
// working list, with the file commands and the instrument's Read and Write. It keeps the
// handlers the window always had and composes the parts that do the work: the document
// (list_document.h), the cell bar (cell_bar.h), the editor (cell_editor.h), the preview
// (display_preview.h), the menus (window_menus.h), the status bar (status_line.h), the files
// (window_files.h), the instrument with the station and the history (window_instrument.h), and
// the plot and fit windows (window_views.h).

#include "cell_bar.h"
#include "cell_editor.h"
#include "display_preview.h"
#include "list_document.h"
#include "window_dialogs.h"
#include "window_files.h"
#include "window_instrument.h"
#include "window_menus.h"
#include "window_records.h"
#include "window_views.h"

#include <QMainWindow>

#include <memory>

class QTimer;
class StatusLine;

// The main window.
//
// Threads: everything here runs on the window's thread. The worker reaches the instrument only
// through SendCommand and TakeReply of the instrument link, which it has run on this thread; the
// link's device and reply buffers (rxBuffer, rxLine) are touched only here. The window never
// waits for the worker: it hands over a job and learns its end from the transfers, which also
// know whether and which job runs. Closing the window stops and joins the worker.
//
// The handlers live in files by concern: start-up and closing (mainfrm_startup.cpp), the
// controls and their wiring (mainfrm_controls.cpp), the cell bar (mainfrm_cellbar.cpp), the
// editor (mainfrm_editor.cpp), the preview (mainfrm_preview.cpp), the working list shown whole
// (mainfrm_list.cpp), the file commands (mainfrm_files.cpp) and the transfers
// (mainfrm_transfers.cpp).
class TMainFrm : public QMainWindow {
    Q_OBJECT

public:
    // `appDir` is the executable's folder, ending with a separator (empty: the running
    // executable's): settings and language files beside it come first. `dialogs` answers the file
    // dialogs and error boxes.
    explicit TMainFrm(const QString &appDir = QString(),
                      std::unique_ptr<WindowDialogs> dialogs = nullptr);
    ~TMainFrm() override;

    // Start-up.
    void FormCreate();

    // File commands. SaveBtnClick asks for the file (Save As).
    void OpenBtnClick();
    void SaveBtnClick();
    // True when the file was read and installed as the working list.
    bool LoadUcdFile(const QString &fileName);
    // Opens a file named on the command line or dropped on the window, as Open does once the
    // file is chosen; a file that cannot be read is told in the error box.
    void openFile(const QString &fileName);

    // Cell bar.
    CellButton *CreateCellButton();
    void UpdateCellBar(const Measurand_list &list);
    void CellButtonClick(CellButton *sender);
    void AddBtnClick();
    void DelBtnClick();

    // Cell editor. Apply stores the editor into the cell it shows as one step of the list's
    // history: false, and nothing stored, when a number edit holds no number.
    void CellToEdits(const Measurand &cell);
    void EditsToCell(Measurand &cell);
    void EnableEditor();
    void ClearEditor();
    bool ApplyBtnClick();
    void Pow3BtnClick();
    void DegreeBtnClick();

    // Display preview. A density typed is taken by the preview and the plot alike; one that is no
    // number is marked and told, and the density taken last stays.
    void ShowDisplayView(const Measurand &cell);

    // The instrument: its arrival and removal (after the transfers have checked it out or
    // released it).
    void HidControllerArrival(HidDevice *HidDev);
    void HidControllerRemoval(HidDevice *HidDev);

    // Read and Write.
    void ReadBtnClick();
    void WriteBtnClick();
    void TimerTimer();
    void UserDataReadDone(const TransferResult &result);
    void UserDataWriteDone(const LoggedWriteEnd &end);

    // The line transport the worker drives, run on this thread (the instrument link's).
    void SendCommand(const QString &line);
    QString TakeReply();

    // SIGINT, SIGTERM, SIGHUP or the desktop's logout: as a close answered "Wait", without asking
    // about the list. The write under way (the station's too) ends and is logged, then the window
    // closes; a second signal cuts that write short first (WriteSignalGuard).
    void endAsAsked();
    // The program's exit status: 128 + the signal that cut a write short, else 0.
    int exitStatus() const;

    // The parts: the working list as a document (its cells, file, selection, undo history,
    // modified mark), the cell bar that shows it, the instrument (transfers, station, history)
    // and the plot and fit windows.
    ListDocument &document() const { return *list; }
    const CellBar &cellBar() const { return *bar; }
    WindowInstrument &instrument() const { return *device; }
    WindowViews &views() const { return *beside; }

signals:
    // The window has closed (its close was accepted).
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void applyLanguage(const LanguageTexts &texts);
    // The document's state in place (undo, redo, a list taken): the bar, the editor, the title
    // and the plot show it.
    void showList();
    // Asks Apply / Discard / Cancel when edits are pending: true when the caller may go on.
    bool mayDropEdits();

    QString appDir;
    uint32_t maxCells = 0;
    std::unique_ptr<WindowDialogs> dialogs;
    // The language's texts: the names of the list's steps, the status words, the About box.
    LanguageTexts languageTexts;
    // The index of the cell the editor shows (-1: none).
    int editorCell = -1;
    bool placed = false; // the window has its size and position
    // A signal or the logout asked the window to end: it closes without asking about the list.
    bool endingAsAsked = false;

    ListDocument *list = nullptr;
    WindowMenus *menus = nullptr;
    CellBar *bar = nullptr;
    CellEditor *editor = nullptr;
    DisplayPreview *preview = nullptr;
    StatusLine *status = nullptr;
    WindowFiles *files = nullptr;
    WindowInstrument *device = nullptr;
    WindowViews *beside = nullptr;
    std::unique_ptr<WindowRecords> records;
    QTimer *Timer = nullptr;
};
