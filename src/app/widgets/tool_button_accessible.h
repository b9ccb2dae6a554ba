#pragma once

// How assistive technology presses the window's tool buttons (the tool bar's, Add, Delete, the
// unit's symbols): as Qt's push buttons are pressed, with the click a moment later, so that a
// question the click opens (Write's, Open's dialog) does not hold up the screen reader's call
// until the question is answered. Qt's own interface for tool buttons clicks at once.

#include <QAccessibleWidget>

class QToolButton;

// A tool button as assistive technology sees it: named by its label (else its tooltip), a check
// box when it is checkable, its press and toggle a click that comes a moment later.
class ToolButtonAccessible : public QAccessibleWidget {
public:
    explicit ToolButtonAccessible(QToolButton *button);
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &action) override;

protected:
    QToolButton *button() const;
};

// Installs the interface for every QToolButton that has no interface of its own; once per
// program.
void InstallToolButtonAccessible();
