/*
 * Builds the preview's texts for a cell: the typed density is parsed, the fallback stands in when
 * that fails, and the polynomial is evaluated at whichever was taken.
 */
#include "display_view.h"

#include "base/number_text.h"
#include "model/message_texts.h"

#include <algorithm>
#include <cmath>

QString RhoPower(int power) {
    static const char16_t kSuperscripts[] = {u'\u2070', u'\u00B9', u'\u00B2', u'\u00B3', u'\u2074'};
    // A power outside 0 to 4 takes the nearest superscript, so the index stays inside the table.
    return QStringLiteral("\u03C1") + QChar(kSuperscripts[std::clamp(power, 0, 4)]);
}

QString DisplayUnit(const QString &unit) {
    QString shown = unit;
    // Ends because the replacement never forms a new "^3"; "m^3/m^3" takes two passes.
    for (qsizetype at = shown.indexOf(QLatin1String("^3")); at >= 0;
         at = shown.indexOf(QLatin1String("^3"))) {
        shown.replace(at, 2, superscript3);
    }
    return shown;
}

std::optional<double> DensityOf(QStringView text) {
    return ParseTypedDouble(text);
}

DisplayTexts ComputeDisplayView(const Measurand &cell, const QString &densityText,
                                double fallback) {
    DisplayTexts texts;
    texts.caption = cell.getCaption();
    texts.menuCap = cell.getMenuCap();
    texts.unit = DisplayUnit(cell.getUnit());
    const std::optional<double> typed = DensityOf(densityText);
    texts.densityRead = typed.has_value();
    const double density = typed.value_or(fallback);
    texts.density = density;
    // Written from the number used, so an unreadable text is answered with the fallback's text.
    texts.densityText = FormatDensity(density);
    const double value = cell.valueAt(density);
    texts.value =
        std::isfinite(value) ? FormatValue(value, cell.getPrec()) : QStringLiteral("overflow");
    texts.large = cell.getLarge() != 0;
    return texts;
}
