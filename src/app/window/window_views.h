#pragma once

// The windows beside the main one that follow the selected cell as the document tells it: View >
// Plot of f(ρ) at the preview's density, and Edit > Fit from measurements, whose Use puts the
// coefficients into the selected cell as one step of the list's history.

#include "files/language_texts.h"
#include "window_context.h"

#include <QObject>

class DisplayPreview;
class FitDialog;
class PlotView;

// Threads: the window's thread.
class WindowViews : public QObject {
    Q_OBJECT

public:
    // The plot shows the value at `preview`'s density, and follows it.
    WindowViews(const WindowContext &window, const DisplayPreview &preview);
    // The dialog it made goes with it: it shows what this part holds.
    ~WindowViews() override;
    void applyLanguage(const LanguageTexts &texts);
    // The plot's density range, from the settings.
    void setPlotRange(double from, double to);

    void showPlot();
    PlotView *plotView() const { return plot; }
    void showFit();
    FitDialog *fitView() const { return fit; }

private:
    // The plot shows the selected cell at the preview's density; the fit dialog names the
    // selected cell as the one Use goes to.
    void follow();
    void useFit(const Measurand::Coefficients &coefficients);

    WindowContext window;
    const DisplayPreview &preview;
    LanguageTexts texts;
    double plotFrom = 0.6;
    double plotTo = 2.0;
    PlotView *plot = nullptr;
    FitDialog *fit = nullptr;
};
