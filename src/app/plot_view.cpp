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

namespace {
// Room between a label and what it labels, and around the drawing.
constexpr double kGap = 4.0;

// The value range the curve spans, with the marked value, and a margin; a flat curve gets a
// range of its own.
std::pair<double, double> valueRange(const std::vector<CurvePoint> &points,
                                     std::optional<double> marked,
                                     const std::vector<FitPoint> &measured) {
    double low = INFINITY;
    double high = -INFINITY;
    for (const FitPoint &point : measured) {
        low = std::min(low, point.value);
        high = std::max(high, point.value);
    }
    for (const CurvePoint &point : points) {
        if (point.value) {
            low = std::min(low, *point.value);
            high = std::max(high, *point.value);
        }
    }
    if (marked) {
        low = std::min(low, *marked);
        high = std::max(high, *marked);
    }
    if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(high - low))
        return {0.0, 1.0};
    if (high - low <= std::abs(high) * 1e-12) {
        const double spread = std::max(std::abs(high) * 0.1, 1.0);
        return {low - spread, high + spread};
    }
    const double margin = (high - low) * 0.05;
    return {low - margin, high + margin};
}

// The labels of `ticks` and the widest of them.
std::pair<QStringList, double> tickLabels(const AxisTicks &ticks, const QFontMetricsF &metrics) {
    QStringList labels;
    double widest = 0.0;
    for (double value : ticks.values) {
        labels << TickLabel(value, ticks.decimals);
        widest = std::max(widest, metrics.horizontalAdvance(labels.back()));
    }
    return {labels, widest};
}
} // namespace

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
        const std::optional<Layout> shown = view->layout();
        if (!shown) {
            painter.drawText(rect(), Qt::AlignCenter, noCellText);
            return;
        }
        const Layout &layout = *shown;
        const QRectF &area = layout.area;
        const Measurand &cell = *view->cell;
        const double from = layout.densityTicks.low;
        const double to = layout.densityTicks.high;
        const double low = layout.valueTicks.low;
        const double high = layout.valueTicks.high;
        auto x = [&](double density) {
            return area.left() + (density - from) / (to - from) * area.width();
        };
        auto y = [&](double value) {
            return area.bottom() - (value - low) / (high - low) * area.height();
        };

        // A light grid at the round ticks, the frame, the tick labels and the axes' labels.
        QColor grid = palette().color(QPalette::Mid);
        grid.setAlpha(70);
        painter.setPen(QPen(grid, 0));
        for (double density : layout.densityTicks.values)
            painter.drawLine(QPointF(x(density), area.top()), QPointF(x(density), area.bottom()));
        for (double value : layout.valueTicks.values)
            painter.drawLine(QPointF(area.left(), y(value)), QPointF(area.right(), y(value)));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(area);
        painter.setPen(palette().color(QPalette::Text));
        for (const std::vector<Label> *labels : {&layout.densityLabels, &layout.valueLabels}) {
            for (const Label &label : *labels)
                painter.drawText(label.rect, Qt::AlignCenter, label.text);
        }
        painter.drawText(layout.densityAxis.rect, Qt::AlignCenter, layout.densityAxis.text);
        painter.drawText(layout.valueAxis.rect, Qt::AlignLeft | Qt::AlignVCenter,
                         layout.valueAxis.text);

        // The curve, broken where the value is not finite.
        QPainterPath path;
        bool drawing = false;
        for (const CurvePoint &point : view->curve) {
            if (!point.value) {
                drawing = false;
                continue;
            }
            const QPointF at(x(point.density), y(*point.value));
            if (drawing)
                path.lineTo(at);
            else
                path.moveTo(at);
            drawing = true;
        }
        painter.setClipRect(area);
        painter.setPen(QPen(CurveColour(palette()), 2));
        painter.drawPath(path);

        // The measured points, as rings over the curve.
        painter.setPen(QPen(palette().color(QPalette::Text), 1.5));
        painter.setBrush(Qt::NoBrush);
        for (const FitPoint &point : view->measuredPoints)
            painter.drawEllipse(QPointF(x(point.density), y(point.value)), 4, 4);

        // The density of the preview and its value.
        if (view->marked >= from && view->marked <= to) {
            painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
            painter.drawLine(QPointF(x(view->marked), area.top()),
                             QPointF(x(view->marked), area.bottom()));
            if (const std::optional<double> value = view->markedValue()) {
                const QPointF at(x(view->marked), y(*value));
                painter.setBrush(palette().color(QPalette::Text));
                painter.drawEllipse(at, 3.5, 3.5);
                painter.drawText(at + QPointF(6, -6), FormatValue(*value, cell.getPrec()));
            }
        }
    }

private:
    PlotView *view;
};

QColor CurveColour(const QPalette &palette) {
    // The theme's highlight, made lighter on a dark background or darker on a light one where
    // it would stand too close to the background to be seen.
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor base = palette.color(QPalette::Base);
    constexpr int kContrast = 110;
    if (std::abs(highlight.lightness() - base.lightness()) >= kContrast)
        return highlight;
    QColor curve = highlight;
    const bool dark = base.lightness() < 128;
    for (int step = 0; step < 8 && std::abs(curve.lightness() - base.lightness()) < kContrast;
         ++step)
        curve = dark ? curve.lighter(130) : curve.darker(130);
    if (std::abs(curve.lightness() - base.lightness()) < kContrast)
        curve = dark ? QColor(0x8c, 0xc8, 0xff) : QColor(0x1f, 0x5f, 0xa8);
    return curve;
}

std::optional<double> PlotView::markedValue() const {
    if (!cell || marked < from() || marked > to())
        return std::nullopt;
    const double value = cell->valueAt(marked);
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<PlotView::Layout> PlotView::layout() const {
    if (!cell)
        return std::nullopt;
    // Rows from the top: the unit, half a tick label (the top value tick's upper half), the
    // frame, half a tick label again (the lowest value tick's), the density ticks' labels, the
    // density's own label. The value ticks' labels stand left of the frame, the last density
    // label's right half right of it.
    const QFontMetricsF metrics(canvas->font());
    const double line = metrics.height();
    const double width = canvas->width();
    const double height = canvas->height();
    Layout shown;
    shown.area.setTop(kGap + line + line / 2 + kGap);
    shown.area.setBottom(height - kGap - 2 * line - line / 2 - kGap);

    // About one value tick per two and a half lines, all of them round.
    const auto [low, high] = valueRange(curve, markedValue(), measuredPoints);
    const int valueCount = std::max(2, static_cast<int>(shown.area.height() / (2.5 * line)));
    shown.valueTicks = NiceTicks(low, high, valueCount, TickFit::Extend);
    const auto [valueTexts, valueWidest] = tickLabels(shown.valueTicks, metrics);
    shown.area.setLeft(kGap + valueWidest + kGap);

    // About one density tick per twice the widest label, so that no two labels meet; the range
    // is the one asked for. Finer ticks may need wider labels: then fewer are taken.
    const double roughWidth = width - shown.area.left() - 2 * kGap;
    double widest = line;
    QStringList densityTexts;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int densityCount = std::max(2, static_cast<int>(roughWidth / (2 * widest)));
        shown.densityTicks = NiceTicks(from(), to(), densityCount, TickFit::Within);
        const auto [texts, textsWidest] = tickLabels(shown.densityTicks, metrics);
        densityTexts = texts;
        if (textsWidest <= widest)
            break;
        widest = textsWidest;
    }
    // The first and last density labels stand half beyond the frame.
    shown.area.setLeft(std::max(shown.area.left(), kGap + widest / 2));
    shown.area.setRight(width - kGap - widest / 2);

    const QRectF &area = shown.area;
    const AxisTicks &densities = shown.densityTicks;
    const AxisTicks &values = shown.valueTicks;
    for (size_t i = 0; i < densities.values.size(); ++i) {
        const double x = area.left() + (densities.values[i] - densities.low) /
                                           (densities.high - densities.low) * area.width();
        const double w = metrics.horizontalAdvance(densityTexts[static_cast<qsizetype>(i)]);
        shown.densityLabels.push_back({densityTexts[static_cast<qsizetype>(i)],
                                       QRectF(x - w / 2, area.bottom() + line / 2, w, line)});
    }
    for (size_t i = 0; i < values.values.size(); ++i) {
        const double y = area.bottom() - (values.values[i] - values.low) /
                                             (values.high - values.low) * area.height();
        const double w = metrics.horizontalAdvance(valueTexts[static_cast<qsizetype>(i)]);
        shown.valueLabels.push_back({valueTexts[static_cast<qsizetype>(i)],
                                     QRectF(area.left() - kGap - w, y - line / 2, w, line)});
    }
    // The axes' labels, cut short with an ellipsis where the plot is narrower than they are.
    const QString densityText =
        metrics.elidedText(canvas->densityAxisText, Qt::ElideRight, width - 2 * kGap);
    const double densityWidth = metrics.horizontalAdvance(densityText);
    const double densityLeft = std::clamp(area.center().x() - densityWidth / 2, kGap,
                                          std::max(kGap, width - kGap - densityWidth));
    shown.densityAxis = {
        densityText,
        QRectF(densityLeft, area.bottom() + line / 2 + line + kGap / 2, densityWidth, line)};
    const QString unit =
        metrics.elidedText(DisplayUnit(cell->getUnit()), Qt::ElideRight, width - 2 * kGap);
    shown.valueAxis = {unit, QRectF(kGap, kGap, metrics.horizontalAdvance(unit), line)};
    return shown;
}

PlotView::PlotView(QWidget *parent, double from, double to)
    : QWidget(parent, Qt::Tool), fromBox(new QDoubleSpinBox(this)), toBox(new QDoubleSpinBox(this)),
      fromLabel(new QLabel(this)), toLabel(new QLabel(this)), canvas(new Canvas(this)) {
    setObjectName(QStringLiteral("PlotView"));
    setWindowTitle(QStringLiteral("f(\u03C1)"));
    fromBox->setObjectName(QStringLiteral("PlotFrom"));
    toBox->setObjectName(QStringLiteral("PlotTo"));
    for (QDoubleSpinBox *box : {fromBox, toBox}) {
        box->setRange(-100.0, 100.0);
        box->setDecimals(4);
        box->setSingleStep(0.1);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { resample(); });
    }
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
    fromBox->setValue(from);
    toBox->setValue(to);
}

double PlotView::from() const {
    return std::min(fromBox->value(), toBox->value());
}

double PlotView::to() const {
    return std::max(fromBox->value(), toBox->value());
}

void PlotView::showCell(const std::optional<Measurand> &shown, double density) {
    cell = shown;
    marked = density;
    resample();
}

void PlotView::resample() {
    curve = cell && to() > from() ? SampleCurve(*cell, from(), to(), kSamples)
                                  : std::vector<CurvePoint>();
    canvas->update();
}
