// The window's controls in layouts: at the designed size each stands at a fixed place, measured
// for the window's font, and the window grows and shrinks from there. The cell bar takes the extra
// width (more cells in view), the editor scrolls when the window is smaller than it, and the
// display view keeps the instrument's proportions.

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
// The display view's size: the instrument's two screens side by side.
constexpr QSize kDisplaySize(380, 74);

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

template <typename Widget> Widget *make(QWidget *parent, const char *name) {
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A widget of the display view, at a fixed place within it.
template <typename Widget>
Widget *place(QWidget *parent, const char *name, int x, int y, int width, int height) {
    auto *widget = make<Widget>(parent, name);
    widget->setGeometry(x, y, width, height);
    return widget;
}

QLabel *label(QWidget *parent, const char *name, const QString &text = QString()) {
    auto *widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// An edit of `width` with its label above it; the label carries the edit's name + "Label" and
// names it for assistive technology. The edits keep the widths the cells' texts were designed
// for; the labels and groups grow with the texts of the language.
QLineEdit *labelledEdit(QWidget *parent, QGridLayout *grid, const char *name, int row, int column,
                        int width, int labelColumns = 1) {
    auto *edit = make<QLineEdit>(parent, name);
    edit->setFixedWidth(width);
    auto *caption = new QLabel(parent);
    caption->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    caption->setBuddy(edit);
    grid->addWidget(caption, row, column, 1, labelColumns);
    grid->addWidget(edit, row + 1, column);
    return edit;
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

QGridLayout *gridOf(QGroupBox *group) {
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(11, 6, 11, 11);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    return grid;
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
    buildEditor(EditPnl, rows);
    buildPreview(EditPnl, rows);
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

void TMainFrm::buildEditor(QWidget *panel, QVBoxLayout *rows) {
    auto *groups = new QHBoxLayout;
    groups->setSpacing(6);
    rows->addLayout(groups);

    GroupBox1 = make<QGroupBox>(panel, "GroupBox1");
    GroupBox1->setMinimumWidth(179);
    QGridLayout *function = gridOf(GroupBox1);
    function->setVerticalSpacing(6);
    FtLbl = label(GroupBox1, "FtLbl", QStringLiteral("f(\u03C1) = "));
    function->addWidget(FtLbl, 0, 0, 1, 2);
    const char *const edits[5] = {"edX4", "edX3", "edX2", "edX1", "edX0"};
    for (int row = 0; row < 5; ++row) {
        auto *edit = make<QLineEdit>(GroupBox1, edits[row]);
        edit->setFixedWidth(113);
        auto *power = new QLabel(GroupBox1);
        power->setObjectName(QStringLiteral("Image%1").arg(4 - row));
        power->setText(u'\u00B7' + RhoPower(4 - row) +
                       (row < 4 ? QStringLiteral(" +") : QString()));
        function->addWidget(edit, row + 1, 0);
        function->addWidget(power, row + 1, 1);
    }
    function->setRowStretch(6, 1);
    groups->addWidget(GroupBox1, 179);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(6);
    GroupBox4 = make<QGroupBox>(panel, "GroupBox4");
    GroupBox4->setMinimumWidth(195);
    QGridLayout *captions = gridOf(GroupBox4);
    edMenuCap = labelledEdit(GroupBox4, captions, "edMenuCap", 0, 0, 115);
    edCaption = labelledEdit(GroupBox4, captions, "edCaption", 2, 0, 169);
    middle->addWidget(GroupBox4);
    GroupBox3 = make<QGroupBox>(panel, "GroupBox3");
    QGridLayout *range = gridOf(GroupBox3);
    edMinT = labelledEdit(GroupBox3, range, "edMinT", 0, 0, 51);
    edMaxT = labelledEdit(GroupBox3, range, "edMaxT", 0, 1, 51);
    range->setRowStretch(2, 1);
    middle->addWidget(GroupBox3, 1);
    groups->addLayout(middle, 195);

    auto *right = new QVBoxLayout;
    right->setSpacing(11);
    GroupBox2 = make<QGroupBox>(panel, "GroupBox2");
    GroupBox2->setMinimumWidth(209);
    QGridLayout *value = gridOf(GroupBox2);
    cbLarge = make<QCheckBox>(GroupBox2, "cbLarge");
    value->addWidget(cbLarge, 0, 0, 1, 3);
    value->setRowMinimumHeight(1, 8);
    edUnit = labelledEdit(GroupBox2, value, "edUnit", 2, 0, 115, 3);
    Pow3Btn = make<QToolButton>(GroupBox2, "Pow3Btn");
    DegreeBtn = make<QToolButton>(GroupBox2, "DegreeBtn");
    DegreeBtn->setText(QStringLiteral("\u00B0"));
    for (QToolButton *symbol : {Pow3Btn, DegreeBtn})
        symbol->setFixedSize(28, 24);
    value->addWidget(Pow3Btn, 3, 1);
    value->addWidget(DegreeBtn, 3, 2);
    value->setRowMinimumHeight(4, 8);
    PrecLbl = label(GroupBox2, "PrecLbl");
    value->addWidget(PrecLbl, 5, 0, 1, 3);
    edPrec = make<QSpinBox>(GroupBox2, "edPrec");
    edPrec->setRange(0, 6);
    edPrec->setFixedWidth(40);
    value->addWidget(edPrec, 6, 0, Qt::AlignLeft);
    value->setRowStretch(7, 1);
    PrecLbl->setBuddy(edPrec); // names the box for assistive technology
    edPrec->setValue(0);
    // Only the arrows change the digits; the text cannot be typed.
    if (auto *text = edPrec->findChild<QLineEdit *>())
        text->setReadOnly(true);
    right->addWidget(GroupBox2, 1);

    ApplyBtn = make<QPushButton>(panel, "ApplyBtn");
    ApplyBtn->setIcon(Pictures::apply());
    ApplyBtn->setMinimumHeight(34);
    right->addWidget(ApplyBtn);
    groups->addLayout(right, 209);

    // The fields take what the cell keeps whole (a unit's blanks trimmed first); more is refused
    // and told. Enter in any of them applies.
    const std::pair<QLineEdit *, bool (*)(const QString &)> limited[] = {
        {edMenuCap, &Measurand::KeepsMenuCap},
        {edCaption, &Measurand::KeepsCaption},
        {edUnit, &Measurand::KeepsUnit},
    };
    for (const auto &[edit, keeps] : limited) {
        edit->setValidator(new TextLimit(keeps, edit));
        connect(edit, &QLineEdit::inputRejected, this, [this, edit = edit] { textTooLong(edit); });
    }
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

void TMainFrm::buildPreview(QWidget *panel, QVBoxLayout *rows) {
    GroupBox5 = make<QGroupBox>(panel, "GroupBox5");
    auto *row = new QHBoxLayout(GroupBox5);
    row->setContentsMargins(15, 6, 11, 8);
    row->setSpacing(6);
    rows->addWidget(GroupBox5);

    // The instrument's two screens, drawn as it draws them: each text at its own place.
    auto *display = make<QWidget>(GroupBox5, "DisplayPnl");
    display->setFixedSize(kDisplaySize);
    row->addWidget(display, 0, Qt::AlignTop);
    auto frame = [display](const char *name, int x, int width) {
        auto *bevel = place<QFrame>(display, name, x, 0, width, 72);
        bevel->setFrameShape(QFrame::Box);
        bevel->setFrameShadow(QFrame::Sunken);
    };
    frame("Bevel1", 0, 190);
    frame("Bevel2", 196, 176);
    CaptionLbl = place<QLabel>(display, "CaptionLbl", 5, 4, 170, 16);
    CaptionLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ValueLbl = place<QLabel>(display, "ValueLbl", 5, 20, 127, 33);
    QFont valueFont = font();
    valueFont.setPointSize(20);
    ValueLbl->setFont(valueFont);
    ValueLbl->setAlignment(Qt::AlignRight | Qt::AlignTop);
    UnitLbl = place<QLabel>(display, "UnitLbl", 138, 28, 48, 16);
    place<QLabel>(display, "Label9", 5, 52, 60, 16)->setText(QStringLiteral("20.00\u00B0C"));
    // A row of filled squares, as the instrument shows its bar.
    place<QLabel>(display, "Label10", 60, 54, 125, 16)->setText(QString(11, QChar(0x25A0)));
    place<QLabel>(display, "Label2", 201, 4, 14, 15)->setText(QStringLiteral("\u25BA"));
    place<QLabel>(display, "Label5", 219, 4, 54, 16);
    MenuLbl = place<QLabel>(display, "MenuLbl", 273, 4, 92, 16);
    MenuLbl->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place<QLabel>(display, "Label1", 219, 20, 150, 16);
    place<QLabel>(display, "Label3", 219, 36, 150, 16);
    place<QLabel>(display, "Label4", 219, 52, 150, 16);

    row->addSpacing(9);
    QLabel *rho = label(GroupBox5, "edDensityLabel", QStringLiteral("\u03C1="));
    edDensity = make<QLineEdit>(GroupBox5, "edDensity");
    edDensity->setFixedWidth(61);
    edDensity->setText(QStringLiteral("0.86670"));
    rho->setBuddy(edDensity);
    Label6 = label(GroupBox5, "Label6");
    for (QWidget *item : std::initializer_list<QWidget *>{rho, edDensity, Label6})
        row->addWidget(item, 0, Qt::AlignTop);
    row->addStretch(1);
    // A density typed is taken on Enter or when the edit is left: the preview and the plot then
    // show the value at the same density, never one at the old and one at the new.
    connect(edDensity, &QLineEdit::editingFinished, this, &TMainFrm::densityEntered);
}

void TMainFrm::orderTabStops() {
    // Top to bottom as the window shows them: the toolbar, the cell bar, the editor's groups
    // column by column, Apply, the density.
    std::vector<QWidget *> chain{OpenBtn, SaveBtn, ReadBtn, WriteBtn, AddBtn, DelBtn};
    chain.insert(chain.end(), cellButtons.begin(), cellButtons.end());
    for (auto edit = coefEdits.rbegin(); edit != coefEdits.rend(); ++edit)
        chain.push_back(*edit);
    for (QWidget *control :
         std::initializer_list<QWidget *>{edMenuCap, edCaption, edMinT, edMaxT, cbLarge, edUnit,
                                          Pow3Btn, DegreeBtn, edPrec, ApplyBtn, edDensity})
        chain.push_back(control);
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}
