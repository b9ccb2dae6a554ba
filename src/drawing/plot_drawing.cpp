#include "plot_drawing.h"

#include "base/number_text.h"
#include "model/display_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {
// The value range the curve spans, with the marked value and the measured points, and a margin;
// a flat curve gets a range of its own.
std::pair<double, double> valueRange(const PlotContent &content) {
    double low = INFINITY;
    double high = -INFINITY;
    for (const FitPoint &point : content.measured) {
        low = std::min(low, point.value);
        high = std::max(high, point.value);
    }
    for (const CurvePoint &point : content.curve) {
        if (point.value) {
            low = std::min(low, *point.value);
            high = std::max(high, *point.value);
        }
    }
    if (const std::optional<double> marked = content.markedValue()) {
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
        labels << AxisLabel(value, ticks);
        widest = std::max(widest, metrics.horizontalAdvance(labels.back()));
    }
    return {labels, widest};
}
} // namespace

std::optional<double> PlotContent::markedValue() const {
    if (!marked || *marked < from || *marked > to)
        return std::nullopt;
    const double value = cell.valueAt(*marked);
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

PlotLayout LayOutPlot(const PlotContent &content, const QFontMetricsF &metrics, QSizeF size,
                      double gap) {
    // Rows from the top: the unit, half a tick label (the top value tick's upper half), the
    // frame, half a tick label again (the lowest value tick's), the density ticks' labels, the
    // density's own label. The value ticks' labels stand left of the frame, the last density
    // label's right half right of it.
    const double line = metrics.height();
    const double width = size.width();
    const double height = size.height();
    PlotLayout shown;
    shown.area.setTop(gap + line + line / 2 + gap);
    shown.area.setBottom(height - gap - 2 * line - line / 2 - gap);

    // About one value tick per two and a half lines, all of them round.
    const auto [low, high] = valueRange(content);
    const int valueCount = std::max(2, static_cast<int>(shown.area.height() / (2.5 * line)));
    shown.valueTicks = NiceTicks(low, high, valueCount, TickFit::Extend);
    const auto [valueTexts, valueWidest] = tickLabels(shown.valueTicks, metrics);
    shown.area.setLeft(gap + valueWidest + gap);

    // About one density tick per twice the widest label, so that no two labels meet; the range
    // is the one asked for. Finer ticks may need wider labels: then fewer are taken.
    const double roughWidth = width - shown.area.left() - 2 * gap;
    double widest = line;
    QStringList densityTexts;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int densityCount = std::max(2, static_cast<int>(roughWidth / (2 * widest)));
        shown.densityTicks = NiceTicks(content.from, content.to, densityCount, TickFit::Within);
        const auto [texts, textsWidest] = tickLabels(shown.densityTicks, metrics);
        densityTexts = texts;
        if (textsWidest <= widest)
            break;
        widest = textsWidest;
    }
    // The first and last density labels stand half beyond the frame.
    shown.area.setLeft(std::max(shown.area.left(), gap + widest / 2));
    shown.area.setRight(width - gap - widest / 2);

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
                                     QRectF(area.left() - gap - w, y - line / 2, w, line)});
    }
    // The axes' labels, cut short with an ellipsis where the plot is narrower than they are.
    const QString densityText =
        metrics.elidedText(content.densityAxisText, Qt::ElideRight, width - 2 * gap);
    const double densityWidth = metrics.horizontalAdvance(densityText);
    const double densityLeft = std::clamp(area.center().x() - densityWidth / 2, gap,
                                          std::max(gap, width - gap - densityWidth));
    shown.densityAxis = {densityText, QRectF(densityLeft, area.bottom() + line / 2 + line + gap / 2,
                                             densityWidth, line)};
    const QString unit =
        metrics.elidedText(DisplayUnit(content.cell.getUnit()), Qt::ElideRight, width - 2 * gap);
    shown.valueAxis = {unit, QRectF(gap, gap, metrics.horizontalAdvance(unit), line)};
    return shown;
}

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

PlotColours PlotColoursOf(const QPalette &palette) {
    QColor grid = palette.color(QPalette::Mid);
    grid.setAlpha(70);
    return {palette.color(QPalette::Base), grid, palette.color(QPalette::Mid),
            palette.color(QPalette::Text), CurveColour(palette)};
}

void DrawPlot(QPainter &painter, const PlotContent &content, const PlotLayout &layout,
              const PlotColours &colours, double scale) {
    const QRectF &area = layout.area;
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
    painter.save();

    // A light grid at the round ticks, the frame, the tick labels and the axes' labels.
    painter.setPen(QPen(colours.grid, 0));
    for (double density : layout.densityTicks.values)
        painter.drawLine(QPointF(x(density), area.top()), QPointF(x(density), area.bottom()));
    for (double value : layout.valueTicks.values)
        painter.drawLine(QPointF(area.left(), y(value)), QPointF(area.right(), y(value)));
    painter.setPen(QPen(colours.frame, 0));
    painter.drawRect(area);
    painter.setPen(colours.text);
    for (const std::vector<PlotLabel> *labels : {&layout.densityLabels, &layout.valueLabels}) {
        for (const PlotLabel &label : *labels)
            painter.drawText(label.rect, Qt::AlignCenter, label.text);
    }
    painter.drawText(layout.densityAxis.rect, Qt::AlignCenter, layout.densityAxis.text);
    painter.drawText(layout.valueAxis.rect, Qt::AlignLeft | Qt::AlignVCenter,
                     layout.valueAxis.text);

    // The curve, broken where the value is not finite.
    QPainterPath path;
    bool drawing = false;
    for (const CurvePoint &point : content.curve) {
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
    painter.setPen(QPen(colours.curve, 2 * scale));
    painter.drawPath(path);

    // The measured points, as rings over the curve.
    painter.setPen(QPen(colours.text, 1.5 * scale));
    painter.setBrush(Qt::NoBrush);
    for (const FitPoint &point : content.measured)
        painter.drawEllipse(QPointF(x(point.density), y(point.value)), 4 * scale, 4 * scale);

    // The marked density and its value.
    if (content.marked && *content.marked >= from && *content.marked <= to) {
        const double marked = *content.marked;
        painter.setPen(QPen(colours.text, scale, Qt::DashLine));
        painter.drawLine(QPointF(x(marked), area.top()), QPointF(x(marked), area.bottom()));
        if (const std::optional<double> value = content.markedValue()) {
            const QPointF at(x(marked), y(*value));
            painter.setBrush(colours.text);
            painter.drawEllipse(at, 3.5 * scale, 3.5 * scale);
            painter.drawText(at + QPointF(6 * scale, -6 * scale),
                             FormatValue(*value, content.cell.getPrec()));
        }
    }
    painter.restore();
}
