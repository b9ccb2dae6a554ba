#pragma once

// The main window, TMainFrm: the cell bar, the cell editor, the display preview, the file
// commands and the instrument's Read and Write, built on the core without logic of its own.

#include "cell_button.h"
#include "device/transfers.h"
#include "files/codepage.h"
#include "files/language_texts.h"
#include "model/mlist.h"
#include "protocol/hid_thread.h"
#include "window_dialogs.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <vector>

struct Settings;
class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

// The main window: the cell bar, the cell editor, the display preview, the file commands, and
// the instrument with its Read and Write commands.
//
// Threads: everything here runs on the window's thread. The worker reaches the instrument only
// through SendCommand and TakeReply of the instrument link, which it has run on this thread; the
// link's device and reply buffers (rxBuffer, rxLine) are touched only here. The window never
// waits for the worker: it hands over a job and learns its end from `transfers`. Closing the
// window stops and joins the worker.
//
// The handlers live in files by concern: start-up (mainfrm_startup.cpp), the controls
// (mainfrm_controls.cpp), the cell bar, the editor, the preview, the file commands and the
// transfers (mainfrm_transfers.cpp).
class TMainFrm : public QMainWindow {
    Q_OBJECT

public:
    // `appDir` is the folder of the settings and language files, ending with a separator; empty
    // for the executable's folder. `dialogs` answers the file dialogs and error boxes.
    explicit TMainFrm(const QString &appDir = QString(),
                      std::unique_ptr<WindowDialogs> dialogs = nullptr);
    ~TMainFrm() override;

    // Start-up.
    void FormCreate();

    // File commands.
    void OpenBtnClick();
    void SaveBtnClick();
    // True when the file was read and installed as the working list.
    bool LoadUcdFile(const QString &fileName);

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

    // Display preview.
    void ShowDisplayView(const Measurand &cell);

    // The instrument: its arrival and removal (after the transfers have checked it out or
    // released it), and a device that cannot be used for want of access rights.
    void HidControllerArrival(HidDevice *HidDev);
    void HidControllerRemoval(HidDevice *HidDev);
    void HidControllerAccessProblem(const QString &message);

    // Read and Write.
    void ReadBtnClick();
    void WriteBtnClick();
    void TimerTimer();
    void UserDataReadDone(const TransferResult &result);
    void UserDataWriteDone(const TransferResult &result);

    // The line transport the worker drives, run on this thread (the instrument link's).
    void SendCommand(const QString &line);
    QString TakeReply();

    QString statusText(int panel) const;

    // The window's state: its settings, the working list and its controls' groups.
    QString appDir;
    QString vendorName;
    QString productName;
    uint32_t maxCells = 0;
    Measurand_list cells{10};
    std::vector<CellButton *> cellButtons;
    std::array<QLineEdit *, 5> coefEdits{};
    std::array<QWidget *, 17> editorControls{};
    Hid_thread *worker = nullptr;
    // The controller, the instrument link and the worker, wired together.
    Transfers *transfers = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildToolBar();
    void buildCellBar();
    void buildEditor(QWidget *panel);
    void buildPreview(QWidget *panel);
    void applyLanguage(const LanguageTexts &texts);
    void setStatus(int panel, const QString &text);
    void stopWorker();
    void centreOnScreen();
    void startTransfers(const Settings &settings);
    // The progress of a transfer: from the hand-over of a job to its end.
    void transferBegins();
    void transferEnds();
    // The cell of the first cell button that is down; none when no button is down.
    Measurand *selectedCell();

    std::unique_ptr<WindowDialogs> dialogs;
    CodePage codePage = CodePage::defaultPage();
    QString openFolder;
    QString openFilter;
    QString saveFilter;

    // From the hand-over of a job to its completion: a second job is not handed over meanwhile.
    bool transferRunning = false;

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
    QGroupBox *GroupBox1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QLabel *FtLbl = nullptr;
    QLineEdit *edMenuCap = nullptr;
    QLineEdit *edCaption = nullptr;
    QLineEdit *edMinT = nullptr;
    QLineEdit *edMaxT = nullptr;
    QCheckBox *cbLarge = nullptr;
    QLineEdit *edUnit = nullptr;
    QToolButton *Pow3Btn = nullptr;
    QToolButton *DegreeBtn = nullptr;
    QLabel *PrecLbl = nullptr;
    QSpinBox *edPrec = nullptr;
    QPushButton *ApplyBtn = nullptr;
    QLabel *CaptionLbl = nullptr;
    QLabel *ValueLbl = nullptr;
    QLabel *UnitLbl = nullptr;
    QLabel *MenuLbl = nullptr;
    QLineEdit *edDensity = nullptr;
    QLabel *Label6 = nullptr;
    std::array<QLabel *, 2> statusPanels{};
};
