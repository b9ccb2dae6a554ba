// The window's controls in layouts: at the designed size each stands at a fixed place, measured
// for the window's font, and the window grows and shrinks from there. The cell bar takes the extra
// width (more cells in view), the editor scrolls when the window is smaller than it, and the
// display view keeps the instrument's proportions.

#include "control_making.h"
#include "main.h"
#include "model/display_view.h"
#include "pictures.h"
#include "text_limit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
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
// editor's full size where the screen allows; smaller, it scrolls.
class EditorArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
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
    buildMenuBar();
    buildToolBar();

    auto *client = new QWidget(this);
    setCentralWidget(client);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildCellBar();
    column->addWidget(LeftPnl);

    // The editor and the display view scroll when the window is smaller than they are, so that
    // the window fits small screens and large scale factors.
    auto *editArea = make<EditorArea>(client, "EditArea");
    editArea->setFrameShape(QFrame::NoFrame);
    editArea->setFocusPolicy(Qt::NoFocus);
    editArea->setWidgetResizable(true);
    auto *EditPnl = make<QFrame>(nullptr, "EditPnl");
    auto *rows = new QVBoxLayout;
    rows->setSpacing(6);
    editor = new CellEditor(EditPnl);
    rows->addWidget(editor);
    connect(editor, &CellEditor::applyRequested, this, &TMainFrm::ApplyBtnClick);
    connect(editor, &CellEditor::edited, this, &TMainFrm::updatePendingMark);
    connect(editor, &CellEditor::pow3Clicked, this, &TMainFrm::Pow3BtnClick);
    connect(editor, &CellEditor::degreeClicked, this, &TMainFrm::DegreeBtnClick);
    connect(editor, &CellEditor::told, this,
            [this](const QString &status) { setStatus(1, status); });
    preview = new DisplayPreview(EditPnl);
    rows->addWidget(preview);
    connect(preview, &DisplayPreview::densityEntered, this, &TMainFrm::updatePlot);
    connect(preview, &DisplayPreview::told, this,
            [this](const QString &status) { setStatus(1, status); });
    rows->addStretch(1);
    // Wider than designed, the editor keeps its size at the left; the cell bar takes the width.
    auto *editor = new QHBoxLayout(EditPnl);
    editor->setContentsMargins(8, 8, 11, 8);
    editor->addLayout(rows);
    editor->addStretch(1);
    editArea->setWidget(EditPnl);
    column->addWidget(editArea, 1);

    auto *bar = make<QStatusBar>(this, "StatusBar");
    for (int i = 0; i < 2; ++i) {
        QLabel *panel = label(bar, "");
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusPanels[static_cast<size_t>(i)] = panel;
    }
    // Panel 0 (the device) is 200 wide at least, wider when its text needs it (an access problem
    // names the rule to install); panel 1 (the last outcome) takes the rest.
    statusPanels[0]->setMinimumWidth(200);
    bar->addWidget(statusPanels[0]);
    // With several instruments attached: the one in use, to choose from. It stands in the bar
    // only then, as the bar takes the height of every widget it holds, shown or not.
    InstrumentBox = make<QComboBox>(bar, "InstrumentBox");
    InstrumentBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    InstrumentBox->hide();
    connect(InstrumentBox, &QComboBox::activated, this, &TMainFrm::chooseInstrument);
    bar->addWidget(statusPanels[1], 1);
    // After Open: the fields the file holds otherwise than they were taken, listed on a click.
    FieldNotesBtn = make<QToolButton>(bar, "FieldNotesBtn");
    FieldNotesBtn->setAutoRaise(true);
    FieldNotesBtn->hide();
    connect(FieldNotesBtn, &QToolButton::clicked, this, &TMainFrm::showFieldNotes);
    setStatusBar(bar);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, &TMainFrm::TimerTimer);
    // Texts from cells, files, paths and language files are shown as they are, never as markup.
    for (QLabel *shown : findChildren<QLabel *>())
        shown->setTextFormat(Qt::PlainText);
}

void TMainFrm::buildToolBar() {
    auto *bar = make<QToolBar>(this, "ToolBar");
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
    bar->widgetForAction(bar->addSeparator())->setObjectName(QStringLiteral("ToolButton3"));
    ReadBtn = button("ReadBtn", Pictures::read());
    WriteBtn = button("WriteBtn", Pictures::write());
    ProgressBar = make<QProgressBar>(bar, "ProgressBar");
    ProgressBar->setFixedSize(215, 22);
    ProgressBar->setRange(0, 10);
    ProgressBar->setTextVisible(false);
    // A widget in a toolbar is shown and hidden through its action.
    progressAction = bar->addWidget(ProgressBar);
    progressAction->setVisible(false);
    addToolBar(Qt::TopToolBarArea, bar);

    connect(OpenBtn, &QToolButton::clicked, this, &TMainFrm::OpenBtnClick);
    connect(SaveBtn, &QToolButton::clicked, this, &TMainFrm::SaveBtnClick);
    connect(ReadBtn, &QToolButton::clicked, this, &TMainFrm::ReadBtnClick);
    connect(WriteBtn, &QToolButton::clicked, this, &TMainFrm::WriteBtnClick);
}

void TMainFrm::buildCellBar() {
    LeftPnl = make<QFrame>(this, "LeftPnl");
    auto *row = new QHBoxLayout(LeftPnl);
    row->setContentsMargins(8, 1, 0, 1);
    row->setSpacing(0);
    auto *addDelete = new QVBoxLayout;
    addDelete->setContentsMargins(0, 5, 7, 5);
    addDelete->setSpacing(6);
    AddBtn = make<QToolButton>(LeftPnl, "AddBtn");
    AddBtn->setIcon(Pictures::add());
    DelBtn = make<QToolButton>(LeftPnl, "DelBtn");
    DelBtn->setIcon(Pictures::remove());
    DelBtn->setEnabled(false);
    for (QToolButton *button : {AddBtn, DelBtn}) {
        button->setFixedSize(32, 25);
        addDelete->addWidget(button);
    }
    row->addLayout(addDelete);
    auto *bevel = make<QFrame>(LeftPnl, "FlowBevel");
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    row->addWidget(bevel);

    // The buttons stand in one row; those beyond the window's width scroll sideways. The row is
    // as high as a button, and as high as a button and the scroll bar while that is shown.
    FlowPnl = make<QScrollArea>(LeftPnl, "FlowPnl");
    FlowPnl->setFrameShape(QFrame::NoFrame);
    FlowPnl->setFocusPolicy(Qt::NoFocus);
    FlowPnl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FlowPnl->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FlowPnl->setWidgetResizable(false);
    flowRow = make<QWidget>(nullptr, "FlowRow");
    auto *buttons = new QHBoxLayout(flowRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->setSizeConstraint(QLayout::SetFixedSize);
    FlowPnl->setWidget(flowRow);
    FlowPnl->setFixedHeight(CellButton::kSize.height());
    QScrollBar *scroll = FlowPnl->horizontalScrollBar();
    connect(scroll, &QScrollBar::rangeChanged, this, [this, scroll](int, int maximum) {
        FlowPnl->setFixedHeight(CellButton::kSize.height() +
                                (maximum > 0 ? scroll->sizeHint().height() : 0));
    });
    row->addWidget(FlowPnl, 1);

    cellGroup = new QButtonGroup(this);
    cellGroup->setExclusive(true);
    connect(AddBtn, &QToolButton::clicked, this, &TMainFrm::AddBtnClick);
    connect(DelBtn, &QToolButton::clicked, this, &TMainFrm::DelBtnClick);
    // Delete in the cell bar deletes the selected cell, as the Delete button does; in an edit it
    // stays the edit's own key.
    auto *deleteKey = new QShortcut(QKeySequence::Delete, LeftPnl);
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] {
        if (DelBtn->isEnabled())
            DelBtnClick();
    });
}

void TMainFrm::orderTabStops() {
    // Top to bottom as the window shows them: the toolbar, the cell bar, the editor's groups
    // column by column, Apply, the density.
    std::vector<QWidget *> chain{OpenBtn, SaveBtn, ReadBtn, WriteBtn, AddBtn, DelBtn};
    chain.insert(chain.end(), cellButtons.begin(), cellButtons.end());
    const std::vector<QWidget *> edits = editor->tabOrder();
    chain.insert(chain.end(), edits.begin(), edits.end());
    chain.push_back(preview->densityEdit());
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}
