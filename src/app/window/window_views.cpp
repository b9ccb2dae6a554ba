/*
 * Keeps two side windows, the plot and the fit dialog, in step with the list's selected cell. Each
 * is made at its first show and reused; until then its pointer is null and follow skips it. A new
 * selection or a density entered in the preview runs follow, as does showing either window. The
 * fit dialog's callback comes back through useFit, which changes the list and then reports it.
 */
#include "window_views.h"

#include "app/dialogs/fit_dialog.h"
#include "app/dialogs/window_placement.h"
#include "app/widgets/display_preview.h"
#include "app/widgets/plot_view.h"
#include "app/widgets/screen_fit.h"
#include "app/widgets/status_line.h"
#include "model/message_texts.h"

#include <QScreen>

WindowViews::WindowViews(const WindowContext &window, const DisplayPreview &preview)
    : QObject(window.widget), window(window), preview(preview) {
    connect(&window.list, &ListDocument::selectedCellChanged, this, &WindowViews::follow);
    connect(&preview, &DisplayPreview::densityEntered, this, &WindowViews::follow);
}

void WindowViews::applyLanguage(const LanguageTexts &language) {
    texts = language;
}

void WindowViews::setPlotRange(double from, double to) {
    plotFrom = from;
    plotTo = to;
}

void WindowViews::showPlot() {
    // The plot takes the range and texts held at this moment, so both have to be set before the
    // first show.
    if (!plot) {
        plot = new PlotView(window.widget, plotFrom, plotTo);
        plot->setTexts(texts.control(QStringLiteral("PlotFrom")),
                       texts.control(QStringLiteral("PlotTo")), Messages().rsNoCellSelected,
                       texts.control(QStringLiteral("DensityUnit")));
        // The first time beside the window, so that the curve and the editor are both in view.
        plot->adjustSize();
        KeepOnScreen(plot);
        if (const QScreen *screen = window.widget->screen())
            plot->move(PlaceBeside(window.widget->frameGeometry(), plot->frameGeometry().size(),
                                   screen->availableGeometry()));
    }
    // Filled before it is shown: selection changes made while there was no plot never reached it.
    follow();
    plot->show();
    plot->raise();
}

void WindowViews::showFit() {
    if (!fit) {
        fit = new FitDialog(window.widget, texts, window.dialogs,
                            [this](const Measurand::Coefficients &c) { useFit(c); });
        // The first time beside the window, so that the cell it fills stays in view.
        if (const QScreen *screen = window.widget->screen())
            fit->move(PlaceBeside(window.widget->frameGeometry(), fit->frameGeometry().size(),
                                  screen->availableGeometry()));
    }
    follow();
    fit->show();
    fit->raise();
}

// Without a selected cell the plot gets nullopt and the dialog an empty caption and unit. The list
// counts from 0 and the dialog from 1, so index 2 is named as cell 3.
void WindowViews::follow() {
    const Measurand *cell = window.list.selectedCell();
    if (plot)
        plot->showCell(cell ? std::optional<Measurand>(*cell) : std::nullopt, preview.density());
    // The dialog follows the selection, and says so: Use goes to the cell it names.
    if (fit)
        fit->setTarget(window.list.selected() + 1, cell ? cell->getCaption() : QString(),
                       cell ? cell->getUnit() : QString());
}

void WindowViews::useFit(const Measurand::Coefficients &coefficients) {
    if (!window.mayDropEdits())
        return;
    // Must come before the change, which casts the selected index to size_t: a negative one would
    // become huge.
    if (!window.list.selectedCell()) {
        window.dialogs.error(fit, Messages().rsFitNoCell);
        return;
    }
    // The button's text doubles as the step's name, without the '&' that marks its shortcut
    // letter.
    window.list.change(
        texts.control(QStringLiteral("FitUse")).remove(u'&'), [&](ListDocument::State &state) {
            state.cells.item(static_cast<size_t>(state.selected)).setCoefs(coefficients);
        });
    const QString used =
        texts.control(QStringLiteral("FitUsed")).arg(window.list.selected() + 1).arg(fit->degree());
    window.status.set(StatusLine::Outcome, used);
    fit->showUsed(used);
}

WindowViews::~WindowViews() {
    // The dialog's callback captures this object, so it must not outlive it.
    delete fit;
}
