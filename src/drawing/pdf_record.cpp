#include "pdf_record.h"

#include "base/local_time.h"
#include "base/number_text.h"
#include "base/text_rules.h"
#include "entry_paper.h"
#include "files/write_log_words.h"
#include "model/curve.h"
#include "model/display_view.h"
#include "pdf_flow.h"
#include "plot_drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>

namespace {
constexpr double kTableSize = 7.5;
constexpr double kTickSize = 5;
constexpr double kMinRowHeight = 64;
constexpr double kPlotWidth = 124;
constexpr double kCellPad = 3; // between a column's text and the next column
constexpr int kPlotSamples = 120;

class RecordPages {
public:
    RecordPages(QPdfWriter &writer, const PdfRecord &record, const LanguageTexts &texts)
        : writer(writer), record(record), texts(texts) {
        width = writer.width();
        textWidth = width - 2 * kPaperMargin - kPlotWidth - kPaperGap;
        title = text(record.entry ? "ReportEntryTitle" : "ReportListTitle");
        layOutColumns();
        for (size_t i = 0; i < bands.size(); ++i)
            bandTitles[i] = titlesHeight(bands[i]);
    }

    // The title, the entry recorded and what the write changed, the cells' file, then the table:
    // each row as tall as its texts need, at least as tall as its plot, the table's header on every
    // page.
    void draw() {
        PageFlow flow(writer);
        flow.add(
            kPaperTitleSize * 1.6,
            [this](QPainter &painter, double top) {
                painter.setFont(PaperFont(kPaperTitleSize, true));
                painter.drawText(
                    QRectF(kPaperMargin, top, width - 2 * kPaperMargin, kPaperTitleSize * 1.5),
                    Qt::AlignLeft | Qt::AlignVCenter, title);
            },
            kPaperGap);
        const double lineWidth = width - 2 * kPaperMargin;
        auto paragraphs = [&](const QStringList &lines) {
            for (const QString &line : lines) {
                flow.addText(line, PaperFont(kPaperTextSize), kPaperMargin, lineWidth,
                             kPaperTextSize * 0.4);
            }
        };
        paragraphs(entryLines());
        if (record.entry)
            AddEntryChanges(flow, texts, record.changes, kPaperMargin, lineWidth);
        paragraphs(aboutLines());
        flow.add(kPaperGap, [](QPainter &, double) {});
        std::vector<Row> rows;
        for (size_t i = 0; i < record.cells.count(); ++i)
            rows.push_back(rowOf(i));
        flow.repeatHead(headerHeight(),
                        [this](QPainter &painter, double top) { drawTableHeader(painter, top); });
        for (const Row &row : rows) {
            flow.add(row.height,
                     [this, &row](QPainter &painter, double top) { drawRow(painter, row, top); });
        }
        flow.draw(writer, QStringLiteral("KESTA-9 UC " KESTA_VERSION " \u00B7 ") + title,
                  text("ReportPage"));
    }

private:
    // One cell's row: its texts laid out in their columns, band by band, and its height.
    struct Row {
        size_t index = 0;
        std::array<std::vector<TextBlock>, 3> bands; // the two bands of texts, the coefficients
        std::array<double, 3> bandHeights{};
        double height = 0;
    };

    // A column of the table: its title, where it begins and how wide it is.
    struct Column {
        QString title;
        double x = 0;
        double width = 0;
    };

    QString text(const char *key) const { return texts.control(QString::fromLatin1(key)); }

    // The table in three bands, each cell's texts whole on a line whatever they hold: the
    // number, the menu caption and the caption (as wide as the widest letters of their longest
    // texts); under them the unit, the temperature range, the digits and the size; then the
    // five coefficients, each under its power of ρ. A column is at least as wide as the longest
    // word of its title, so a title wraps between words, never inside one.
    void layOutColumns() {
        const QFontMetricsF regular(PaperFont(kTableSize), &writer);
        const QFontMetricsF bold(PaperFont(kTableSize, true), &writer);
        const double widest = regular.horizontalAdvance(u'W');
        // Room for the content and the longest word of the title; with `whole`, for the whole
        // title on one line.
        auto titled = [&](const char *key, double x, double content, bool whole = false) {
            const QString title = text(key);
            double longestWord = whole ? bold.horizontalAdvance(title) : 0.0;
            for (const QString &word : title.split(u' ', Qt::SkipEmptyParts))
                longestWord = std::max(longestWord, bold.horizontalAdvance(word));
            return Column{title, x, std::max(content, longestWord) + kCellPad + 1};
        };
        const Column number =
            titled("DiffCell", kPaperMargin, regular.horizontalAdvance(QStringLiteral("000")));
        const double texts = number.x + number.width;
        const Column menu = titled("edMenuCap", texts, widest * Measurand::kMenuCapLimit);
        const Column unit = titled("HistoryUnit", texts, widest * Measurand::kUnitLimit);
        const double secondWidth = std::max(menu.width, unit.width);
        bands[0] = {number, {menu.title, texts, secondWidth}};
        bands[0].push_back(
            titled("edCaption", texts + secondWidth, widest * Measurand::kCaptionLimit));
        // The rest of the second band: its titles on one line each where the page has room for
        // them, else each given a share of the room by how much more its whole title needs.
        bands[1] = {{QString(), kPaperMargin, number.width}, {unit.title, texts, secondWidth}};
        const std::pair<const char *, double> rest[] = {
            {"ReportTemperatures",
             regular.horizontalAdvance(QStringLiteral("-00.00 \u2026 -00.00"))},
            {"PrecLbl", regular.horizontalAdvance(u'0')},
            {"cbLarge", regular.horizontalAdvance(u'\u2713')}};
        std::vector<Column> least;
        std::vector<Column> most;
        double leastWidth = 0;
        double mostWidth = 0;
        for (const auto &[key, content] : rest) {
            least.push_back(titled(key, 0, content));
            most.push_back(titled(key, 0, content, true));
            leastWidth += least.back().width;
            mostWidth += most.back().width;
        }
        const double room = kPaperMargin + textWidth - (texts + secondWidth);
        const double share =
            mostWidth > leastWidth
                ? std::clamp((room - leastWidth) / (mostWidth - leastWidth), 0.0, 1.0)
                : 1.0;
        double x = texts + secondWidth;
        for (size_t i = 0; i < least.size(); ++i) {
            Column column = least[i];
            column.x = x;
            column.width += (most[i].width - least[i].width) * share;
            bands[1].push_back(column);
            x += column.width;
        }
        const double coefficientWidth = textWidth / Measurand::kCoefCount;
        for (int power = 0; power < Measurand::kCoefCount; ++power)
            bands[2].push_back(
                {RhoPower(power), kPaperMargin + power * coefficientWidth, coefficientWidth});
    }

    // The entry recorded: the instrument, when, by whom, why, how it ended, its hash and what
    // the chain says of it. Nothing for a list.
    QStringList entryLines() const {
        QStringList lines;
        if (const std::optional<WriteLogEntry> &entry = record.entry) {
            lines << EntryInstrumentLines(texts, *entry);
            lines << text("ReportWritten")
                         .arg(EntryTimeText(*entry), PaperShown(entry->user),
                              PaperShown(entry->host));
            if (const QString clock = EntryClockLine(texts, *entry); !clock.isEmpty())
                lines << clock;
            lines << EntryOutcomeLines(texts, *entry);
            lines << text("ReportHash").arg(record.entryHash);
            lines << EntryChainWords(texts, record.chain);
            for (const qint64 line : record.newerDamaged)
                lines << text("ReportNewerDamaged").arg(line).arg(PaperShown(entry->serial));
        }
        return lines;
    }

    // The cells' file, who made the record, and what the table holds.
    QStringList aboutLines() const {
        QStringList lines;
        QString source =
            record.source.isEmpty() ? text("HistoryNoSource") : EscapeControls(record.source);
        if (record.sourceChanged)
            source = text("ReportSourceChanged").arg(source);
        lines << text("ReportSource").arg(source);
        lines << text("ReportMade")
                     .arg(LocalTimeText(record.madeAt), PaperShown(record.madeBy),
                          PaperShown(record.madeOn));
        lines << text("ReportCells")
                     .arg(record.cells.count())
                     .arg(NumberLabel(record.plotFrom), NumberLabel(record.plotTo),
                          text("DensityUnit"));
        return lines;
    }

    // The titles of a band, each at the bottom of the band's height.
    double titlesHeight(const std::vector<Column> &band) const {
        double tallest = 0;
        for (const Column &column : band) {
            tallest = std::max(tallest, TextBlock(column.title, PaperFont(kTableSize, true),
                                                  column.width - kCellPad, &writer)
                                            .height());
        }
        return tallest;
    }
    double headerHeight() const { return bandTitles[0] + bandTitles[1] + bandTitles[2] + 4; }

    void drawTableHeader(QPainter &painter, double top) const {
        double y = top;
        for (size_t i = 0; i < bands.size(); ++i) {
            const std::vector<Column> &band = bands[i];
            const double tall = bandTitles[i];
            for (const Column &column : band) {
                const TextBlock block(column.title, PaperFont(kTableSize, true),
                                      column.width - kCellPad, &writer);
                block.draw(painter, QPointF(column.x, y + tall - block.height()));
            }
            y += tall;
        }
        const TextBlock plot(QStringLiteral("f(\u03C1)"), PaperFont(kTableSize, true), kPlotWidth,
                             &writer);
        plot.draw(painter, QPointF(width - kPaperMargin - kPlotWidth, y - plot.height()));
        y = top + headerHeight();
        painter.setPen(QPen(Qt::black, 0.8));
        painter.drawLine(QPointF(kPaperMargin, y), QPointF(width - kPaperMargin, y));
    }

    Row rowOf(size_t index) const {
        const Measurand &cell = record.cells.item(index);
        const QString large = cell.getLarge() != 0 ? QStringLiteral("\u2713") : QString();
        const QStringList fields[] = {
            {QString::number(index + 1), EscapeControls(cell.getMenuCap()),
             EscapeControls(cell.getCaption())},
            {QString(), EscapeControls(DisplayUnit(cell.getUnit())),
             FormatTemp(cell.getMinT()) + QStringLiteral(" \u2026 ") + FormatTemp(cell.getMaxT()),
             QString::number(cell.getPrec()), large},
            {FormatCoef(cell.getCoef(0)), FormatCoef(cell.getCoef(1)), FormatCoef(cell.getCoef(2)),
             FormatCoef(cell.getCoef(3)), FormatCoef(cell.getCoef(4))}};
        Row row;
        row.index = index;
        const QFont font = PaperFont(kTableSize);
        double texts = 0;
        for (size_t band = 0; band < bands.size(); ++band) {
            for (size_t i = 0; i < bands[band].size(); ++i) {
                row.bands[band].emplace_back(fields[band].value(static_cast<qsizetype>(i)), font,
                                             bands[band][i].width - kCellPad, &writer);
                row.bandHeights[band] =
                    std::max(row.bandHeights[band], row.bands[band].back().height());
            }
            texts += row.bandHeights[band];
        }
        row.height = std::max(kMinRowHeight, 3 + texts + 4 + 3);
        return row;
    }

    void drawRow(QPainter &painter, const Row &row, double top) const {
        double y = top + 3;
        for (size_t band = 0; band < bands.size(); ++band) {
            if (band == 2)
                y += 4; // the coefficients a little apart from the texts
            for (size_t i = 0; i < bands[band].size(); ++i)
                row.bands[band][i].draw(painter, QPointF(bands[band][i].x, y));
            y += row.bandHeights[band];
        }

        // Its curve over the record's densities, by the Plot window's rules.
        const Measurand &cell = record.cells.item(row.index);
        PlotContent content;
        content.cell = cell;
        content.from = std::min(record.plotFrom, record.plotTo);
        content.to = std::max(record.plotFrom, record.plotTo);
        content.curve = SampleCurve(cell, content.from, content.to, kPlotSamples);
        content.densityAxisText = QStringLiteral("\u03C1, ") + text("DensityUnit");
        painter.save();
        painter.translate(width - kPaperMargin - kPlotWidth, top + 1);
        painter.setFont(PaperFont(kTickSize));
        const PlotLayout layout =
            LayOutPlot(content, painter.fontMetrics(), QSizeF(kPlotWidth, row.height - 2), 1.5);
        DrawPlot(
            painter, content, layout,
            {Qt::white, QColor(0xd8, 0xd8, 0xd8), Qt::gray, Qt::black, QColor(0x1f, 0x5f, 0xa8)},
            0.5);
        painter.restore();

        painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0.4));
        painter.drawLine(QPointF(kPaperMargin, top + row.height),
                         QPointF(width - kPaperMargin, top + row.height));
    }

    QPdfWriter &writer;
    const PdfRecord &record;
    const LanguageTexts &texts;
    double width = 0;
    double textWidth = 0;
    QString title;
    std::array<std::vector<Column>, 3> bands;
    std::array<double, 3> bandTitles{}; // the height of each band's titles
};

} // namespace

QByteArray PdfRecordBytes(const PdfRecord &record, const LanguageTexts &texts,
                          QPageSize::PageSizeId page) {
    return PaperPdfBytes(texts.control(record.entry ? QStringLiteral("ReportEntryTitle")
                                                    : QStringLiteral("ReportListTitle")),
                         page,
                         [&](QPdfWriter &writer) { RecordPages(writer, record, texts).draw(); });
}

Result<void> WritePdfRecord(const QString &path, const PdfRecord &record,
                            const LanguageTexts &texts, const QStringList &keep,
                            QPageSize::PageSizeId page) {
    return SavePaperPdf(path, QStringList{record.source} + keep,
                        [&] { return PdfRecordBytes(record, texts, page); });
}
