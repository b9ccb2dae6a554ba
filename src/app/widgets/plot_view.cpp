/*
 * Keeps what the plot shows (cell, marked density, measured points and the two range boxes) and
 * turns it into a drawing. A change of cell or range goes through resample(), which recomputes the
 * curve and schedules a repaint; points and texts only schedule the repaint. When painting, the
 * canvas collects the state through content(). layout() uses the same content, font and size as
 * the painting, so the places it reports match what is drawn.
 */
#include "plot_view.h"

#include "base/number_text.h"
#include "model/display_view.h"

#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The drawing itself.
class PlotView::Canvas : public QWidget {
public:
    explicit Canvas(PlotView *view) : QWidget(view), view(view) {
        setObjectName(QStringLiteral("PlotCanvas"));
        setMinimumSize(420, 260);
        setAccessibleName(QStringLiteral("f(\u03C1)"));
    }

    QString noCellText;
    // The density axis's label, in the language's unit.
    QString densityAxisText = QStringLiteral("\u03C1, g/cm\u00B3");

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        painter.setRenderHint(QPainter::Antialiasing);
        const std::optional<PlotContent> content = view->content();
        if (!content) {
            painter.drawText(rect(), Qt::AlignCenter, noCellText);
            return;
        }
        DrawPlot(painter, *content, LayOutPlot(*content, QFontMetricsF(font()), size()),
                 PlotColoursOf(palette()));
    }

private:
    PlotView *view;
};

std::optional<PlotContent> PlotView::content() const {
    if (!cell)
        return std::nullopt;
    PlotContent shown;
    shown.cell = *cell;
    shown.from = from();
    shown.to = to();
    shown.curve = curve;
    shown.marked = marked;
    shown.measured = measuredPoints;
    shown.densityAxisText = canvas->densityAxisText;
    return shown;
}

std::optional<PlotView::Layout> PlotView::layout() const {
    const std::optional<PlotContent> shown = content();
    if (!shown)
        return std::nullopt;
    return LayOutPlot(*shown, QFontMetricsF(canvas->font()), canvas->size());
}

PlotView::PlotView(QWidget *parent, double from, double to)
    : QWidget(parent, Qt::Tool), fromBox(new QDoubleSpinBox(this)), toBox(new QDoubleSpinBox(this)),
      fromLabel(new QLabel(this)), toLabel(new QLabel(this)), canvas(new Canvas(this)) {
    setObjectName(QStringLiteral("PlotView"));
    setWindowTitle(QStringLiteral("f(\u03C1)"));
    fromBox->setObjectName(QStringLiteral("PlotFrom"));
    toBox->setObjectName(QStringLiteral("PlotTo"));
    for (QDoubleSpinBox *box : {fromBox, toBox}) {
        // Set before the values below: a QDoubleSpinBox starts with a range of 0 to 99.99 and two
        // decimals, and would clamp or round them.
        box->setRange(-100.0, 100.0);
        box->setDecimals(4);
        box->setSingleStep(0.1);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { resample(); });
    }
    // The boxes are already connected, so this can run resample() at once. That needs the canvas
    // to exist, which is why it is created in the initialiser list; with no cell yet the curve
    // stays empty.
    fromBox->setValue(from);
    toBox->setValue(to);
    fromLabel->setBuddy(fromBox);
    toLabel->setBuddy(toBox);
    for (QLabel *label : {fromLabel, toLabel})
        label->setTextFormat(Qt::PlainText);

    auto *range = new QHBoxLayout;
    range->addWidget(fromLabel);
    range->addWidget(fromBox);
    range->addWidget(toLabel);
    range->addWidget(toBox);
    range->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(canvas, 1);
}

void PlotView::setTexts(const QString &fromText, const QString &toText, const QString &noCell,
                        const QString &densityUnit) {
    fromLabel->setText(fromText);
    toLabel->setText(toText);
    // The unit is only a text here: the numbers in the boxes are not converted.
    for (QDoubleSpinBox *box : {fromBox, toBox})
        box->setSuffix(u' ' + densityUnit);
    canvas->noCellText = noCell;
    canvas->densityAxisText = QStringLiteral("\u03C1, ") + densityUnit;
    canvas->update();
}

void PlotView::setPoints(const std::vector<FitPoint> &measured) {
    measuredPoints = measured;
    canvas->update();
}

void PlotView::setRange(double from, double to) {
    // Each box that changes resamples by itself. Going from 0..1 to 2..3, the first call samples 1
    // to 2 and the second 2 to 3.
    fromBox->setValue(from);
    toBox->setValue(to);
}

double PlotView::from() const {
    // The boxes may be filled in either order: 0.9 and 0.7 still give a range from 0.7 to 0.9.
    return std::min(fromBox->value(), toBox->value());
}

double PlotView::to() const {
    return std::max(fromBox->value(), toBox->value());
}

void PlotView::showCell(const std::optional<Measurand> &shown, double density) {
    cell = shown;
    marked = density;
    // Called even when only the density has changed, as it also schedules the repaint that moves
    // the mark.
    resample();
}

void PlotView::resample() {
    // Since from() never exceeds to(), the second test fails only for equal ends; the curve is
    // then empty, though the cell is still passed on for drawing.
    curve = cell && to() > from() ? SampleCurve(*cell, from(), to(), kSamples)
                                  : std::vector<CurvePoint>();
    canvas->update();
}
