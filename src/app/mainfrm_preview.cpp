// The display preview: how the instrument will show the cell.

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
constexpr Layout kLarge{false, 28, 77, 26, 42};
constexpr Layout kNormal{true, 44, 33, 20, 52};
} // namespace

void TMainFrm::ShowDisplayView(const Measurand &cell) {
    const DisplayTexts shown = ComputeDisplayView(cell, edDensity->text());
    CaptionLbl->setText(shown.caption);
    MenuLbl->setText(shown.menuCap);
    UnitLbl->setText(shown.unit);
    edDensity->setText(shown.densityText);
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
    if (const Measurand *cell = selectedCell())
        ShowDisplayView(*cell); // rewrites the density as it reads it, then the plot
    else
        updatePlot();
}
