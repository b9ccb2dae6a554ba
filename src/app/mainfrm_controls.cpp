// The window's controls, each at a fixed position and size in pixels at 96 dots per inch.

#include "main.h"
#include "model/display_view.h"
#include "pictures.h"

#include <QButtonGroup>
#include <QCheckBox>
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

namespace {
constexpr int kWidth = 614;
constexpr int kToolBarHeight = 29;
constexpr int kLeftPanelHeight = 70;
constexpr int kEditPanelHeight = 338;
constexpr int kStatusBarHeight = 19;

// Fonts that exist on Linux stand in for the ones the window was designed with.
QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

template <typename Widget>
Widget *place(QWidget *parent, const char *name, int x, int y, int width, int height) {
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

QLabel *label(QWidget *parent, const char *name, int x, int y, const QString &text = QString()) {
    auto *widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->move(x, y);
    widget->adjustSize();
    return widget;
}

// An edit with its label above it, 3 pixels apart; the label carries the edit's name + "Label".
QLineEdit *labelledEdit(QWidget *parent, const char *name, int x, int y, int width) {
    auto *edit = place<QLineEdit>(parent, name, x, y, width, 24);
    auto *caption = new QLabel(parent);
    caption->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    caption->setGeometry(x, y - 19, 180, 16);
    caption->setBuddy(edit);
    return edit;
}
} // namespace

void TMainFrm::buildControls() {
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(QStringLiteral("KESTA-9 UC"));
    setFont(windowFont());
    buildMenuBar();
    buildToolBar();

    auto *client = new QWidget(this);
    setCentralWidget(client);
    buildCellBar();
    LeftPnl->setParent(client);
    auto *EditPnl =
        place<QFrame>(client, "EditPnl", 0, LeftPnl->height(), kWidth, kEditPanelHeight);
    buildEditor(EditPnl);
    buildPreview(EditPnl);
    client->setFixedSize(kWidth, LeftPnl->height() + kEditPanelHeight);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(kStatusBarHeight);
    for (int i = 0; i < 2; ++i) {
        statusPanels[static_cast<size_t>(i)] = new QLabel(bar);
        statusPanels[static_cast<size_t>(i)]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        bar->addWidget(statusPanels[static_cast<size_t>(i)]);
    }
    // Panel 0 (the device) is 200 wide, wider when its text needs it (an access problem names
    // the rule to install); panel 1 (the last outcome) is 300 wide.
    statusPanels[0]->setMinimumWidth(200);
    statusPanels[1]->setFixedWidth(300);
    setStatusBar(bar);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, &TMainFrm::TimerTimer);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Texts from cells, files, paths and language files are shown as they are, never as markup.
    for (QLabel *shown : findChildren<QLabel *>())
        shown->setTextFormat(Qt::PlainText);

    coefEdits = {findChild<QLineEdit *>(QStringLiteral("edX0")),
                 findChild<QLineEdit *>(QStringLiteral("edX1")),
                 findChild<QLineEdit *>(QStringLiteral("edX2")),
                 findChild<QLineEdit *>(QStringLiteral("edX3")),
                 findChild<QLineEdit *>(QStringLiteral("edX4"))};
    editorControls = {coefEdits[0], coefEdits[1], coefEdits[2], coefEdits[3], coefEdits[4],
                      edMenuCap,    edCaption,    edMinT,       edMaxT,       cbLarge,
                      edUnit,       Pow3Btn,      DegreeBtn,    edPrec,       ApplyBtn,
                      FtLbl,        PrecLbl};
}

void TMainFrm::buildToolBar() {
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setFixedHeight(kToolBarHeight);
    bar->setIconSize(QSize(16, 16));
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    auto button = [bar](const char *name, const QIcon &icon) {
        auto *tool = new QToolButton(bar);
        tool->setObjectName(QString::fromLatin1(name));
        tool->setIcon(icon);
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tool->setFixedWidth(97);
        bar->addWidget(tool);
        return tool;
    };
    OpenBtn = button("OpenBtn", Pictures::open());
    SaveBtn = button("SaveBtn", Pictures::save());
    bar->widgetForAction(bar->addSeparator())->setObjectName(QStringLiteral("ToolButton3"));
    ReadBtn = button("ReadBtn", Pictures::read());
    WriteBtn = button("WriteBtn", Pictures::write());
    ProgressBar = new QProgressBar(bar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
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
    LeftPnl = new QFrame(this);
    LeftPnl->setObjectName(QStringLiteral("LeftPnl"));
    AddBtn = place<QToolButton>(LeftPnl, "AddBtn", 8, 6, 32, 25);
    AddBtn->setIcon(Pictures::add());
    DelBtn = place<QToolButton>(LeftPnl, "DelBtn", 8, 37, 32, 25);
    DelBtn->setIcon(Pictures::remove());
    DelBtn->setEnabled(false);

    // The buttons stand in one row; more than eight scroll sideways.
    FlowPnl = new QScrollArea(LeftPnl);
    FlowPnl->setObjectName(QStringLiteral("FlowPnl"));
    FlowPnl->setFrameShape(QFrame::NoFrame);
    FlowPnl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FlowPnl->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FlowPnl->setWidgetResizable(false);
    flowRow = new QWidget;
    flowRow->setObjectName(QStringLiteral("FlowRow"));
    auto *row = new QHBoxLayout(flowRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setSizeConstraint(QLayout::SetFixedSize);
    FlowPnl->setWidget(flowRow);
    auto *bevel = place<QFrame>(LeftPnl, "FlowBevel", 47, 1, 2, 68);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    FlowPnl->setGeometry(49, 1, 565, 68);
    LeftPnl->setGeometry(0, 0, kWidth, kLeftPanelHeight);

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

void TMainFrm::buildEditor(QWidget *panel) {
    GroupBox1 = place<QGroupBox>(panel, "GroupBox1", 8, 8, 179, 211);
    FtLbl = label(GroupBox1, "FtLbl", 11, 25, QStringLiteral("f(\u03C1) = "));
    const char *const edits[5] = {"edX4", "edX3", "edX2", "edX1", "edX0"};
    for (int row = 0; row < 5; ++row) {
        place<QLineEdit>(GroupBox1, edits[row], 11, 52 + 30 * row, 113, 24);
        QLabel *power = place<QLabel>(GroupBox1, "", 126, 52 + 30 * row, 50, 22);
        power->setObjectName(QStringLiteral("Image%1").arg(4 - row));
        power->setText(u'\u00B7' + RhoPower(4 - row) +
                       (row < 4 ? QStringLiteral(" +") : QString()));
    }

    GroupBox4 = place<QGroupBox>(panel, "GroupBox4", 193, 8, 195, 119);
    edMenuCap = labelledEdit(GroupBox4, "edMenuCap", 11, 38, 115);
    edCaption = labelledEdit(GroupBox4, "edCaption", 11, 84, 169);

    GroupBox3 = place<QGroupBox>(panel, "GroupBox3", 193, 133, 195, 86);
    edMinT = labelledEdit(GroupBox3, "edMinT", 11, 42, 51);
    edMaxT = labelledEdit(GroupBox3, "edMaxT", 86, 42, 51);

    GroupBox2 = place<QGroupBox>(panel, "GroupBox2", 394, 8, 209, 166);
    cbLarge = place<QCheckBox>(GroupBox2, "cbLarge", 11, 24, 150, 17);
    edUnit = labelledEdit(GroupBox2, "edUnit", 11, 71, 115);
    Pow3Btn = place<QToolButton>(GroupBox2, "Pow3Btn", 132, 71, 28, 24);
    DegreeBtn = place<QToolButton>(GroupBox2, "DegreeBtn", 166, 71, 28, 24);
    DegreeBtn->setText(QStringLiteral("\u00B0"));
    PrecLbl = label(GroupBox2, "PrecLbl", 11, 105);
    edPrec = place<QSpinBox>(GroupBox2, "edPrec", 11, 125, 40, 26);
    edPrec->setRange(0, 6);
    PrecLbl->setBuddy(edPrec); // names the box for assistive technology
    edPrec->setValue(0);
    // Only the arrows change the digits; the text cannot be typed.
    if (auto *text = edPrec->findChild<QLineEdit *>())
        text->setReadOnly(true);

    ApplyBtn = place<QPushButton>(panel, "ApplyBtn", 394, 185, 209, 34);
    ApplyBtn->setIcon(Pictures::apply());

    // The fields take no more characters than the cell keeps; Enter in any of them applies.
    edMenuCap->setMaxLength(Measurand::kMenuCapLimit);
    edCaption->setMaxLength(Measurand::kCaptionLimit);
    edUnit->setMaxLength(Measurand::kUnitLimit);
    for (QLineEdit *edit : GroupBox1->findChildren<QLineEdit *>())
        connect(edit, &QLineEdit::returnPressed, this, &TMainFrm::ApplyBtnClick);
    for (QLineEdit *edit : {edMenuCap, edCaption, edMinT, edMaxT, edUnit})
        connect(edit, &QLineEdit::returnPressed, this, &TMainFrm::ApplyBtnClick);
    connect(ApplyBtn, &QPushButton::clicked, this, &TMainFrm::ApplyBtnClick);
    // Whatever changes in the editor may make its edits pending, or no longer.
    for (QLineEdit *edit : panel->findChildren<QLineEdit *>())
        connect(edit, &QLineEdit::textChanged, this, &TMainFrm::updatePendingMark);
    connect(cbLarge, &QCheckBox::toggled, this, &TMainFrm::updatePendingMark);
    connect(edPrec, &QSpinBox::valueChanged, this, &TMainFrm::updatePendingMark);
    connect(Pow3Btn, &QToolButton::clicked, this, &TMainFrm::Pow3BtnClick);
    connect(DegreeBtn, &QToolButton::clicked, this, &TMainFrm::DegreeBtnClick);
}

void TMainFrm::buildPreview(QWidget *panel) {
    GroupBox5 = place<QGroupBox>(panel, "GroupBox5", 9, 225, 594, 104);
    auto frame = [this](const char *name, int x, int y, int width, int height) {
        auto *bevel = place<QFrame>(GroupBox5, name, x, y, width, height);
        bevel->setFrameShape(QFrame::Box);
        bevel->setFrameShadow(QFrame::Sunken);
    };
    frame("Bevel1", 15, 24, 190, 72);
    frame("Bevel2", 211, 24, 176, 72);

    CaptionLbl = place<QLabel>(GroupBox5, "CaptionLbl", 20, 28, 170, 16);
    CaptionLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ValueLbl = place<QLabel>(GroupBox5, "ValueLbl", 20, 44, 127, 33);
    QFont valueFont = font();
    valueFont.setPointSize(20);
    ValueLbl->setFont(valueFont);
    ValueLbl->setAlignment(Qt::AlignRight | Qt::AlignTop);
    UnitLbl = place<QLabel>(GroupBox5, "UnitLbl", 153, 52, 48, 16);
    label(GroupBox5, "Label9", 20, 76, QStringLiteral("20.00\u00B0C"));
    // A row of filled squares, as the instrument shows its bar.
    QLabel *bar = place<QLabel>(GroupBox5, "Label10", 75, 78, 125, 16);
    bar->setText(QString(11, QChar(0x25A0)));
    QLabel *marker = place<QLabel>(GroupBox5, "Label2", 216, 28, 14, 15);
    marker->setText(QStringLiteral("\u25BA"));
    label(GroupBox5, "Label5", 234, 28);
    MenuLbl = place<QLabel>(GroupBox5, "MenuLbl", 288, 28, 92, 16);
    MenuLbl->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label(GroupBox5, "Label1", 234, 44);
    label(GroupBox5, "Label3", 234, 60);
    label(GroupBox5, "Label4", 234, 76);
    edDensity = place<QLineEdit>(GroupBox5, "edDensity", 420, 24, 61, 24);
    edDensity->setText(QStringLiteral("0.86670"));
    // A density typed is taken on Enter or when the edit is left: the preview and the plot then
    // show the value at the same density, never one at the old and one at the new.
    connect(edDensity, &QLineEdit::editingFinished, this, &TMainFrm::densityEntered);
    QLabel *rho = place<QLabel>(GroupBox5, "edDensityLabel", 396, 28, 22, 16);
    rho->setText(QStringLiteral("\u03C1="));
    rho->setBuddy(edDensity);
    Label6 = label(GroupBox5, "Label6", 487, 26);
}
