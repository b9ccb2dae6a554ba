#include "display_preview.h"

#include "base/number_text.h"
#include "control_making.h"
#include "model/display_view.h"
#include "model/message_texts.h"

#include <QFrame>
#include <QHBoxLayout>

namespace {
// The display view's size: the instrument's two screens side by side.
constexpr QSize kDisplaySize(380, 74);

struct Layout {
    bool captionShown;
    int valueTop;
    int valueHeight;
    int valuePoints;
    int unitTop;
};
constexpr Layout kLarge{false, 4, 77, 26, 18};
constexpr Layout kNormal{true, 20, 33, 20, 28};
} // namespace

DisplayPreview::DisplayPreview(QWidget *parent) : QGroupBox(parent), taken(kDefaultDensity) {
    setObjectName(QStringLiteral("GroupBox5"));
    build();
}

void DisplayPreview::build() {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 6, 11, 8);
    row->setSpacing(6);

    // The instrument's two screens, drawn as it draws them: each text at its own place.
    auto *display = make<QWidget>(this, "DisplayPnl");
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
    QLabel *rho = label(this, "edDensityLabel", QStringLiteral("\u03C1="));
    edDensity = make<QLineEdit>(this, "edDensity");
    edDensity->setFixedWidth(61);
    edDensity->setText(QStringLiteral("0.86670"));
    rho->setBuddy(edDensity);
    Label6 = label(this, "Label6");
    for (QWidget *item : std::initializer_list<QWidget *>{rho, edDensity, Label6})
        row->addWidget(item, 0, Qt::AlignTop);
    row->addStretch(1);
    // A density typed is taken on Enter or when the edit is left: the preview and the plot then
    // show the value at the same density, never one at the old and one at the new.
    connect(edDensity, &QLineEdit::editingFinished, this, &DisplayPreview::takeDensity);
}

void DisplayPreview::applyLanguage(const LanguageTexts &texts) {
    auto text = [&](const char *key) { return texts.control(QString::fromLatin1(key)); };
    setTitle(text("GroupBox5"));
    // The display view's texts stand at fixed places, as the instrument shows them.
    for (const char *name : {"Label1", "Label3", "Label4", "Label5"}) {
        auto *shown = findChild<QLabel *>(QString::fromLatin1(name));
        shown->setText(text(name));
        shown->adjustSize();
    }
    edDensity->setToolTip(text("edDensity"));
    edDensity->setAccessibleName(text("edDensity"));
    Label6->setText(text("Label6") + superscript3);
}

void DisplayPreview::showCell(const Measurand &cell) {
    shown = cell;
    const DisplayTexts texts = ComputeDisplayView(cell, edDensity->text(), taken);
    CaptionLbl->setText(texts.caption);
    MenuLbl->setText(texts.menuCap);
    UnitLbl->setText(texts.unit);
    if (texts.densityRead) {
        taken = texts.density;
        edDensity->setText(texts.densityText);
    }
    refuseDensity(!texts.densityRead);
    ValueLbl->setText(texts.value);

    const Layout &layout = texts.large ? kLarge : kNormal;
    CaptionLbl->setVisible(layout.captionShown);
    ValueLbl->setGeometry(ValueLbl->x(), layout.valueTop, ValueLbl->width(), layout.valueHeight);
    QFont valueFont = ValueLbl->font();
    valueFont.setPointSize(layout.valuePoints);
    ValueLbl->setFont(valueFont);
    UnitLbl->move(UnitLbl->x(), layout.unitTop);

    // A value wider than the label keeps its start in view; a narrower one stands right.
    const int width = QFontMetrics(valueFont).horizontalAdvance(texts.value);
    ValueLbl->setAlignment((width > ValueLbl->width() ? Qt::AlignLeft : Qt::AlignRight) |
                           Qt::AlignTop);
}

void DisplayPreview::clear() {
    shown.reset();
    CaptionLbl->setText(QString(28, u'-'));
    ValueLbl->setText(QString(10, u'-'));
    UnitLbl->setText(QString(7, u'-'));
    MenuLbl->setText(QString(13, u'-'));
}

void DisplayPreview::takeDensity() {
    if (shown) {
        showCell(*shown); // rewrites the density as it reads it
    } else {
        const std::optional<double> typed = DensityOf(edDensity->text());
        if (typed) {
            taken = *typed;
            edDensity->setText(FormatDensity(*typed));
        }
        refuseDensity(!typed);
    }
    emit densityEntered();
}

void DisplayPreview::refuseDensity(bool refused) {
    const QString name = findChild<QLabel *>(QStringLiteral("edDensityLabel"))->text();
    const bool wasRefused = IsMarkedRefused(edDensity);
    MarkRefused(edDensity, refused ? Messages().rsNotANumber + name : QString());
    if (refused)
        emit told(Messages().rsNotANumber + name);
    else if (wasRefused)
        emit mended();
}
