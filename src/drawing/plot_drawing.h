#pragma once

// The plot of f(ρ), laid out and drawn with a painter: the window's plot draws it on screen and
// the PDF records draw each cell's small one on paper, by the same rules (round ticks, labels that
// never meet, the unit above the value axis).

#include "model/axis_ticks.h"
#include "model/curve.h"
#include "model/polynomial_fit.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class QFontMetricsF;
class QPainter;
class QPalette;

// What a plot shows: a cell's curve over a density range, the density marked (when it lies in
// the range) and measured points over the curve.
struct PlotContent {
    Measurand cell;
    double from = 0.0;
    double to = 1.0;
    std::vector<CurvePoint> curve; // SampleCurve over from..to
    std::optional<double> marked;  // a density to mark
    std::vector<FitPoint> measured;
    QString densityAxisText = QStringLiteral("\u03C1, g/cm\u00B3");

    // The value at the marked density, when that lies in the range and the value is finite.
    std::optional<double> markedValue() const;
};

struct PlotLabel {
    QString text;
    QRectF rect;
};

// Where the drawing puts its parts at a size and font: the frame the curve is drawn in, the round
// ticks of both axes with their labels, and the axes' own labels (the density's under the tick
// labels, the unit above the value ticks), none over another.
struct PlotLayout {
    QRectF area;
    AxisTicks densityTicks;
    AxisTicks valueTicks;
    std::vector<PlotLabel> densityLabels;
    std::vector<PlotLabel> valueLabels;
    PlotLabel densityAxis;
    PlotLabel valueAxis;
};

// The layout of `content` in a rectangle of `size` whose texts are measured by `metrics`; `gap`
// is the room between a label and what it labels, and around the drawing.
PlotLayout LayOutPlot(const PlotContent &content, const QFontMetricsF &metrics, QSizeF size,
                      double gap = 4.0);

// The colours a plot is drawn in.
struct PlotColours {
    QColor background;
    QColor grid;
    QColor frame;
    QColor text;
    QColor curve;
};

// The colours of a plot in a theme's `palette`.
PlotColours PlotColoursOf(const QPalette &palette);

// The curve's colour in `palette`: its highlight, or a lighter or darker one that stands out from
// the background in a dark theme as in a light one.
QColor CurveColour(const QPalette &palette);

// Draws `content` as `layout` places it, with the painter's origin at the layout's top left and
// its font the one the layout was measured with; `scale` widens lines and marks (1 on screen).
void DrawPlot(QPainter &painter, const PlotContent &content, const PlotLayout &layout,
              const PlotColours &colours, double scale = 1.0);
