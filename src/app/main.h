#pragma once

#include "cell_button.h"
#include "files/codepage.h"
#include "files/language_texts.h"
#include "model/mlist.h"
#include "protocol/hid_thread.h"
#include "window_dialogs.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <vector>

class HidController;
class InstrumentLink;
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
// the instrument link with its worker.
//
// Threads: everything here runs on the window's thread. The worker reaches the instrument only
// through SendCommand and TakeReply, which it has run on this thread; the link's device and
// reply buffers (rxBuffer, rxLine) are touched only here. Closing the window stops and joins the
// worker.
//
// The handlers live in files by concern: start-up (mainfrm_startup.cpp), the controls
// (mainfrm_controls.cpp), the cell bar, the editor, the preview and the file commands.
class TMainFrm : public QMainWindow, public CellTransport {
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

    // The line transport of the worker (run on this thread).
    void SendCommand(const QString &line) override;
    QString TakeReply() override;

    QString statusText(int panel) const;

    // Members named as the program has always named them.
    QString appDir;
    QString vendorName;
    QString productName;
    int32_t maxCells = 0; // compared as unsigned
    Measurand_list cells{10};
    std::vector<CellButton *> cellButtons;
    std::array<QLineEdit *, 5> coefEdits{};
    std::array<QWidget *, 17> editorControls{};
    Hid_thread *worker = nullptr;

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
    // The cell of the first cell button that is down; none when no button is down.
    Measurand *selectedCell();

    std::unique_ptr<WindowDialogs> dialogs;
    CodePage codePage = CodePage::defaultPage();
    QString openFolder;
    QString openFilter;
    QString saveFilter;

    HidController *HidController_ = nullptr;
    InstrumentLink *link = nullptr;

    // Controls.
    QToolButton *OpenBtn = nullptr;
    QToolButton *SaveBtn = nullptr;
    QToolButton *ReadBtn = nullptr;
    QToolButton *WriteBtn = nullptr;
    QProgressBar *ProgressBar = nullptr;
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
