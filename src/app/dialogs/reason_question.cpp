/*
 * Asks one question with a line for a reason: the constructor lays out the dialog once, and
 * reason() tidies the typed text both for the caller and, where a reason is required, for the
 * check that enables the accept button.
 */
#include "reason_question.h"

#include "model/message_texts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ReasonQuestion::ReasonQuestion(QWidget *parent, const QString &text, const QString &accept,
                               const QString &reasonLabel, bool required)
    : QDialog(parent), edit(new QLineEdit(this)) {
    setObjectName(QStringLiteral("ReasonQuestion"));
    setWindowTitle(Messages().rsConfirm);
    auto *question = new QLabel(QString(text).replace(u'\r', u'\n'), this);
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    auto *icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(size, size));
    auto *label = new QLabel(reasonLabel, this);
    label->setBuddy(edit);
    edit->setObjectName(QStringLiteral("ReasonEdit"));
    // The label's text serves screen readers too, without its Alt key mark and colon: "&Reason:"
    // is read as "Reason".
    edit->setAccessibleName(QString(reasonLabel).remove(u'&').remove(u':'));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    goOn = buttons->button(QDialogButtonBox::Ok);
    if (!accept.isEmpty())
        goOn->setText(accept);
    goOn->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (required) {
        // The check goes through reason() and not the raw text, so a line of blanks alone keeps
        // the button disabled.
        const auto update = [this] { goOn->setEnabled(!reason().isEmpty()); };
        connect(edit, &QLineEdit::textChanged, this, update);
        // textChanged comes only with a change, so the state for the still empty line has to be
        // set here once.
        update();
    }
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(question, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    edit->setFocus();
}

QString ReasonQuestion::reason() const {
    // One line: a pasted line break or other control character becomes a blank.
    QString text = edit->text();
    // The QChar reference changes the local copy in place: "a", tab, "b" gives "a b", and the edit
    // keeps what was typed.
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return text.trimmed();
}
