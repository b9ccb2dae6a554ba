/*
 * Cuts a record into pieces, finds the page and height for each, then paints them. Pieces are
 * added in reading order, and draw comes last: it has laidOut place the whole flow before anything
 * is painted, because each footer names the total number of pages. A paragraph becomes one piece
 * per line, which lets it break across pages. Heights and positions are in the device's units,
 * which match the paper's point sizes at 72 dots per inch.
 */
#include "pdf_flow.h"

#include "pdf_paper.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

TextBlock::TextBlock(const QString &text, const QFont &font, double width,
                     const QPaintDevice *device)
    : layout(std::make_unique<QTextLayout>(text, font, device)) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // The width comes before the height is read, since it decides which text falls on the
        // line; blockHeight is both this line's top and, at the end, the whole height.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, blockHeight));
        blockHeight += line.height();
    }
    layout->endLayout();
}

// Defined here, where QTextLayout is a complete type, as unique_ptr needs to delete it. A block
// moved from has no layout and must not be drawn.
TextBlock::~TextBlock() = default;
TextBlock::TextBlock(TextBlock &&) noexcept = default;
TextBlock &TextBlock::operator=(TextBlock &&) noexcept = default;

int TextBlock::lineCount() const {
    return layout->lineCount();
}

double TextBlock::lineHeight(int line) const {
    return layout->lineAt(line).height();
}

void TextBlock::draw(QPainter &painter, QPointF at) const {
    layout->draw(&painter, at);
}

void TextBlock::drawLine(QPainter &painter, int line, QPointF at) const {
    // A line draws at its own place in the block: moved up by it, it stands at `at`.
    const QTextLine shown = layout->lineAt(line);
    // A line at 20 in its block, wanted at 100, is drawn from 80.
    shown.draw(&painter, at - QPointF(0, shown.y()));
}

void PageFlow::add(double height, Draw draw, double gap, bool keptWithNext) {
    pieces.push_back({height, gap, keptWithNext, false, std::move(draw)});
}

void PageFlow::addText(const QString &text, const QFont &font, double left, double width,
                       double gap, bool keptWithNext) {
    // Shared by the pieces of all its lines, which are drawn long after this call returns.
    const auto block = std::make_shared<TextBlock>(text, font, width, &device);
    const int lines = block->lineCount();
    for (int line = 0; line < lines; ++line) {
        const bool last = line + 1 == lines;
        add(
            block->lineHeight(line),
            [block, line, left](QPainter &painter, double top) {
                block->drawLine(painter, line, QPointF(left, top));
            },
            last ? gap : 0, last && keptWithNext);
    }
}

void PageFlow::repeatHead(double height, Draw draw) {
    pieces.push_back({height, 0, true, true, std::move(draw)});
}

// A heading 10 tall with a gap of 2, kept with a row of 64, needs 76. The gap under the piece that
// ends the chain is not counted, as it may run past the bottom.
double PageFlow::neededAt(size_t from) const {
    double needed = 0;
    for (size_t i = from; i < pieces.size(); ++i) {
        needed += pieces[i].height;
        if (!pieces[i].keptWithNext)
            break;
        needed += pieces[i].gap;
    }
    return needed;
}

// The result points into `pieces`, so nothing may be added while it is in use. From 40 to 100,
// three pieces of 30 stand at 40, at 70 (ending exactly at 100 still fits) and at 40 on the next
// page.
std::vector<PageFlow::Placed> PageFlow::laidOut(double top, double bottom) const {
    std::vector<Placed> placed;
    const Piece *head = nullptr; // the header that begins each new page
    int page = 0;
    double y = top;
    bool pageStarted = false; // something of the flow's own stands on the page
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece &piece = pieces[i];
        // A piece taller than a page stands where a page begins, and goes past its end.
        if (pageStarted && y + neededAt(i) > bottom) {
            ++page;
            y = top;
            pageStarted = false;
            // A new header that opens the page itself is not put under the old one.
            if (head && !piece.head) {
                placed.push_back({head, page, y});
                y += head->height;
            }
        }
        placed.push_back({&piece, page, y});
        y += piece.height + piece.gap;
        pageStarted = true;
        // Set only once the header is placed, so it repeats from the next page on, until another
        // header replaces it.
        if (piece.head)
            head = &piece;
    }
    return placed;
}

void PageFlow::draw(QPdfWriter &writer, const QString &footer, const QString &pageOf) const {
    const double width = writer.width();
    const double height = writer.height();
    // On a page 842 high the pieces have until 788 and the footer's band starts at 802.
    const std::vector<Placed> placed =
        laidOut(kPaperMargin, height - kPaperMargin - kPaperFooterSize * 2);
    // An empty flow still gives one page with its footer.
    const int pages = placed.empty() ? 1 : placed.back().page + 1;
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    auto drawFooter = [&](int page) {
        painter.save();
        painter.setFont(PaperFont(kPaperFooterSize));
        painter.setPen(Qt::darkGray);
        const QRectF band(kPaperMargin, height - kPaperMargin, width - 2 * kPaperMargin,
                          kPaperFooterSize * 1.5);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, footer);
        painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, pageOf.arg(page + 1).arg(pages));
        painter.restore();
    };
    int page = 0;
    for (const Placed &piece : placed) {
        // The footer goes on before newPage, as the painter cannot return to a finished page.
        while (page < piece.page) {
            drawFooter(page++);
            writer.newPage();
        }
        painter.save();
        painter.setPen(Qt::black);
        piece.piece->draw(painter, piece.top);
        painter.restore();
    }
    // No later piece closes the last page, so its footer is drawn here.
    drawFooter(page);
    painter.end();
}
