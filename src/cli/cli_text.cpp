/*
 * Builds the text shown for cells and differences. CellTable lays out its columns with Padded and
 * passes cell texts through Quoted, so outside text is escaped before it is measured and padded.
 */
#include "cli_text.h"

#include "base/number_text.h"
#include "base/text_rules.h"

QString Padded(const QString &text, int width) {
    // Longer text is not cut: it pushes the later columns to the right.
    return text.leftJustified(width, u' ');
}

QString Quoted(const QString &text) {
    return u'"' + EscapeControls(text) + u'"';
}

QString CellTable(const Measurand_list &cells) {
    // These widths must equal those of the rows below, or the headings no longer stand over their
    // columns.
    QString table = Padded(QStringLiteral("cell"), 5) + Padded(QStringLiteral("menuCap"), 16) +
                    Padded(QStringLiteral("caption"), 23) + Padded(QStringLiteral("minT"), 7) +
                    Padded(QStringLiteral("maxT"), 7) + Padded(QStringLiteral("large"), 6) +
                    Padded(QStringLiteral("unit"), 16) + Padded(QStringLiteral("prec"), 5) +
                    QStringLiteral("coef[0..4]\n");
    size_t number = 0;
    for (const Measurand &cell : cells) {
        QString coefficients;
        for (int i = 0; i < Measurand::kCoefCount; ++i)
            coefficients += (i ? QStringLiteral(" ") : QString()) + FormatCoef(cell.getCoef(i));
        table += Padded(QString::number(++number), 5) + Padded(Quoted(cell.getMenuCap()), 16) +
                 Padded(Quoted(cell.getCaption()), 23) + Padded(FormatTemp(cell.getMinT()), 7) +
                 Padded(FormatTemp(cell.getMaxT()), 7) +
                 Padded(QString::number(cell.getLarge()), 6) + Padded(Quoted(cell.getUnit()), 16) +
                 Padded(QString::number(cell.getPrec()), 5) + coefficients + u'\n';
    }
    // arg() applies to the last line only, so a "%1" in a caption stays as it is. An empty list
    // gives the heading and "0 cell(s)".
    return table + QStringLiteral("%1 cell(s)\n").arg(cells.count());
}

QByteArray DifferenceLines(const std::vector<CellDifference> &differences, const QString &aName,
                           const QString &bName) {
    QByteArray lines;
    // Escaped before the newline is added, so that one stays a real line end.
    for (const CellDifference &difference : differences)
        lines += EscapeControls(DifferenceLine(difference, aName, bName)).toUtf8() + '\n';
    return lines;
}
