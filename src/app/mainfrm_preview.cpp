// The display preview: how the instrument will show the cell.

#include "base/number_text.h"
#include "control_making.h"
#include "main.h"
#include "model/display_view.h"

#include <QLabel>
#include <QLineEdit>

namespace {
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

void TMainFrm::ShowDisplayView(const Measurand &cell) {
    // A density text that is no number is not guessed: it stays, marked, and the value is
    // computed at the density taken last, which the plot marks too.
    const DisplayTexts shown = ComputeDisplayView(cell, edDensity->text(), takenDensity);
    CaptionLbl->setText(shown.caption);
    MenuLbl->setText(shown.menuCap);
    UnitLbl->setText(shown.unit);
    if (shown.densityRead) {
        takenDensity = shown.density;
        edDensity->setText(shown.densityText);
    }
    refuseDensity(!shown.densityRead);
    ValueLbl->setText(shown.value);

    const Layout &layout = shown.large ? kLarge : kNormal;
    CaptionLbl->setVisible(layout.captionShown);
    ValueLbl->setGeometry(ValueLbl->x(), layout.valueTop, ValueLbl->width(), layout.valueHeight);
    QFont valueFont = ValueLbl->font();
    valueFont.setPointSize(layout.valuePoints);
    ValueLbl->setFont(valueFont);
    UnitLbl->move(UnitLbl->x(), layout.unitTop);

    // A value wider than the label keeps its start in view; a narrower one stands right.
    const int width = QFontMetrics(valueFont).horizontalAdvance(shown.value);
    ValueLbl->setAlignment((width > ValueLbl->width() ? Qt::AlignLeft : Qt::AlignRight) |
                           Qt::AlignTop);
    updatePlot();
    updateFitTarget();
}

void TMainFrm::densityEntered() {
    if (const Measurand *cell = list->selectedCell()) {
        ShowDisplayView(*cell); // rewrites the density as it reads it, then the plot
        return;
    }
    const std::optional<double> typed = DensityOf(edDensity->text());
    if (typed) {
        takenDensity = *typed;
        edDensity->setText(FormatDensity(*typed));
    }
    refuseDensity(!typed);
    updatePlot();
}

void TMainFrm::refuseDensity(bool refused) {
    const QString name = findChild<QLabel *>(QStringLiteral("edDensityLabel"))->text();
    MarkRefused(edDensity, refused ? Messages().rsNotANumber + name : QString());
    if (refused)
        setStatus(1, Messages().rsNotANumber + name);
}
