// The window's controls in layouts, and the parts wired to the document and to the window's
// handlers. At the
// designed size each control stands at a fixed place, measured for the window's font, and the
// window grows and shrinks from there. The cell bar takes the extra width (more cells in view),
// the editor scrolls when the window is smaller than it, and the display view keeps the
// instrument's proportions.

#include "app/about_text.h"
#include "app/dialogs/guide_view.h"
#include "app/widgets/cell_bar.h"
#include "app/widgets/cell_editor.h"
#include "app/widgets/control_making.h"
#include "app/widgets/display_preview.h"
#include "app/widgets/field_undo.h"
#include "app/widgets/screen_fit.h"
#include "app/widgets/status_line.h"
#include "app/widgets/tool_button_accessible.h"
#include "backends/usb_access.h"
#include "main.h"
#include "simulator_switch.h"
#include "window_files.h"
#include "window_history.h"
#include "window_instrument.h"
#include "window_menus.h"
#include "window_records.h"
#include "window_station.h"
#include "window_views.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// The window's font: Tahoma where it is installed, else a sans-serif font Linux has, bold at the
// 13 pixels the layout is measured for.
QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// A scroll area that asks for room for all of its widget, so that the window opens at the
// editor's full size where the screen allows; smaller, it scrolls. It asks for a pixel more each
// way: at a fractional scale factor the window's size in device pixels is rounded down, and a
// window a pixel short of its editor would open with both scroll bars.
class EditorArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        return widget() ? widget()->sizeHint() + QSize(1, 1) : QScrollArea::sizeHint();
    }

protected:
    // The editor's size changes with the texts of the language and the style: so does the room
    // the area asks for.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

void TMainFrm::buildControls() {
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(QStringLiteral("KESTA-9 UC"));
    setFont(windowFont());
    InstallToolButtonAccessible();
    // A place remembered from another screen, or a larger one, is brought back onto this one.
    KeepOnScreen(this);
    menus = new WindowMenus(this, list->history());

    auto *client = new QWidget(this);
    setCentralWidget(client);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar = new CellBar(client, *list);
    column->addWidget(bar);

    // The editor and the display view scroll when the window is smaller than they are, so that
    // the window fits small screens and large scale factors.
    auto *editArea = make<EditorArea>(client, "EditArea");
    editArea->setFrameShape(QFrame::NoFrame);
    editArea->setFocusPolicy(Qt::NoFocus);
    editArea->setWidgetResizable(true);
    // Built inside the area, so that its controls take the window's font as they are made and
    // are not laid out again when the area takes them.
    auto *EditPnl = make<QFrame>(editArea->viewport(), "EditPnl");
    auto *rows = new QVBoxLayout;
    rows->setSpacing(6);
    editor = new CellEditor(EditPnl);
    rows->addWidget(editor);
    preview = new DisplayPreview(EditPnl);
    rows->addWidget(preview);
    rows->addStretch(1);
    rows->insertStretch(0, 1);
    // Larger than designed, the editor keeps its size in the middle; the cell bar takes the width.
    auto *columns = new QHBoxLayout(EditPnl);
    columns->setContentsMargins(8, 8, 11, 8);
    columns->addStretch(1);
    columns->addLayout(rows);
    columns->addStretch(1);
    editArea->setWidget(EditPnl);
    column->addWidget(editArea, 1);

    status = new StatusLine(this);
    setStatusBar(status);

    const WindowContext context{this,    *list,   *dialogs,
                                *status, *editor, [this] { return mayDropEdits(); }};
    windowFiles = new WindowFiles(context, menus->RecentMenu, appDir);
    windowInstrument = new WindowInstrument(context);
    windowStation = new WindowStation(context, *windowInstrument);
    records = std::make_unique<WindowRecords>(context, appDir);
    windowHistory = new WindowHistory(context, *windowInstrument, *records);
    windowViews = new WindowViews(context, *preview);
    simulatorSwitch = new SimulatorSwitch(menus->action("SimulatorAct"), *windowInstrument,
                                          *windowFiles, *status);
    connectControls();

    // In a field with nothing of its own to take back, Undo and Redo are the list's.
    for (QLineEdit *field : editArea->findChildren<QLineEdit *>())
        FieldUndo::passOn(field);
    // Texts from cells, files, paths and language files are shown as they are, never as markup.
    for (QLabel *shown : findChildren<QLabel *>())
        shown->setTextFormat(Qt::PlainText);
}

void TMainFrm::connectControls() {
    // The parts that show the document follow it; the selected cell is shown by the editor, the
    // preview and the plot and fit windows alike (WindowViews follows it itself).
    connect(list, &ListDocument::selectedCellChanged, editor, &CellEditor::CellToEdits);
    connect(list, &ListDocument::selectedCellChanged, preview, &DisplayPreview::ShowDisplayView);
    connect(editor, &CellEditor::pendingChanged, bar, &CellBar::markPending);

    // The tool bar's and the menus' commands.
    // A command runs once the trigger has returned, so that a question it asks does not hold up
    // a screen reader's call that chose the item.
    auto on = [this](const char *key, auto handler) {
        connect(menus->action(key), &QAction::triggered, this, handler, Qt::QueuedConnection);
    };
    connect(menus->OpenBtn, &QToolButton::clicked, windowFiles, &WindowFiles::OpenBtnClick);
    connect(menus->SaveBtn, &QToolButton::clicked, windowFiles, &WindowFiles::SaveBtnClick);
    connect(menus->ReadBtn, &QToolButton::clicked, this, &TMainFrm::ReadBtnClick);
    connect(menus->WriteBtn, &QToolButton::clicked, this, &TMainFrm::WriteBtnClick);
    // Undo and Redo rewrite the editor: edits not yet applied are asked about first, from the
    // menu, the keys and a field or check box that passes them on alike. Then they say what they
    // undid or redid.
    connect(menus->action("UndoAct"), &QAction::triggered, this, [this] {
        if (!list->history().canUndo() || !mayDropEdits())
            return;
        list->undo();
        status->set(
            StatusLine::Outcome,
            languageTexts.control(QStringLiteral("UndoDone")).arg(list->history().redoText()));
    });
    connect(menus->action("RedoAct"), &QAction::triggered, this, [this] {
        if (!list->history().canRedo() || !mayDropEdits())
            return;
        list->redo();
        status->set(
            StatusLine::Outcome,
            languageTexts.control(QStringLiteral("RedoDone")).arg(list->history().undoText()));
    });
    on("OpenAct", [this] { windowFiles->OpenBtnClick(); });
    on("SaveAct", [this] { windowFiles->save(); });
    on("SaveAsAct", [this] { windowFiles->SaveBtnClick(); });
    on("ExportPdfAct", [this] { records->exportList(); });
    on("QuitAct", [this] { close(); });
    on("FitAct", [this] { windowViews->showFit(); });
    on("ReadAct", [this] { ReadBtnClick(); });
    on("WriteAct", [this] { WriteBtnClick(); });
    on("CompareAct", [this] { windowInstrument->compare(list->cells()); });
    on("StationAct", [this] { windowStation->show(); });
    on("HistoryAct", [this] { windowHistory->show(); });
    on("PlotAct", [this] { windowViews->showPlot(); });
    on("GuideAct", [this] {
        if (!guide)
            guide = new GuideView(this, menus->action("GuideAct")->text().remove(u'&'));
        guide->show();
        guide->raise();
        guide->activateWindow();
    });
    on("AboutAct", [this] {
        dialogs->information(this, QStringLiteral("KESTA-9 UC"), AboutText(languageTexts, appDir));
    });
    on(UsbAccessActionKey(), [this] {
        dialogs->information(this, QStringLiteral("KESTA-9 UC"),
                             UsbAccessHelp(languageTexts.messages, appDir));
    });

    // The cell bar and the editor's commands; what the editor and the preview say.
    connect(bar, &CellBar::addClicked, this, &TMainFrm::AddBtnClick);
    connect(bar, &CellBar::deleteClicked, this, &TMainFrm::DelBtnClick);
    connect(bar, &CellBar::cellClicked, this, &TMainFrm::CellButtonClick);
    connect(editor, &CellEditor::applyRequested, this, &TMainFrm::ApplyBtnClick);
    connect(editor, &CellEditor::told, this,
            [this](const QString &text) { status->set(StatusLine::Outcome, text); });
    connect(preview, &DisplayPreview::told, status, &StatusLine::tellAboutFields);
    connect(editor, &CellEditor::mended, status, &StatusLine::fieldsMended);
    connect(preview, &DisplayPreview::mended, status, &StatusLine::fieldsMended);

    // The instrument.
    connect(windowInstrument, &WindowInstrument::transfersEnabled, menus,
            &WindowMenus::setTransfersEnabled);
    connect(windowInstrument, &WindowInstrument::transferRunning, menus,
            &WindowMenus::showProgress);
    connect(windowInstrument, &WindowInstrument::closeNow, this, &TMainFrm::close);
}
