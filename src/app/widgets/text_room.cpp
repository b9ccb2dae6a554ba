#include "text_room.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

int TextRoom(const QFontMetrics &metrics, int characters) {
    int widest = 0;
    auto take = [&](char16_t first, char16_t last) {
        for (char16_t c = first; c <= last; ++c)
            widest = std::max(widest, metrics.horizontalAdvance(QChar(c)));
    };
    take(u'A', u'Z');
    take(u'0', u'9');
    take(u'\u0410', u'\u042F'); // А to Я
    take(u'\u0401', u'\u0401'); // Ё
    // A glyph may reach beyond its advance at either end of the line.
    const int bearings =
        std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
    return widest * characters + bearings;
}

void SizeEditFor(QLineEdit *edit, int characters) {
    // As the edit sizes itself for its usual width, with the text's room in its place: the
    // text margins, the edit's own two pixels at each side, a pixel for the cursor and the
    // frame the style draws around it.
    const QMargins text = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    const int width = TextRoom(edit->fontMetrics(), characters) + 1 + 2 * 2 + text.left() +
                      text.right() + contents.left() + contents.right();
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.lineWidth = edit->hasFrame()
                          ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit)
                          : 0;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    const QSize framed = edit->style()->sizeFromContents(
        QStyle::CT_LineEdit, &frame, QSize(width, edit->sizeHint().height()), edit);
    edit->setFixedWidth(framed.width());
}
