#pragma once

// The question before a change of the instrument's cells (Write, a station run, a restore): what
// the change will do, a line for why it is made, and the button that goes on. Where the
// laboratory's rules require a reason, that button stays greyed until one is given.

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLineEdit;
class QPushButton;

class ReasonQuestion : public QDialog {
    Q_OBJECT

public:
    // `text` the question (a CR breaks the line), `accept` the button that goes on (empty: OK),
    // `reasonLabel` the reason line's label; `required`: no going on without a reason.
    ReasonQuestion(QWidget *parent, const QString &text, const QString &accept,
                   const QString &reasonLabel, bool required);

    // The reason as given: one line, its blanks at the ends taken off.
    QString reason() const;
    QPushButton *acceptButton() const { return goOn; }
    QLineEdit *reasonEdit() const { return edit; }

private:
    QLineEdit *edit;
    QPushButton *goOn;
};
