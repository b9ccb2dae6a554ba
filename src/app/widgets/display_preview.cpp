#include "display_preview.h"

#include "base/number_text.h"
#include "control_making.h"
#include "model/display_view.h"
#include "model/message_texts.h"
#include "text_room.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>

namespace {
// The value's and the unit's places by `large`, in pixels from the screen's top at the font the
// display was drawn for (lines of kMinLine pixels); a taller font scales them with its lines.
struct Layout {
    bool captionShown;
    int valueTop;
    int valueHeight;
    int valuePoints;
    int unitTop;
};
constexpr Layout kLarge{false, 4, 77, 26, 18};
constexpr Layout kNormal{true, 20, 33, 20, 28};

constexpr int kPad = 5;      // from a screen's frame to its texts
constexpr int kGap = 6;      // between texts on one line, and between the two screens
constexpr int kMinLine = 16; // a line's height at the font the display was drawn for
constexpr int kValueWidth = 127;
} // namespace

DisplayPreview::DisplayPreview(QWidget *parent) : QGroupBox(parent), taken(kDefaultDensity) {
    setObjectName(QStringLiteral("GroupBox5"));
    build();
    ShowDisplayView(nullptr);
}

void DisplayPreview::build() {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 6, 11, 8);
    row->setSpacing(6);

    // The instrument's two screens, drawn as it draws them: each text at its own place.
    display = make<QWidget>(this, "DisplayPnl");
    row->addWidget(display, 0, Qt::AlignTop);
    for (const char *name : {"Bevel1", "Bevel2"}) {
        auto *bevel = make<QFrame>(display, name);
        bevel->setFrameShape(QFrame::Box);
        bevel->setFrameShadow(QFrame::Sunken);
    }
    CaptionLbl = make<QLabel>(display, "CaptionLbl");
    CaptionLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ValueLbl = make<QLabel>(display, "ValueLbl");
    ValueLbl->setAlignment(Qt::AlignRight | Qt::AlignTop);
    UnitLbl = make<QLabel>(display, "UnitLbl");
    make<QLabel>(display, "Label9")->setText(QStringLiteral("20.00\u00B0C"));
    // A row of filled squares, as the instrument shows its bar.
    make<QLabel>(display, "Label10")->setText(QString(11, QChar(0x25A0)));
    make<QLabel>(display, "Label2")->setText(QStringLiteral("\u25BA"));
    MenuLbl = make<QLabel>(display, "MenuLbl");
    MenuLbl->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (const char *name : {"Label5", "Label1", "Label3", "Label4"})
        make<QLabel>(display, name);
    arrange();

    // The test density beside the screens: ρ= and its edit, the density's unit below the edit.
    row->addSpacing(9);
    auto *density = new QGridLayout;
    density->setHorizontalSpacing(6);
    density->setVerticalSpacing(2);
    QLabel *rho = label(this, "edDensityLabel", QStringLiteral("\u03C1="));
    edDensity = make<QLineEdit>(this, "edDensity");
    edDensity->setFixedWidth(61);
    edDensity->setText(QStringLiteral("0.86670"));
    rho->setBuddy(edDensity);
    Label6 = label(this, "Label6");
    density->addWidget(rho, 0, 0);
    density->addWidget(edDensity, 0, 1);
    density->addWidget(Label6, 1, 1);
    density->setRowStretch(2, 1);
    row->addLayout(density);
    row->addStretch(1);
    // A density typed is taken on Enter or when the edit is left: the preview and the plot then
    // show the value at the same density, never one at the old and one at the new.
    connect(edDensity, &QLineEdit::editingFinished, this, &DisplayPreview::takeDensity);
}

void DisplayPreview::arrange() {
    // Everything is measured with the font in use: the caption, the unit and the menu caption
    // have room for the longest text their fields hold, the fixed texts for the language's.
    const QFontMetrics metrics(display->font());
    const int line = lineHeight();
    auto child = [this](const char *name) {
        return display->findChild<QLabel *>(QString::fromLatin1(name));
    };
    auto textWidth = [&metrics](const QLabel *shown) {
        return metrics.horizontalAdvance(shown->text()) + 2;
    };

    // The reading screen: the caption above the value and its unit, the temperature and the
    // bar below.
    CaptionLbl->setGeometry(kPad, 4, TextRoom(metrics, Measurand::kCaptionLimit), line);
    const int unitLeft = kPad + kValueWidth + kGap;
    UnitLbl->resize(TextRoom(metrics, Measurand::kUnitLimit), line);
    QLabel *temperature = child("Label9");
    temperature->setGeometry(kPad, 4 + 3 * line, textWidth(temperature), line);
    QLabel *bar = child("Label10");
    bar->setGeometry(temperature->geometry().right() + 1 + kGap, 6 + 3 * line, textWidth(bar),
                     line);
    const int readingWidth = std::max({CaptionLbl->geometry().right(),
                                       unitLeft + UnitLbl->width() - 1, bar->geometry().right()}) +
                             1 + kPad;
    placeValue();

    // The menu screen: the marker, the mode and the cell's menu caption, three lines below.
    const int menuLeft = readingWidth + kGap;
    QLabel *marker = child("Label2");
    marker->setGeometry(menuLeft + kPad, 4, textWidth(marker), line);
    const int textLeft = marker->geometry().right() + 1 + 4;
    QLabel *mode = child("Label5");
    mode->setGeometry(textLeft, 4, textWidth(mode), line);
    MenuLbl->setGeometry(mode->geometry().right() + 1 + kGap, 4,
                         TextRoom(metrics, Measurand::kMenuCapLimit), line);
    int menuRight = MenuLbl->geometry().right();
    int top = 4 + line;
    for (const char *name : {"Label1", "Label3", "Label4"}) {
        QLabel *shown = child(name);
        shown->setGeometry(textLeft, top, textWidth(shown), line);
        menuRight = std::max(menuRight, shown->geometry().right());
        top += line;
    }
    const int menuWidth = menuRight + 1 + kPad - menuLeft;

    const int screenHeight = 8 + 4 * line;
    display->findChild<QFrame *>(QStringLiteral("Bevel1"))
        ->setGeometry(0, 0, readingWidth, screenHeight);
    display->findChild<QFrame *>(QStringLiteral("Bevel2"))
        ->setGeometry(menuLeft, 0, menuWidth, screenHeight);
    display->setFixedSize(menuLeft + menuWidth + 2, screenHeight + 2);
}

void DisplayPreview::placeValue() {
    // A large value takes the caption's line too; its unit moves up with it.
    const int line = lineHeight();
    const Layout &layout = large ? kLarge : kNormal;
    CaptionLbl->setVisible(layout.captionShown);
    QFont valueFont = display->font();
    valueFont.setPointSize(layout.valuePoints);
    ValueLbl->setFont(valueFont);
    auto scaled = [line](int pixels) { return pixels * line / kMinLine; };
    ValueLbl->setGeometry(kPad, scaled(layout.valueTop), kValueWidth, scaled(layout.valueHeight));
    UnitLbl->move(kPad + kValueWidth + kGap, scaled(layout.unitTop));

    // A value wider than the label keeps its start in view; a narrower one stands right.
    const int width = QFontMetrics(valueFont).horizontalAdvance(ValueLbl->text());
    ValueLbl->setAlignment((width > ValueLbl->width() ? Qt::AlignLeft : Qt::AlignRight) |
                           Qt::AlignTop);
}

int DisplayPreview::lineHeight() const {
    return std::max(kMinLine, QFontMetrics(display->font()).height());
}

void DisplayPreview::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange && display)
        arrange();
    QGroupBox::changeEvent(event);
}

void DisplayPreview::applyLanguage(const LanguageTexts &texts) {
    auto text = [&](const char *key) { return texts.control(QString::fromLatin1(key)); };
    setTitle(text("GroupBox5"));
    // The display view's texts stand at fixed places, as the instrument shows them.
    for (const char *name : {"Label1", "Label3", "Label4", "Label5"})
        display->findChild<QLabel *>(QString::fromLatin1(name))->setText(text(name));
    arrange();
    edDensity->setToolTip(text("edDensity"));
    edDensity->setAccessibleName(text("edDensity"));
    Label6->setText(text("Label6") + superscript3);
}

void DisplayPreview::ShowDisplayView(const Measurand *cell) {
    if (!cell) {
        // No cell: dashes where the texts stand.
        shown.reset();
        CaptionLbl->setText(QString(28, u'-'));
        ValueLbl->setText(QString(10, u'-'));
        UnitLbl->setText(QString(7, u'-'));
        MenuLbl->setText(QString(13, u'-'));
        return;
    }
    shown = *cell;
    const DisplayTexts texts = ComputeDisplayView(*cell, edDensity->text(), taken);
    CaptionLbl->setText(texts.caption);
    MenuLbl->setText(texts.menuCap);
    UnitLbl->setText(texts.unit);
    if (texts.densityRead) {
        taken = texts.density;
        edDensity->setText(texts.densityText);
    }
    refuseDensity(!texts.densityRead);
    ValueLbl->setText(texts.value);
    large = texts.large;
    placeValue();
}

void DisplayPreview::takeDensity() {
    if (shown) {
        const Measurand cell = *shown;
        ShowDisplayView(&cell); // rewrites the density as it reads it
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
