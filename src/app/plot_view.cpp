#include "plot_view.h"

#include "base/number_text.h"
#include "model/display_view.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kTicks = 5;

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
} // namespace

// The drawing itself.
class PlotView::Canvas : public QWidget {
public:
    explicit Canvas(PlotView *view) : QWidget(view), view(view) {
        setMinimumSize(420, 260);
        setAccessibleName(QStringLiteral("f(\u03C1)"));
    }

    QString noCellText;
    QString densityAxisText;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        painter.setRenderHint(QPainter::Antialiasing);
        if (!view->cell) {
            painter.drawText(rect(), Qt::AlignCenter, noCellText);
            return;
        }
        const Measurand &cell = *view->cell;
        const QFontMetrics metrics(font());
        const QRectF area(metrics.horizontalAdvance(QStringLiteral("-0000.000000")) + 8, 12,
                          width() - metrics.horizontalAdvance(QStringLiteral("-0000.000000")) - 32,
                          height() - 2 * metrics.height() - 20);
        const double from = view->from();
        const double to = view->to();
        const bool markedInRange = view->marked >= from && view->marked <= to;
        const double markedValue = cell.valueAt(view->marked);
        const auto [low, high] = valueRange(view->curve,
                                            markedInRange && std::isfinite(markedValue)
                                                ? std::optional<double>(markedValue)
                                                : std::nullopt,
                                            view->measuredPoints);
        auto x = [&](double density) {
            return area.left() + (density - from) / (to - from) * area.width();
        };
        auto y = [&, low = low, high = high](double value) {
            return area.bottom() - (value - low) / (high - low) * area.height();
        };

        // Axes with their ticks: densities with two decimals, values with the cell's decimals.
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(area);
        painter.setPen(palette().color(QPalette::Text));
        for (int i = 0; i <= kTicks; ++i) {
            const double density = from + (to - from) * i / kTicks;
            const double value = low + (high - low) * i / kTicks;
            painter.drawText(
                QPointF(x(density) - metrics.horizontalAdvance(QStringLiteral("0.00")) / 2.0,
                        area.bottom() + metrics.height()),
                QString::number(density, 'f', 2));
            const QString valueText = QString::number(value, 'f', static_cast<int>(cell.getPrec()));
            painter.drawText(QPointF(area.left() - metrics.horizontalAdvance(valueText) - 4,
                                     y(value) + metrics.ascent() / 2.0),
                             valueText);
        }
        painter.drawText(QRectF(area.left(), area.bottom() + metrics.height() + 2, area.width(),
                                metrics.height()),
                         Qt::AlignHCenter, densityAxisText);
        painter.drawText(QPointF(4, metrics.ascent()), DisplayUnit(cell.getUnit()));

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
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawPath(path);

        // The measured points, as rings over the curve.
        painter.setPen(QPen(palette().color(QPalette::Text), 1.5));
        painter.setBrush(Qt::NoBrush);
        for (const FitPoint &point : view->measuredPoints)
            painter.drawEllipse(QPointF(x(point.density), y(point.value)), 4, 4);

        // The density of the preview and its value.
        if (markedInRange) {
            painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
            painter.drawLine(QPointF(x(view->marked), area.top()),
                             QPointF(x(view->marked), area.bottom()));
            if (std::isfinite(markedValue)) {
                const QPointF at(x(view->marked), y(markedValue));
                painter.setBrush(palette().color(QPalette::Text));
                painter.drawEllipse(at, 3.5, 3.5);
                painter.drawText(at + QPointF(6, -6), FormatValue(markedValue, cell.getPrec()));
            }
        }
    }

private:
    PlotView *view;
};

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
