#pragma once

// The plot of f(ρ): a window of its own that draws the selected cell's polynomial over a density
// range, marks the density of the preview and its value, and labels the value axis with the
// cell's unit and decimals.

#include "drawing/plot_drawing.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QDoubleSpinBox;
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

    // Where the drawing puts its parts at the plot's size and font now (see LayOutPlot).
    using Label = PlotLabel;
    using Layout = PlotLayout;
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
    // What the plot shows now; nothing while no cell is shown.
    std::optional<PlotContent> content() const;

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
