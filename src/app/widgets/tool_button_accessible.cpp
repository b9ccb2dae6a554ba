#include "tool_button_accessible.h"

#include <QAccessibleWidget>
#include <QRegularExpression>
#include <QToolButton>

ToolButtonAccessible::ToolButtonAccessible(QToolButton *button)
    : QAccessibleWidget(button,
                        button->isCheckable() ? QAccessible::CheckBox : QAccessible::Button) {}

QString ToolButtonAccessible::text(QAccessible::Text kind) const {
    // Named as the button is labelled (its mnemonic left out), else by its tooltip.
    if (kind == QAccessible::Name && button()->accessibleName().isEmpty()) {
        QString shown = button()->text();
        shown.remove(QRegularExpression(QStringLiteral("&(?!&)")))
            .replace(QStringLiteral("&&"), QStringLiteral("&"));
        return shown.isEmpty() ? button()->toolTip() : shown;
    }
    if (kind == QAccessible::Description && button()->accessibleDescription().isEmpty())
        return button()->toolTip();
    return QAccessibleWidget::text(kind);
}

QAccessible::State ToolButtonAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = button()->isDown();
    state.checkable = button()->isCheckable();
    state.checked = button()->isChecked();
    return state;
}

QStringList ToolButtonAccessible::actionNames() const {
    QStringList names;
    if (button()->isEnabled()) {
        names << pressAction();
        if (button()->isCheckable())
            names << toggleAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void ToolButtonAccessible::doAction(const QString &action) {
    // A check box's toggle is a click too: it selects, asks and checks as the click does.
    if (action == pressAction() || action == toggleAction()) {
        if (button()->isEnabled())
            button()->animateClick();
        return;
    }
    QAccessibleWidget::doAction(action);
}

QToolButton *ToolButtonAccessible::button() const {
    return static_cast<QToolButton *>(widget());
}

namespace {
QAccessibleInterface *toolButtonAccessible(const QString &className, QObject *object) {
    // The window's own tool buttons; those Qt makes for its bars (the tool bar's extension)
    // keep Qt's interface.
    if (className == QLatin1String("QToolButton") && object && object->isWidgetType() &&
        qstrcmp(object->metaObject()->className(), "QToolButton") == 0)
        return new ToolButtonAccessible(static_cast<QToolButton *>(object));
    return nullptr;
}
} // namespace

void InstallToolButtonAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(toolButtonAccessible);
        return true;
    }();
    (void)installed;
}
