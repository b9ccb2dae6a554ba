#include "cell_button.h"

#include "tool_button_accessible.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <algorithm>

namespace {
// `text` on two lines each within `room` in `metrics`, as even as they come: broken at a blank
// (which goes) where that fits, else between two letters; none when no break fits.
QStringList twoLines(const QString &text, const QFontMetrics &metrics, int room) {
    QStringList best;
    int bestWidth = room + 1;
    for (const bool atBlank : {true, false}) {
        for (qsizetype at = 1; at < text.size(); ++at) {
            if (atBlank != text[at].isSpace() || text[at].isLowSurrogate())
                continue;
            const QString first = text.left(at);
            const QString second = text.mid(atBlank ? at + 1 : at);
            const int width =
                std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
            if (width < bestWidth) {
                bestWidth = width;
                best = QStringList{first, second};
            }
        }
        if (!best.isEmpty())
            break;
    }
    return best;
}

// The cell button as assistive technology sees it: a check box named by its text whose actions
// click it. Qt's own interface for checkable buttons toggles the check state without a click, so
// a screen reader's "toggle" would check a button without selecting its cell. The click comes a
// moment later, as Qt's buttons do it, so that a question it opens does not hold up the call.
class CellButtonAccessible : public ToolButtonAccessible {
public:
    explicit CellButtonAccessible(CellButton *button) : ToolButtonAccessible(button) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && button()->accessibleName().isEmpty()) {
            const QString menu = static_cast<CellButton *>(button())->menuCaption();
            return menu.isEmpty() ? button()->text() : button()->text() + u' ' + menu;
        }
        return ToolButtonAccessible::text(kind);
    }
};

QAccessibleInterface *cellButtonAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("CellButton") && object && object->isWidgetType())
        return new CellButtonAccessible(static_cast<CellButton *>(object));
    return nullptr;
}
} // namespace

CellButton::CellButton(QWidget *parent) : QToolButton(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(cellButtonAccessible);
        return true;
    }();
    (void)installed;
}

void CellButton::showCell(const QString &menuCaption, const QString &caption, const QString &unit) {
    menuCap = menuCaption;
    setToolTip(caption.isEmpty() && unit.isEmpty() ? QString()
                                                   : QStringLiteral("%1, %2").arg(caption, unit));
    update();
}

int CellButton::numberHeight() const {
    return (icon().isNull() ? 0 : iconSize().height() + 4) + fontMetrics().height();
}

CellButton::Caption CellButton::caption() const {
    Caption shown{font(), {menuCap}};
    if (menuCap.isEmpty())
        return shown;
    const int room = captionWidth();
    const int height = contentArea().height() - numberHeight();
    if (fontMetrics().horizontalAdvance(menuCap) <= room && fontMetrics().height() <= height)
        return shown;
    // From the button's own size down by quarter points, the first in which the caption stands
    // whole on one line, or on two where there is height for them. A cell's longest menu caption
    // in its widest letters fits two lines at about six points.
    QFont font = this->font();
    for (qreal size = QFontInfo(font).pointSizeF() - 0.25; size >= 1; size -= 0.25) {
        font.setPointSizeF(size);
        const QFontMetrics metrics(font);
        shown.font = font;
        if (metrics.height() <= height && metrics.horizontalAdvance(menuCap) <= room)
            return shown;
        if (2 * metrics.height() <= height) {
            const QStringList lines = twoLines(menuCap, metrics, room);
            if (!lines.isEmpty()) {
                shown.lines = lines;
                return shown;
            }
        }
    }
    return shown;
}

void CellButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (menuCap.isEmpty()) {
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        return;
    }
    // The frame as the style draws it; inside, the picture and the number as the style lays them
    // out, and the caption's lines under them, the whole in the middle of the button.
    QStyleOptionToolButton frame = option;
    frame.text.clear();
    frame.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, frame);

    const Caption shown = caption();
    const int lineHeight = QFontMetrics(shown.font).height();
    const QRect area = contentArea();
    const int top =
        area.top() +
        (area.height() - numberHeight() - lineHeight * static_cast<int>(shown.lines.size())) / 2;
    QStyleOptionToolButton label = option;
    label.rect = QRect(area.left(), top, area.width(), numberHeight());
    painter.drawControl(QStyle::CE_ToolButtonLabel, label);

    // Pressed or checked, the caption moves with the number, as the style moves that. An '&' in
    // the caption is shown, not taken for a mnemonic.
    QPoint shift;
    if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
        shift = QPoint(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    painter.setFont(shown.font);
    QRect line =
        QRect(area.left(), top + numberHeight(), area.width(), lineHeight).translated(shift);
    for (const QString &text : shown.lines) {
        painter.drawItemText(line, Qt::AlignHCenter | Qt::AlignVCenter, option.palette, isEnabled(),
                             text, QPalette::ButtonText);
        line.translate(0, lineHeight);
    }
}
