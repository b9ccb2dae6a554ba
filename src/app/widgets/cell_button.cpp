#include "cell_button.h"

#include "tool_button_accessible.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {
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

void CellButton::paintEvent(QPaintEvent *) {
    // The number and, under it, the menu caption as far as it fits; an '&' in the caption is
    // shown, not taken for a mnemonic.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (!menuCap.isEmpty()) {
        const QString shown = fontMetrics().elidedText(menuCap, Qt::ElideRight, width() - 6);
        option.text += u'\n' + QString(shown).replace(u'&', QStringLiteral("&&"));
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
