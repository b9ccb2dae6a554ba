#pragma once

// The length limit of a text edit, as the cell keeps the text: an edit takes what the field's
// setter keeps whole (its blanks trimmed first where the setter trims them), so that nothing
// typed is cut without a word, and a text shown from the cell is shown whole even where it is
// longer (a default text of a language file). Input that would not fit is refused, and the edit
// says so (inputRejected).

#include <QValidator>

#include <functional>

class TextLimit : public QValidator {
    Q_OBJECT

public:
    TextLimit(std::function<bool(const QString &)> keeps, QObject *parent);

    State validate(QString &text, int &position) const override;

private:
    std::function<bool(const QString &)> keeps;
};
