#pragma once

// What a record puts on its pages, top to bottom: a piece that does not fit under the last goes
// to the next page, a heading stays with what follows it, a table's header begins every page the
// table goes on to, and a paragraph longer than what is left of a page goes on over the next,
// line by line. Every page ends with its footer: the program and the record's title on the left,
// "Page N of M" on the right. Nothing is shortened: a text wraps within its width.

#include <QFont>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QPdfWriter;
class QTextLayout;

// A text laid out within a width, on as many lines as it needs: broken between words, and within
// a word only where the word alone is wider than the width. Nothing is cut.
class TextBlock {
public:
    TextBlock(const QString &text, const QFont &font, double width, const QPaintDevice *device);
    ~TextBlock();
    TextBlock(TextBlock &&) noexcept;
    TextBlock &operator=(TextBlock &&) noexcept;

    double height() const { return blockHeight; }
    int lineCount() const;
    double lineHeight(int line) const;
    // The whole text, its first line's top at `at`.
    void draw(QPainter &painter, QPointF at) const;
    // Line `line` alone, its top at `at`.
    void drawLine(QPainter &painter, int line, QPointF at) const;

private:
    std::unique_ptr<QTextLayout> layout;
    double blockHeight = 0;
};

class PageFlow {
public:
    // Draws a piece with its top at `top`; it knows its left side itself.
    using Draw = std::function<void(QPainter &painter, double top)>;

    // Texts are laid out for `device` (the writer the flow is drawn on).
    explicit PageFlow(const QPaintDevice &device) : device(device) {}

    // A piece `height` tall, and `gap` below it. One `keptWithNext` goes to the next page unless
    // the piece after it fits under it too.
    void add(double height, Draw draw, double gap = 0, bool keptWithNext = false);
    // A paragraph: `text` in `font` within `width` from `left`, each line a piece of its own, the
    // last followed by `gap` and kept with the next piece when `keptWithNext`.
    void addText(const QString &text, const QFont &font, double left, double width, double gap = 0,
                 bool keptWithNext = false);
    // A header drawn here, kept with the piece after it, and again at the top of every page the
    // flow goes on to from here.
    void repeatHead(double height, Draw draw);

    // Draws the pieces on `writer`'s pages, within the paper's margin, each page with its footer:
    // `footer` on the left and `pageOf` ("Page %1 of %2") on the right.
    void draw(QPdfWriter &writer, const QString &footer, const QString &pageOf) const;

private:
    struct Piece {
        double height = 0;
        double gap = 0;
        bool keptWithNext = false;
        bool head = false;
        Draw draw;
    };
    // Where a piece goes: its page (from 0) and its top.
    struct Placed {
        const Piece *piece = nullptr;
        int page = 0;
        double top = 0;
    };

    // Every piece placed, the repeated headers included, in the order they are drawn.
    std::vector<Placed> laidOut(double top, double bottom) const;
    // How much must fit below `from` for the piece there to stay on its page: it and the pieces
    // it is kept with.
    double neededAt(size_t from) const;

    const QPaintDevice &device;
    std::vector<Piece> pieces;
};
