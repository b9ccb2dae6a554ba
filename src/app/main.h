#pragma once

// The main window, TMainFrm: the cell bar, the cell editor, the display preview, the file
// commands and the instrument's Read and Write, built on the core without logic of its own.

#include "cell_button.h"
#include "cell_editor.h"
#include "display_preview.h"
#include "files/cell_reading.h"
#include "files/codepage.h"
#include "files/language_texts.h"
#include "files/window_state.h"
#include "jobs/logged_write.h"
#include "jobs/transfers.h"
#include "list_document.h"
#include "model/display_view.h"
#include "model/mlist.h"
#include "window_dialogs.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <utility>
#include <vector>

struct Settings;
class FitDialog;
class HistoryDialog;
class Station;
class StationDialog;
class WriteSignalGuard;
class QSessionManager;
class PlotView;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;
class QUndoStack;
class QVBoxLayout;

// The main window: the cell bar, the cell editor, the display preview, the file commands, and
// the instrument with its Read and Write commands.
//
// Threads: everything here runs on the window's thread. The worker reaches the instrument only
// through SendCommand and TakeReply of the instrument link, which it has run on this thread; the
// link's device and reply buffers (rxBuffer, rxLine) are touched only here. The window never
// waits for the worker: it hands over a job and learns its end from the transfers, which also
// know whether and which job runs. Closing the window stops and joins the worker.
//
// The handlers live in files by concern: start-up (mainfrm_startup.cpp), the controls
// (mainfrm_controls.cpp), the cell bar, the editor, the preview, the file commands, the
// transfers (mainfrm_transfers.cpp), the menu bar and plot (mainfrm_menus.cpp) and the list's
// history: undo, redo and the modified mark (mainfrm_history.cpp).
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

    // File commands. SaveBtnClick asks for the file (Save As); SaveActClick saves to the current
    // file without asking when there is one.
    void OpenBtnClick();
    void SaveBtnClick();
    void SaveActClick();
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

    // Cell editor.
    void CellToEdits(const Measurand &cell);
    void EditsToCell(Measurand &cell);
    void EnableEditor();
    void ClearEditor();
    void ApplyBtnClick();
    void Pow3BtnClick();
    void DegreeBtnClick();

    // Display preview. A density typed is taken by the preview and the plot alike; one that is no
    // number is marked and told, and the density taken last stays.
    void ShowDisplayView(const Measurand &cell);

    // The instrument: its arrival and removal (after the transfers have checked it out or
    // released it), and a device that could be it but cannot be used for want of access rights,
    // until that device goes.
    void HidControllerArrival(HidDevice *HidDev);
    void HidControllerRemoval(HidDevice *HidDev);
    void HidControllerAccessProblem(const QString &message);
    // With several instruments attached, the status panel lets the operator choose the one Read,
    // Write and Compare use; the chosen one's removal is told with the one used in its place.
    void updateInstrumentChooser();
    void chooseInstrument(int index);
    void choiceFellBack(const QString &gone, HidDevice *next);
    void HidControllerAccessProblemGone();

    // Read and Write.
    void ReadBtnClick();
    void WriteBtnClick();
    void TimerTimer();
    void UserDataReadDone(const TransferResult &result);
    void UserDataWriteDone(const LoggedWriteEnd &end);
    // Instrument > Compare: reads the instrument's cells and shows how they differ from the
    // working list, which stays as it is.
    void CompareActClick();
    void compareDone(const TransferResult &result);

    // The line transport the worker drives, run on this thread (the instrument link's).
    void SendCommand(const QString &line);
    QString TakeReply();

    // Instrument > Station mode: the working list written into instrument after instrument.
    // Starting asks as Write does and takes a copy of the list; while the station runs, the
    // instrument is its own: Read, Write, Compare and the chooser wait.
    void showStation();
    StationDialog *stationView() const { return stationDialog; }
    bool isStationRunning() const;
    // Instrument > History of writes: the write log, an entry's cells loaded into the list as one
    // step of the history, or compared with the instrument.
    void showHistory();
    HistoryDialog *historyView() const { return historyDialog; }
    void loadFromHistory(const WriteLogEntry &entry);
    void compareWithHistory(const WriteLogEntry &entry);

    // SIGINT, SIGTERM, SIGHUP or the desktop's logout: as a close answered "Wait", without asking
    // about the list. The write under way (the station's too) ends and is logged, then the window
    // closes; a second signal cuts that write short first (WriteSignalGuard).
    void endAsAsked();
    // The program's exit status: 128 + the signal that cut a write short, else 0.
    int exitStatus() const;

    QString statusText(int panel) const;
    // From the hand-over of a job until its outcome is shown (a write's after its log entry), and
    // while the station runs.
    bool isTransferRunning() const {
        return transfers().isRunning() || windowWrite->isRunning() || isStationRunning();
    }
    // The controller, the instrument link and the worker, wired together.
    const Transfers &transfers() const { return *cellTransfers; }

    // The working list as a document (its cells, file, selection, undo history, modified mark),
    // and the cell bar that shows it, a button for each cell the instrument holds.
    ListDocument &document() const { return *list; }
    const Measurand_list &workingList() const { return list->cells(); }
    const std::vector<CellButton *> &cellBarButtons() const { return cellButtons; }
    bool isListModified() const { return list->isModified(); }

    // The plot of the selected cell (View > Plot).
    void showPlot();
    PlotView *plotView() const { return plot; }

    // Edit > Fit from measurements; Use puts the coefficients into the selected cell as one
    // step of the history.
    void showFit();
    FitDialog *fitView() const { return fit; }
    void useFit(const Measurand::Coefficients &coefficients);

signals:
    // The window has closed (its close was accepted).
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A .ucd file dropped on the window is opened.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildControls();
    void buildMenuBar();
    void buildToolBar();
    void buildCellBar();
    // The Tab key's order: the window top to bottom, the cell buttons after Add and Delete.
    void orderTabStops();
    void applyLanguage(const LanguageTexts &texts);
    // Whether the window may close now: asks about a running transfer or station, pending edits
    // and a changed list, unless it ends as asked (then only a write under way holds it open).
    bool mayClose();
    // The desktop's session ends: the window ends as asked, and the session waits for it.
    void commitData(QSessionManager &manager);
    void setStatus(int panel, const QString &text);
    void stopWorker();
    // Puts the window where it stood last, else at its designed size in the middle of the screen.
    void placeOnScreen();
    // Keeps the window's size and position, the recent files and the last folder in the state
    // file.
    void rememberState();
    // A file opened or saved: first of the recent files, its folder the one the dialogs start in.
    void rememberFile(const QString &file);
    void updateRecentMenu();
    void openRecentFile(const QString &file);
    // The folder the file dialogs start in.
    QString dialogFolder() const;
    void startTransfers(const Settings &settings);
    // The progress of a transfer: from the hand-over of a job to its end.
    void transferBegins();
    void transferEnds();

    // The document's state in place (undo, redo, a list taken): the bar, the editor, the title
    // and the plot show it.
    void showList();
    // A list a file or the instrument holds becomes the working list, nothing selected, as a step
    // of the history named `what`; it is not modified.
    void takeList(Measurand_list cells, const QString &file, const QString &what);
    // The status bar's button that lists the fields of the file read last that were taken
    // otherwise than the file writes them: shown while there are such notes.
    void showFieldNotesButton();
    void showFieldNotes();
    void updateTitle();
    // Asks before a changed list is set aside: true when the caller may go on (nothing to ask,
    // Discard, or Save and the save succeeded).
    bool maySetListAside();
    // Saves to `name`; true on success, an error box otherwise.
    bool saveTo(const QString &name);
    // The plot follows the selected cell and the preview's density; the fit dialog names the
    // selected cell as the one Use goes to.
    void updatePlot();
    void updateFitTarget();
    void setTransfersEnabled(bool enabled);
    // The Write question with what the write will do below it; `where` names the instruments the
    // cells go to.
    QString writeQuestion(const QString &where) const;
    // Begins a station run with a copy of the working list, once the operator agrees; what the
    // run writes, or empty when none began.
    QString startStation();
    void stationEnded();
    // The history of writes shows a write that has just been logged.
    void refreshHistory();
    // The file a list came from as the write log names it (absolute; empty for none), and the
    // name that list's side of the differences goes by.
    static std::pair<QString, QString> logSourceOf(const QString &file);
    // Stores the editor into the cell it shows; false, and nothing stored, when a number edit
    // holds no number.
    bool applyEdits();
    // True while the editor holds edits that differ from the cell it shows.
    bool editsPending() const;
    // Marks the button of a cell with pending edits.
    void updatePendingMark();
    // Asks Apply / Discard / Cancel when edits are pending: true when the caller may go on.
    bool mayDropEdits();
    // Loads the cell of `button` into the editor, without asking about pending edits (the
    // caller has asked, once).
    void selectCell(CellButton *button);
    // Shows how the write ended, once its log entry is on disk (`logProblem`: why it is not).
    void showWriteOutcome(const TransferResult &result, const QString &logProblem);
    // Shows the differences of the working list (or the list written) from the instrument's.
    void showDifferences(const QString &text, const std::vector<CellDifference> &differences);

    // The window's settings, the working list and its controls' groups.
    QString appDir;
    QString settingsDir; // the settings file's folder, ending with a separator
    uint32_t maxCells = 0;
    std::vector<CellButton *> cellButtons;
    CellEditor *editor = nullptr;
    DisplayPreview *preview = nullptr;
    Transfers *cellTransfers = nullptr;

    std::unique_ptr<WindowDialogs> dialogs;
    CodePage codePage = CodePage::defaultPage();
    // What the window remembers between runs, and where.
    WindowState windowState;
    QString statePath;
    bool placed = false; // the window has its size and position
    QMenu *RecentMenu = nullptr;
    QString openFilter;
    QString saveFilter;

    // The fields of the file opened last that were taken otherwise than it writes them.
    FieldNotes fieldNotes;
    // Closing was asked to wait for the running transfer.
    bool closeWhenTransferEnds = false;
    // A signal or the logout asked the window to end: it closes without asking about the list.
    bool endingAsAsked = false;
    WriteSignalGuard *signalGuard = nullptr;
    // The index of the cell the editor shows (-1: none).
    int editorCell = -1;
    // The history index when the running write was handed over.
    int writeStartedAt = -1;
    // A done write is read back and compared ([UC] Verify); where the write log goes (empty: off).
    bool verifyWrites = true;
    QString writeLogFile;
    QString writeLogProblem; // why there is no write log although the settings keep one
    // Write's write: the cells written, read back, compared and logged before it is told.
    LoggedWrite *windowWrite = nullptr;
    QStringList differenceHeaders;

    ListDocument *list = nullptr;
    PlotView *plot = nullptr;
    FitDialog *fit = nullptr;
    LanguageTexts languageTexts; // the texts the fit dialog takes when it is made
    double plotFrom = 0.6;
    double plotTo = 2.0;
    QString plotFromText;
    QString plotToText;
    std::vector<std::pair<QAction *, QString>> menuTexts; // action or menu and its text key
    QAction *ReadAct = nullptr;
    QAction *WriteAct = nullptr;
    QAction *CompareAct = nullptr;
    Station *station = nullptr;
    StationDialog *stationDialog = nullptr;
    HistoryDialog *historyDialog = nullptr;

    // Controls.
    QToolButton *OpenBtn = nullptr;
    QToolButton *SaveBtn = nullptr;
    QToolButton *ReadBtn = nullptr;
    QToolButton *WriteBtn = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QAction *progressAction = nullptr; // shows and hides the bar in the toolbar
    QTimer *Timer = nullptr;
    QFrame *LeftPnl = nullptr;
    QToolButton *AddBtn = nullptr;
    QToolButton *DelBtn = nullptr;
    QScrollArea *FlowPnl = nullptr;
    QWidget *flowRow = nullptr;
    QButtonGroup *cellGroup = nullptr;
    std::array<QLabel *, 2> statusPanels{};
    QComboBox *InstrumentBox = nullptr;
    QToolButton *FieldNotesBtn = nullptr;
};
