/*
 * Names, describes and presses plain tool buttons for assistive technology. A factory registered
 * with Qt answers for such a button with an interface and returns null for the rest. The interface
 * reads the live button at each call; only its role is settled at construction.
 */
#include "tool_button_accessible.h"

#include <QAccessibleWidget>
#include <QRegularExpression>
#include <QToolButton>

namespace {
class ToolButtonAccessible : public QAccessibleWidget {
public:
    explicit ToolButtonAccessible(QToolButton *button)
        : QAccessibleWidget(button,
                            button->isCheckable() ? QAccessible::CheckBox : QAccessible::Button) {}

    // Named as the button is labelled (its mnemonic left out), else by its tooltip.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && button()->accessibleName().isEmpty()) {
            QString shown = button()->text();
            // "&Open" becomes "Open". In "A && B" the first step already drops the second & of the
            // pair, which leaves "A & B".
            shown.remove(QRegularExpression(QStringLiteral("&(?!&)")))
                .replace(QStringLiteral("&&"), QStringLiteral("&"));
            return shown.isEmpty() ? button()->toolTip() : shown;
        }
        if (kind == QAccessible::Description && button()->accessibleDescription().isEmpty())
            return button()->toolTip();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (button()->isEnabled()) {
            names << pressAction();
            if (button()->isCheckable())
                names << toggleAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override {
        // A click toggles a checkable button by itself, so both actions share it; a disabled
        // button ignores them.
        if (action == pressAction() || action == toggleAction()) {
            if (button()->isEnabled())
                button()->animateClick();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QToolButton *button() const { return static_cast<QToolButton *>(widget()); }
};

// Qt asks for the object's class and then for its base classes, so a subclass also arrives here as
// "QToolButton"; comparing the object's own class name keeps it out.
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
    // The initialiser runs on the first call only, so later calls install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(toolButtonAccessible);
        return true;
    }();
    (void)installed;
}
