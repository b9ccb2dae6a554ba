#pragma once

// The plot of f(ρ): a window of its own that draws the selected cell's polynomial over a density
// range, marks the density of the preview and its value, and labels the value axis with the
// cell's unit and decimals.

#include "model/axis_ticks.h"
#include "model/curve.h"
#include "model/polynomial_fit.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QDoubleSpinBox;
class QPalette;

// The curve's colour in `palette`: its highlight, or a lighter or darker one that stands out from
// the background in a dark theme as in a light one.
QColor CurveColour(const QPalette &palette);

class QLabel;

class PlotView : public QWidget {
    Q_OBJECT

public:
    // Number of densities the curve is drawn through.
    static constexpr int kSamples = 200;

    // A tool window of `parent`, showing densities from `from` to `to` at first.
    PlotView(QWidget *parent, double from, double to);

    // Draws `cell` (none: asks for a cell to be selected) with `density` marked.
    void showCell(const std::optional<Measurand> &cell, double density);
    // Measured points drawn over the curve (the fit dialog's), and the density range shown.
    void setPoints(const std::vector<FitPoint> &measured);
    void setRange(double from, double to);
    // The texts the range's captions and the empty plot show, and the unit of the densities.
    void setTexts(const QString &fromText, const QString &toText, const QString &noCell,
                  const QString &densityUnit);

    // Where the drawing puts its parts at the plot's size and font now: the frame the curve is
    // drawn in, the round ticks of both axes with their labels, and the axes' own labels (the
    // density's under the tick labels, the unit above the value ticks), none over another.
    struct Label {
        QString text;
        QRectF rect;
    };
    struct Layout {
        QRectF area;
        AxisTicks densityTicks;
        AxisTicks valueTicks;
        std::vector<Label> densityLabels;
        std::vector<Label> valueLabels;
        Label densityAxis;
        Label valueAxis;
    };
    // Nothing while no cell is shown.
    std::optional<Layout> layout() const;

    const std::vector<CurvePoint> &points() const { return curve; }
    // The density marked on the curve.
    double markedDensity() const { return marked; }
    double from() const;
    double to() const;

private:
    class Canvas;
    void resample();
    // The value at the marked density, when that density lies in the range and the value is
    // finite.
    std::optional<double> markedValue() const;

    QDoubleSpinBox *fromBox;
    QDoubleSpinBox *toBox;
    QLabel *fromLabel;
    QLabel *toLabel;
    Canvas *canvas;
    std::optional<Measurand> cell;
    double marked = 0.0;
    std::vector<CurvePoint> curve;
    std::vector<FitPoint> measuredPoints;
};
