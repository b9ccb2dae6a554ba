#include "pdf_record.h"

#include "base/number_text.h"
#include "files/file_io.h"
#include "files/write_log_words.h"
#include "model/curve.h"
#include "model/display_view.h"
#include "plot_drawing.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {
// Sizes in points: the writer works at 72 dots per inch, a dot a point.
constexpr double kMargin = 40;
constexpr double kTitleSize = 15;
constexpr double kTextSize = 8.5;
constexpr double kTableSize = 7.5;
constexpr double kTickSize = 5;
constexpr double kFooterSize = 7;
constexpr double kRowHeight = 64;
constexpr double kPlotWidth = 124;
constexpr double kGap = 6;
constexpr int kPlotSamples = 120;

// DejaVu Sans, taken from its files so that it is the one embedded whatever the system's fonts
// are configured to prefer; the platform's font when they are missing.
QString family() {
    static const QString name = [] {
        QString found;
        for (const char *file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            if (id >= 0 && found.isEmpty())
                found = QFontDatabase::applicationFontFamilies(id).value(0);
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
    return font;
}

// A time as the reader's clock shows it, with its zone.
QString localTime(const QDateTime &time) {
    const QDateTime local = time.toLocalTime();
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + local.timeZoneAbbreviation();
}

QString orDash(const QString &text) {
    return text.isEmpty() ? QStringLiteral("\u2014") : text;
}

// The table's text columns, left to right, and their widths in points; the plot stands right of
// them.
struct Column {
    QString title;
    double width;
};

class RecordPages {
public:
    RecordPages(QPdfWriter &writer, const PdfRecord &record, const LanguageTexts &texts)
        : writer(writer), record(record), texts(texts) {
        painter.begin(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        width = writer.width();
        height = writer.height();
        title = text(record.entry ? "ReportEntryTitle" : "ReportListTitle");
        // They fit beside the plot on A4, the narrower of the two page sizes.
        columns = {
            {text("DiffCell"), 22},    {text("edMenuCap"), 68},          {text("edCaption"), 95},
            {text("HistoryUnit"), 66}, {text("ReportTemperatures"), 54}, {text("PrecLbl"), 48},
            {text("cbLarge"), 32}};
    }

    void draw() {
        const QStringList lines = headLines();
        std::vector<double> lineHeights;
        for (const QString &line : lines)
            lineHeights.push_back(headLineHeight(line));
        // The head on the first page, then as many rows as each page holds, the table's header
        // on each.
        const double headHeight = kTitleSize * 1.6 + kGap * 2 +
                                  std::accumulate(lineHeights.begin(), lineHeights.end(), 0.0);
        const double tableTop = kMargin + headHeight;
        const double bottom = height - kMargin - kFooterSize * 2;
        const qsizetype count = record.cells.count();
        const auto rowsOn = [&](double top) {
            return std::max<qsizetype>(
                1, static_cast<qsizetype>((bottom - top - headerHeight()) / kRowHeight));
        };
        const qsizetype firstRows = rowsOn(tableTop);
        const qsizetype laterRows = rowsOn(kMargin);
        pageCount = 1 + (count > firstRows ? (count - firstRows + laterRows - 1) / laterRows : 0);

        drawHead(lines, lineHeights);
        qsizetype row = 0;
        double top = tableTop;
        for (int page = 1; page <= pageCount; ++page) {
            if (page > 1) {
                writer.newPage();
                top = kMargin;
            }
            top = drawTableHeader(top);
            const qsizetype last = std::min(count, row + (page == 1 ? firstRows : laterRows));
            for (; row < last; ++row) {
                drawRow(row, top);
                top += kRowHeight;
            }
            drawFooter(page);
        }
        painter.end();
    }

private:
    QString text(const char *key) const { return texts.control(QString::fromLatin1(key)); }
    double headerHeight() const { return kTableSize * 1.3 * 2 + 4; }

    QStringList headLines() const {
        QStringList lines;
        if (const std::optional<WriteLogEntry> &entry = record.entry) {
            lines << text("ReportInstrument")
                         .arg(orDash(entry->vendor), orDash(entry->product), orDash(entry->serial));
            const QDateTime written = QDateTime::fromString(entry->time, Qt::ISODateWithMs);
            lines << text("ReportWritten")
                         .arg(written.isValid() ? localTime(written) : orDash(entry->time),
                              orDash(entry->user), orDash(entry->host));
            if (!entry->run.isEmpty())
                lines << text("ReportRun").arg(entry->run);
            lines << text("ReportOutcome")
                         .arg(OutcomeWord(texts, entry->result.outcome),
                              ReadBackWord(texts, entry->result.readBack));
            lines << text("ReportHash").arg(record.entryHash);
        }
        lines << text("ReportSource")
                     .arg(record.source.isEmpty() ? text("HistoryNoSource") : record.source);
        lines << text("ReportMade")
                     .arg(localTime(record.madeAt), orDash(record.madeBy), orDash(record.madeOn));
        lines << text("ReportCells")
                     .arg(record.cells.count())
                     .arg(TickLabel(record.plotFrom, 2), TickLabel(record.plotTo, 2),
                          text("DensityUnit"));
        return lines;
    }

    void drawHead(const QStringList &lines, const std::vector<double> &lineHeights) {
        painter.setPen(Qt::black);
        painter.setFont(fontOf(kTitleSize, true));
        painter.drawText(QRectF(kMargin, kMargin, width - 2 * kMargin, kTitleSize * 1.5),
                         Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.setFont(fontOf(kTextSize));
        double y = kMargin + kTitleSize * 1.6 + kGap;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const double lineHeight = lineHeights[static_cast<size_t>(i)];
            painter.drawText(QRectF(kMargin, y, width - 2 * kMargin, lineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter | kHeadWrap, lines[i]);
            y += lineHeight;
        }
    }

    // A head line is shown whole, on as many lines as it needs: a record for an audit cuts
    // nothing out of a path or a name. One that is too long for a line is broken where it
    // reaches the margin.
    static constexpr int kHeadWrap = Qt::TextWrapAnywhere;
    double headLineHeight(const QString &line) const {
        const QFontMetricsF metrics(fontOf(kTextSize), &writer);
        const QRectF room(0, 0, width - 2 * kMargin, 1e6);
        const double lines =
            std::max(1.0, std::round(metrics.boundingRect(room, kHeadWrap, line).height() /
                                     metrics.lineSpacing()));
        return lines * kTextSize * 1.5;
    }

    double drawTableHeader(double top) {
        painter.setFont(fontOf(kTableSize, true));
        painter.setPen(Qt::black);
        double x = kMargin;
        for (const Column &column : columns) {
            painter.drawText(QRectF(x, top, column.width - 3, headerHeight() - 2),
                             Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, column.title);
            x += column.width;
        }
        painter.drawText(QRectF(width - kMargin - kPlotWidth, top, kPlotWidth, headerHeight() - 2),
                         Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("f(\u03C1)"));
        const double y = top + headerHeight();
        painter.setPen(QPen(Qt::black, 0.8));
        painter.drawLine(QPointF(kMargin, y), QPointF(width - kMargin, y));
        return y;
    }

    void drawRow(qsizetype index, double top) {
        const Measurand &cell = record.cells.item(index);
        const double line = kTableSize * 1.45;
        painter.setPen(Qt::black);
        painter.setFont(fontOf(kTableSize));
        const QFontMetricsF metrics = painter.fontMetrics();
        const QString large = cell.getLarge() != 0 ? QStringLiteral("\u2713") : QString();
        const QString texts[] = {QString::number(index + 1),
                                 cell.getMenuCap(),
                                 cell.getCaption(),
                                 DisplayUnit(cell.getUnit()),
                                 FormatTemp(cell.getMinT()) + QStringLiteral(" \u2026 ") +
                                     FormatTemp(cell.getMaxT()),
                                 QString::number(cell.getPrec()),
                                 large};
        double x = kMargin;
        for (size_t i = 0; i < columns.size(); ++i) {
            const QString shown =
                metrics.elidedText(texts[i], Qt::ElideRight, columns[i].width - 3);
            painter.drawText(QRectF(x, top + 3, columns[i].width - 3, line),
                             Qt::AlignLeft | Qt::AlignVCenter, shown);
            x += columns[i].width;
        }
        // The coefficients as a write sends them, three on the second line, two on the third.
        const double textWidth = width - 2 * kMargin - kPlotWidth - kGap;
        const double slot = textWidth / 3;
        for (int power = 0; power < Measurand::kCoefCount; ++power) {
            const int row = 1 + power / 3; // the text line under the first
            const double left = kMargin + (power % 3) * slot;
            const double y = top + 3 + line * row;
            painter.setPen(Qt::darkGray);
            painter.drawText(QRectF(left, y, 16, line), Qt::AlignLeft | Qt::AlignVCenter,
                             RhoPower(power));
            painter.setPen(Qt::black);
            painter.drawText(QRectF(left + 16, y, slot - 18, line),
                             Qt::AlignLeft | Qt::AlignVCenter, FormatCoef(cell.getCoef(power)));
        }

        // Its curve over the record's densities, by the Plot window's rules.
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
            LayOutPlot(content, painter.fontMetrics(), QSizeF(kPlotWidth, kRowHeight - 2), 1.5);
        DrawPlot(
            painter, content, layout,
            {Qt::white, QColor(0xd8, 0xd8, 0xd8), Qt::gray, Qt::black, QColor(0x1f, 0x5f, 0xa8)},
            0.5);
        painter.restore();

        painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0.4));
        painter.drawLine(QPointF(kMargin, top + kRowHeight),
                         QPointF(width - kMargin, top + kRowHeight));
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
    QString title;
    std::vector<Column> columns;
    int pageCount = 1;
};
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
                            const LanguageTexts &texts, QPageSize::PageSizeId page) {
    return SaveFileAtomically(path, PdfRecordBytes(record, texts, page));
}
