#include "cell_bar.h"

#include "control_making.h"
#include "model/curve.h"
#include "model/message_texts.h"
#include "pictures.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

CellBar::CellBar(QWidget *parent, const ListDocument &document)
    : QFrame(parent), document(document) {
    setObjectName(QStringLiteral("LeftPnl"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 1, 0, 1);
    row->setSpacing(0);
    auto *addDelete = new QVBoxLayout;
    addDelete->setContentsMargins(0, 5, 7, 5);
    addDelete->setSpacing(6);
    AddBtn = make<QToolButton>(this, "AddBtn");
    AddBtn->setIcon(Pictures::add());
    DelBtn = make<QToolButton>(this, "DelBtn");
    DelBtn->setIcon(Pictures::remove());
    DelBtn->setEnabled(false);
    for (QToolButton *button : {AddBtn, DelBtn}) {
        button->setFixedSize(32, 25);
        addDelete->addWidget(button);
    }
    row->addLayout(addDelete);
    auto *bevel = make<QFrame>(this, "FlowBevel");
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    row->addWidget(bevel);

    // The buttons stand in one row; those beyond the window's width scroll sideways. The row is
    // as high as a button, and as high as a button and the scroll bar while that is shown.
    FlowPnl = make<QScrollArea>(this, "FlowPnl");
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
    connect(AddBtn, &QToolButton::clicked, this, &CellBar::addClicked);
    connect(DelBtn, &QToolButton::clicked, this, &CellBar::deleteClicked);
    // Delete in the cell bar deletes the selected cell, as the Delete button does; in an edit it
    // stays the edit's own key.
    auto *deleteKey = new QShortcut(QKeySequence::Delete, this);
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] {
        if (DelBtn->isEnabled())
            emit deleteClicked();
    });
    connect(&document, &ListDocument::listChanged, this, &CellBar::UpdateCellBar);
    connect(&document, &ListDocument::cellChanged, this,
            [this](int index) { showCell(static_cast<size_t>(index)); });
    connect(&document, &ListDocument::selectionChanged, this, &CellBar::showSelection);
}

void CellBar::applyLanguage(const LanguageTexts &texts) {
    // Buttons with a picture only are named for assistive technology by what they do.
    for (QToolButton *button : {AddBtn, DelBtn}) {
        const QString text = texts.control(button->objectName());
        button->setToolTip(text);
        button->setAccessibleName(text);
    }
}

CellButton *CellBar::CreateCellButton() {
    auto *button = new CellButton(flowRow);
    const size_t index = cellButtons.size();
    button->setObjectName(QStringLiteral("CellButton%1").arg(index + 1));
    button->setCheckable(true);
    button->setFixedSize(CellButton::kSize);
    // The picture leaves room for two lines under it: the number and the menu caption.
    button->setIconSize(QSize(40, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    flowRow->layout()->addWidget(button);
    cellGroup->addButton(button);
    // A click asks for the cell; until the document selects it, the selected one stays checked
    // (while a question about pending edits is open, and after Cancel).
    connect(button, &CellButton::clicked, this, [this, index] {
        showSelection();
        emit cellClicked(static_cast<int>(index));
    });
    cellButtons.push_back(button);
    showCell(index);
    showSelection();
    return button;
}

void CellBar::UpdateCellBar() {
    for (size_t i = 0; i < cellButtons.size(); ++i)
        showCell(i);
    showSelection();
}

void CellBar::showCell(size_t index) {
    if (index >= cellButtons.size())
        return;
    CellButton *button = cellButtons[index];
    const Measurand_list &cells = document.cells();
    const bool stands = index < cells.count();
    button->setText(stands ? numberOf(index) : Messages().rsEmpty);
    if (stands) {
        const Measurand &cell = cells.item(index);
        button->showCell(cell.getMenuCap(), cell.getCaption(), cell.getUnit());
        button->setIcon(QIcon(picture(cell)));
    } else {
        button->showCell(QString(), QString(), QString());
        button->setIcon(QIcon());
    }
    button->setEnabled(stands);
    button->tag = stands ? static_cast<int>(index) : -1;
}

void CellBar::showSelection() {
    const int index = document.selected();
    const bool selected = index >= 0 && static_cast<size_t>(index) < cellButtons.size();
    // The group allows no button to be up while it is exclusive; let go of it to release all.
    cellGroup->setExclusive(false);
    for (size_t i = 0; i < cellButtons.size(); ++i)
        cellButtons[i]->setChecked(selected && i == static_cast<size_t>(index));
    cellGroup->setExclusive(true);
    if (selected)
        FlowPnl->ensureWidgetVisible(cellButtons[static_cast<size_t>(index)]);
    AddBtn->setEnabled(document.cells().count() < cellButtons.size());
    DelBtn->setEnabled(selected);
}

void CellBar::markPending(bool pendingNow) {
    pending = pendingNow;
    const int index = document.selected();
    if (index >= 0 &&
        static_cast<size_t>(index) < std::min(cellButtons.size(), document.cells().count()))
        cellButtons[static_cast<size_t>(index)]->setText(numberOf(static_cast<size_t>(index)));
}

QString CellBar::numberOf(size_t index) const {
    const QString number = QString::number(index + 1);
    return pending && static_cast<int>(index) == document.selected() ? number + u'*' : number;
}

QString CellBar::addText() const {
    return AddBtn->toolTip();
}

QString CellBar::deleteText() const {
    return DelBtn->toolTip();
}

void CellBar::setCurveRange(double from, double to) {
    curveFrom = from;
    curveTo = to;
}

QPixmap CellBar::picture(const Measurand &cell) const {
    // The cell's own curve, over the plot's range of densities.
    std::vector<std::optional<double>> values;
    for (const CurvePoint &point : SampleCurve(cell, curveFrom, curveTo, 24))
        values.push_back(point.value);
    return Pictures::cellPicture(values);
}

std::vector<QWidget *> CellBar::tabOrder() const {
    std::vector<QWidget *> chain{AddBtn, DelBtn};
    chain.insert(chain.end(), cellButtons.begin(), cellButtons.end());
    return chain;
}
