/*
 * Turns a trail of log entries into a paged PDF, either as bytes in memory or saved to a path. A
 * single-use page builder queues blocks from top to bottom in a flow: title, head lines, entries,
 * the chain's verdict and the signature rows. The queued painting functions run when the flow is
 * drawn, so everything they use must last until then. Saving goes through the same in-memory
 * rendering, after listing the files that the output must not replace.
 */
#include "trail_pdf.h"

#include "base/local_time.h"
#include "base/text_rules.h"
#include "entry_paper.h"
#include "files/write_log_words.h"
#include "pdf_flow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {
constexpr double kIndent = kPaperTextSize * 1.5; // an entry's lines under its heading
constexpr double kSignatureRow = 30;             // each line of the reviewer's signature

// Holds the writer, trail and texts by reference and its painting functions capture `this`, so an
// object must neither outlive those three nor be moved or destroyed before draw() returns. Call
// draw() once: a second call would queue the whole content again.
class TrailPages {
public:
    TrailPages(QPdfWriter &writer, const TrailRecord &trail, const LanguageTexts &texts)
        : writer(writer), trail(trail), texts(texts), flow(writer),
          width(writer.width() - 2 * kPaperMargin) {}

    void draw() {
        const QString title = text("ReportTrailTitle");
        // The block is 1.6 title sizes high while the text's rectangle takes 1.5, which leaves a
        // sliver of room below the title.
        flow.add(
            kPaperTitleSize * 1.6,
            [this, title](QPainter &painter, double top) {
                painter.setFont(PaperFont(kPaperTitleSize, true));
                painter.drawText(QRectF(kPaperMargin, top, width, kPaperTitleSize * 1.5),
                                 Qt::AlignLeft | Qt::AlignVCenter, title);
            },
            kPaperGap);
        for (const QString &line : headLines())
            paragraph(line, 0);
        flow.add(kPaperGap, [](QPainter &, double) {});
        if (trail.entries.empty())
            paragraph(text("ReportTrailNone"), 0);
        for (const TrailEntry &entry : trail.entries)
            addEntry(entry);
        addChain();
        addSignature();
        // Comes last because the flow must hold every block before it is laid on pages.
        flow.draw(writer, QStringLiteral("KESTA-9 UC " KESTA_VERSION " \u00B7 ") + title,
                  text("ReportPage"));
    }

private:
    QString text(const char *key) const { return texts.control(QString::fromLatin1(key)); }

    // The width shrinks by the same `indent` that moves the left edge, so indented text still
    // wraps at the right margin. `keptWithNext` is for headings, which must not be left alone at
    // the foot of a page.
    void paragraph(const QString &line, double indent, bool bold = false,
                   bool keptWithNext = false) {
        flow.addText(line, PaperFont(kPaperTextSize, bold), kPaperMargin + indent, width - indent,
                     kPaperTextSize * 0.4, keptWithNext);
    }

    // The log, the period, how many of the log's entries are shown, who made the trail.
    QStringList headLines() const {
        // Dereferences without a test, so call it only for a bound already known to be set.
        const auto date = [](const std::optional<QDate> &day) {
            return day->toString(Qt::ISODate);
        };
        // Both bounds are tested before either one alone; otherwise a trail with a start and an
        // end would be described by its start only.
        QString period = text("ReportTrailWhole");
        if (trail.since && trail.until)
            period = text("ReportTrailBetween").arg(date(trail.since), date(trail.until));
        else if (trail.since)
            period = text("ReportTrailSince").arg(date(trail.since));
        else if (trail.until)
            period = text("ReportTrailUntil").arg(date(trail.until));
        // Texts that belong to one line go into a single arg() call, which fills all places in one
        // pass. With chained calls, a user name containing "%1" would itself be taken for a place
        // to fill.
        return {
            text("ReportTrailLog").arg(PaperShown(trail.log)), period,
            text("ReportTrailEntries")
                .arg(QString::number(trail.entries.size()), QString::number(trail.chain.entries)),
            text("ReportMade")
                .arg(LocalTimeText(trail.madeAt), PaperShown(trail.madeBy),
                     PaperShown(trail.madeOn))};
    }

    // Its heading (what, when, who), then what it says, a little in, and a light rule under it.
    void addEntry(const TrailEntry &shown) {
        const WriteLogEntry &entry = shown.entry;
        const QString who = PaperShown(entry.user) + u'@' + PaperShown(entry.host);
        paragraph(
            text("ReportTrailHeading").arg(EntryKindWord(texts, entry), EntryTimeText(entry), who),
            0, true, true);
        // The clock line may be empty and is then left out, since it would otherwise print as a
        // blank paragraph.
        QStringList lines;
        if (const QString clock = EntryClockLine(texts, entry); !clock.isEmpty())
            lines << clock;
        lines << EntryInstrumentLines(texts, entry) << EntryOutcomeLines(texts, entry);
        lines << text("ReportSource")
                     .arg(entry.source.isEmpty() ? text("HistoryNoSource")
                                                 : EscapeControls(entry.source));
        lines << text("ReportTrailLine").arg(QString::number(shown.line), shown.hash);
        for (const QString &line : lines)
            paragraph(line, kIndent);
        // Only an entry with an empty kind gets a list of changes; for the others `shown.changes`
        // is not looked at.
        if (entry.kind.isEmpty())
            AddEntryChanges(flow, texts, shown.changes, kPaperMargin + kIndent, width - kIndent);
        // The rule lies half a gap below the block's top, and the remaining whole gap separates it
        // from the next heading.
        flow.add(kPaperGap * 1.5, [this](QPainter &painter, double top) {
            painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0.4));
            const double y = top + kPaperGap * 0.5;
            painter.drawLine(QPointF(kPaperMargin, y), QPointF(kPaperMargin + width, y));
        });
    }

    // What the chain of entries says of the whole log, in `log --check`'s words.
    void addChain() {
        flow.add(kPaperGap, [](QPainter &, double) {});
        paragraph(text("ReportTrailChainTitle"), 0, true, true);
        const LogChainCheck &chain = trail.chain;
        // An empty log also counts as whole, so it is tested first; otherwise it would be reported
        // as a whole chain of 0 entries with a newest hash to show.
        if (chain.whole() && chain.lines == 0) {
            paragraph(text("ReportTrailChainEmpty"), kIndent);
        } else if (chain.whole()) {
            paragraph(
                text("ReportTrailChainWhole").arg(QString::number(chain.entries), chain.newest),
                kIndent);
        } else {
            // Kept with the next paragraph so that the first problem follows on the same page; the
            // problems stand one indent deeper.
            paragraph(text("ReportTrailChainBroken"), kIndent, false, true);
            for (const QString &problem : ChainProblemLines(texts, chain))
                paragraph(problem, kIndent * 2);
        }
    }

    // The reviewer's name, the date and a signature, each on a line of its own to write on, kept
    // together on one page.
    void addSignature() {
        const QStringList labels = {text("ReportTrailReviewer"), text("ReportTrailDate"),
                                    text("ReportTrailSignature")};
        // Measured against the writer, so that the widths are in its resolution and not the
        // screen's.
        const QFontMetricsF metrics(PaperFont(kPaperTextSize), &writer);
        double labelWidth = 0;
        for (const QString &label : labels)
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
        // All three rules start at the same x, just past the widest label. The cap at half the
        // width keeps room to write when a translated label is long; such a label wraps instead.
        labelWidth = std::min(labelWidth + kPaperGap, width / 2);
        flow.add(kPaperGap * 2, [](QPainter &, double) {});
        // One block for all rows, 3 × 30 = 90 high, because separate blocks could be split by a
        // page break. The labels are captured by value, as this method has returned by the time
        // they are painted.
        flow.add(kSignatureRow * static_cast<double>(labels.size()),
                 [this, labels, labelWidth](QPainter &painter, double top) {
                     painter.setFont(PaperFont(kPaperTextSize));
                     for (qsizetype i = 0; i < labels.size(); ++i) {
                         // The rules lie 6 above the bottom of each row, at 24, 54 and 84 below
                         // the block's top. Labels are aligned to the bottom of a rectangle ending
                         // there, so the first one reaches 6 above the block, into the gap queued
                         // before it.
                         const double base = top + kSignatureRow * static_cast<double>(i + 1) - 6;
                         painter.setPen(Qt::black);
                         painter.drawText(
                             QRectF(kPaperMargin, base - kSignatureRow, labelWidth, kSignatureRow),
                             Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, labels[i]);
                         painter.setPen(QPen(Qt::black, 0.6));
                         painter.drawLine(QPointF(kPaperMargin + labelWidth, base),
                                          QPointF(kPaperMargin + width, base));
                     }
                 });
    }

    QPdfWriter &writer;
    const TrailRecord &trail;
    const LanguageTexts &texts;
    PageFlow flow;
    double width = 0; // between the margins
};
} // namespace

QByteArray TrailPdfBytes(const TrailRecord &trail, const LanguageTexts &texts,
                         QPageSize::PageSizeId page) {
    return PaperPdfBytes(texts.control(QStringLiteral("ReportTrailTitle")), page,
                         [&](QPdfWriter &writer) { TrailPages(writer, trail, texts).draw(); });
}

Result<void> WriteTrailPdf(const QString &path, const TrailRecord &trail,
                           const LanguageTexts &texts, const QStringList &keep,
                           QPageSize::PageSizeId page) {
    // Never over the log, nor over a file whose cells it names.
    QStringList kept = QStringList{trail.log} + keep;
    for (const TrailEntry &entry : trail.entries) {
        if (!entry.entry.source.isEmpty())
            kept << entry.entry.source;
    }
    // Many entries can name the same source, and one mention of each path is enough.
    kept.removeDuplicates();
    return SavePaperPdf(path, kept, [&] { return TrailPdfBytes(trail, texts, page); });
}
