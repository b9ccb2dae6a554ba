#include "pdf_record.h"

#include "base/local_time.h"
#include "base/number_text.h"
#include "base/platform.h"
#include "base/text_rules.h"
#include "files/file_io.h"
#include "files/write_log_words.h"
#include "model/curve.h"
#include "model/display_view.h"
#include "plot_drawing.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {
// Sizes in points: the writer works at 72 dots per inch, a dot a point.
constexpr double kMargin = 40;
constexpr double kTitleSize = 15;
constexpr double kTextSize = 8.5;
constexpr double kTableSize = 7.5;
constexpr double kTickSize = 5;
constexpr double kFooterSize = 7;
constexpr double kMinRowHeight = 64;
constexpr double kPlotWidth = 124;
constexpr double kGap = 6;
constexpr double kCellPad = 3; // between a column's text and the next column
constexpr int kPlotSamples = 120;

// DejaVu Sans, taken from its files so that it is the one embedded whatever the system's fonts
// are configured to prefer: those shipped in fonts/ beside the program (Windows), else the
// system's; the platform's font when they are missing.
QString family() {
    static const QString name = [] {
        QString found;
        const QStringList folders = {QCoreApplication::applicationDirPath() +
                                         QStringLiteral("/fonts/"),
                                     QStringLiteral("/usr/share/fonts/truetype/dejavu/")};
        for (const QString &folder : folders) {
            for (const char *file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
                const int id = QFontDatabase::addApplicationFont(folder + QLatin1String(file));
                if (id >= 0 && found.isEmpty())
                    found = QFontDatabase::applicationFontFamilies(id).value(0);
            }
            if (!found.isEmpty())
                break;
        }
        return found.isEmpty() ? QStringLiteral("DejaVu Sans") : found;
    }();
    return name;
}

QFont fontOf(double points, bool bold = false) {
    QFont font(family());
    font.setPointSizeF(points);
    font.setBold(bold);
    // No ligatures: "fi" stays two letters, so that the text is found and copied as it is
    // written (none of the record's scripts needs shaping).
    font.setStyleStrategy(QFont::PreferNoShaping);
    // The font's own widths, not ones fitted to a screen's pixels: the record is laid out the
    // same on every system, whatever its font engine.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A text from a file, the log or the instrument as the record shows it: its control characters
// as \xHH (a line feed in a folder's name draws no line of its own), a dash for nothing.
QString shown(const QString &text) {
    return text.isEmpty() ? QStringLiteral("\u2014") : EscapeControls(text);
}

// A text laid out within a width, on as many lines as it needs: broken between words, and within
// a word only where the word alone is wider than the column. Nothing is cut.
class TextBlock {
public:
    TextBlock(const QString &text, const QFont &font, double width, const QPaintDevice *device)
        : layout(std::make_unique<QTextLayout>(text, font, device)) {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, blockHeight));
            blockHeight += line.height();
        }
        layout->endLayout();
    }
    double height() const { return blockHeight; }
    void draw(QPainter &painter, QPointF at) const { layout->draw(&painter, at); }

private:
    std::unique_ptr<QTextLayout> layout;
    double blockHeight = 0;
};

class RecordPages {
public:
    RecordPages(QPdfWriter &writer, const PdfRecord &record, const LanguageTexts &texts)
        : writer(writer), record(record), texts(texts) {
        painter.begin(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        width = writer.width();
        height = writer.height();
        textWidth = width - 2 * kMargin - kPlotWidth - kGap;
        title = text(record.entry ? "ReportEntryTitle" : "ReportListTitle");
        layOutColumns();
        for (size_t i = 0; i < bands.size(); ++i)
            bandTitles[i] = titlesHeight(bands[i]);
    }

    void draw() {
        std::vector<TextBlock> head;
        for (const QString &line : headLines())
            head.emplace_back(line, fontOf(kTextSize), width - 2 * kMargin, &writer);
        double headHeight = kTitleSize * 1.6 + kGap * 2;
        for (const TextBlock &block : head)
            headHeight += block.height() + kTextSize * 0.4;

        // Each row as tall as its texts need, at least as tall as its plot; as many rows on a
        // page as fit under the table's header.
        std::vector<Row> rows;
        for (size_t i = 0; i < record.cells.count(); ++i)
            rows.push_back(rowOf(i));
        const double bottom = height - kMargin - kFooterSize * 2;
        std::vector<std::pair<size_t, size_t>> pages; // the rows of each page
        double top = kMargin + headHeight + headerHeight();
        size_t first = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (top + rows[i].height > bottom && i > first) {
                pages.emplace_back(first, i);
                first = i;
                top = kMargin + headerHeight();
            }
            top += rows[i].height;
        }
        pages.emplace_back(first, rows.size());
        pageCount = static_cast<int>(pages.size());

        drawHead(head);
        top = kMargin + headHeight;
        for (int page = 0; page < pageCount; ++page) {
            if (page > 0) {
                writer.newPage();
                top = kMargin;
            }
            top = drawTableHeader(top);
            for (size_t i = pages[static_cast<size_t>(page)].first;
                 i < pages[static_cast<size_t>(page)].second; ++i) {
                drawRow(rows[i], top);
                top += rows[i].height;
            }
            drawFooter(page + 1);
        }
        painter.end();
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
        const QFontMetricsF regular(fontOf(kTableSize), &writer);
        const QFontMetricsF bold(fontOf(kTableSize, true), &writer);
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
            titled("DiffCell", kMargin, regular.horizontalAdvance(QStringLiteral("000")));
        const double texts = number.x + number.width;
        const Column menu = titled("edMenuCap", texts, widest * Measurand::kMenuCapLimit);
        const Column unit = titled("HistoryUnit", texts, widest * Measurand::kUnitLimit);
        const double secondWidth = std::max(menu.width, unit.width);
        bands[0] = {number, {menu.title, texts, secondWidth}};
        bands[0].push_back(
            titled("edCaption", texts + secondWidth, widest * Measurand::kCaptionLimit));
        // The rest of the second band: its titles on one line each where the page has room for
        // them, else each given a share of the room by how much more its whole title needs.
        bands[1] = {{QString(), kMargin, number.width}, {unit.title, texts, secondWidth}};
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
        const double room = kMargin + textWidth - (texts + secondWidth);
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
                {RhoPower(power), kMargin + power * coefficientWidth, coefficientWidth});
    }

    QStringList headLines() const {
        QStringList lines;
        if (const std::optional<WriteLogEntry> &entry = record.entry) {
            lines << text("ReportInstrument")
                         .arg(shown(entry->vendor), shown(entry->product), shown(entry->serial));
            if (entry->result.simulated)
                lines << text("ReportSimulated");
            const QDateTime written = QDateTime::fromString(entry->time, Qt::ISODateWithMs);
            lines << text("ReportWritten")
                         .arg(written.isValid() ? LocalTimeText(written) : shown(entry->time),
                              shown(entry->user), shown(entry->host));
            if (!entry->run.isEmpty())
                lines << text("ReportRun").arg(shown(entry->run));
            lines << text("ReportOutcome")
                         .arg(OutcomeWord(texts, entry->result.outcome),
                              ReadBackWord(texts, entry->result.readBack));
            const QString why =
                WhyWords(texts, entry->result, InstrumentNameOf(entry->vendor, entry->product));
            if (!why.isEmpty())
                lines << text("ReportWhy").arg(EscapeControls(why));
            lines << text("ReportHash").arg(record.entryHash);
            lines << EntryChainWords(texts, record.chain);
            for (const qint64 line : record.newerDamaged)
                lines << text("ReportNewerDamaged").arg(line).arg(shown(entry->serial));
        }
        QString source =
            record.source.isEmpty() ? text("HistoryNoSource") : EscapeControls(record.source);
        if (record.sourceChanged)
            source = text("ReportSourceChanged").arg(source);
        lines << text("ReportSource").arg(source);
        lines << text("ReportMade")
                     .arg(LocalTimeText(record.madeAt), shown(record.madeBy), shown(record.madeOn));
        lines << text("ReportCells")
                     .arg(record.cells.count())
                     .arg(NumberLabel(record.plotFrom), NumberLabel(record.plotTo),
                          text("DensityUnit"));
        return lines;
    }

    void drawHead(const std::vector<TextBlock> &head) {
        painter.setPen(Qt::black);
        painter.setFont(fontOf(kTitleSize, true));
        painter.drawText(QRectF(kMargin, kMargin, width - 2 * kMargin, kTitleSize * 1.5),
                         Qt::AlignLeft | Qt::AlignVCenter, title);
        double y = kMargin + kTitleSize * 1.6 + kGap;
        for (const TextBlock &block : head) {
            block.draw(painter, QPointF(kMargin, y));
            y += block.height() + kTextSize * 0.4;
        }
    }

    // The titles of a band, each at the bottom of the band's height.
    double titlesHeight(const std::vector<Column> &band) const {
        double tallest = 0;
        for (const Column &column : band) {
            tallest = std::max(tallest, TextBlock(column.title, fontOf(kTableSize, true),
                                                  column.width - kCellPad, &writer)
                                            .height());
        }
        return tallest;
    }
    double headerHeight() const { return bandTitles[0] + bandTitles[1] + bandTitles[2] + 4; }

    double drawTableHeader(double top) {
        painter.setPen(Qt::black);
        double y = top;
        for (size_t i = 0; i < bands.size(); ++i) {
            const std::vector<Column> &band = bands[i];
            const double tall = bandTitles[i];
            for (const Column &column : band) {
                const TextBlock block(column.title, fontOf(kTableSize, true),
                                      column.width - kCellPad, &writer);
                block.draw(painter, QPointF(column.x, y + tall - block.height()));
            }
            y += tall;
        }
        const TextBlock plot(QStringLiteral("f(\u03C1)"), fontOf(kTableSize, true), kPlotWidth,
                             &writer);
        plot.draw(painter, QPointF(width - kMargin - kPlotWidth, y - plot.height()));
        y = top + headerHeight();
        painter.setPen(QPen(Qt::black, 0.8));
        painter.drawLine(QPointF(kMargin, y), QPointF(width - kMargin, y));
        return y;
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
        const QFont font = fontOf(kTableSize);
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

    void drawRow(const Row &row, double top) {
        painter.setPen(Qt::black);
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
        painter.translate(width - kMargin - kPlotWidth, top + 1);
        painter.setFont(fontOf(kTickSize));
        const PlotLayout layout =
            LayOutPlot(content, painter.fontMetrics(), QSizeF(kPlotWidth, row.height - 2), 1.5);
        DrawPlot(
            painter, content, layout,
            {Qt::white, QColor(0xd8, 0xd8, 0xd8), Qt::gray, Qt::black, QColor(0x1f, 0x5f, 0xa8)},
            0.5);
        painter.restore();

        painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0.4));
        painter.drawLine(QPointF(kMargin, top + row.height),
                         QPointF(width - kMargin, top + row.height));
    }

    void drawFooter(int page) {
        painter.setFont(fontOf(kFooterSize));
        painter.setPen(Qt::darkGray);
        const QRectF band(kMargin, height - kMargin, width - 2 * kMargin, kFooterSize * 1.5);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("KESTA-9 UC " KESTA_VERSION " \u00B7 ") + title);
        painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter,
                         text("ReportPage").arg(page).arg(pageCount));
    }

    QPdfWriter &writer;
    const PdfRecord &record;
    const LanguageTexts &texts;
    QPainter painter;
    double width = 0;
    double height = 0;
    double textWidth = 0;
    QString title;
    std::array<std::vector<Column>, 3> bands;
    std::array<double, 3> bandTitles{}; // the height of each band's titles
    int pageCount = 1;
};

// The file a name points to, links followed; nothing when there is none.
std::optional<std::pair<uint64_t, uint64_t>> fileOf(const QString &path) {
    if (path.isEmpty())
        return std::nullopt;
    const Platform::FileStatus info = Platform::StatusOf(path);
    if (info.kind == Platform::FileKind::Missing)
        return std::nullopt;
    return std::pair{info.device, info.inode};
}
} // namespace

QPageSize::PageSizeId RecordPageSize() {
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                              : QPageSize::A4;
}

QByteArray PdfRecordBytes(const PdfRecord &record, const LanguageTexts &texts,
                          QPageSize::PageSizeId page) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // For the archive: PDF/A-1b, its fonts embedded and its metadata in XMP.
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(page));
        writer.setPageMargins(QMarginsF());
        writer.setCreator(QStringLiteral("KESTA-9 UC " KESTA_VERSION));
        writer.setTitle(texts.control(record.entry ? QStringLiteral("ReportEntryTitle")
                                                   : QStringLiteral("ReportListTitle")));
        RecordPages(writer, record, texts).draw();
    }
    return buffer.data();
}

Result<void> WritePdfRecord(const QString &path, const PdfRecord &record,
                            const LanguageTexts &texts, const QStringList &keep,
                            QPageSize::PageSizeId page) {
    // A record never takes the place of the cells it records or of the write log.
    if (const auto out = fileOf(path); out && !IsStandardOutputName(path)) {
        for (const QString &kept : QStringList{record.source} + keep) {
            if (fileOf(kept) == out) {
                return Error{FileWriteError(
                    path, QStringLiteral("it is the same file as %1, which a record never replaces")
                              .arg(kept))};
            }
        }
    }
    const QByteArray pdf = PdfRecordBytes(record, texts, page);
    if (IsStandardOutputName(path))
        return WriteStandardOutput(pdf);
    return SaveFileAtomically(path, pdf);
}
