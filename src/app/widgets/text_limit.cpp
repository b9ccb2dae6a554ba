/*
 * Lets a caller's predicate judge the edit's whole text.
 */
#include "text_limit.h"

TextLimit::TextLimit(std::function<bool(const QString &)> keeps, QObject *parent)
    : QValidator(parent), keeps(std::move(keeps)) {}

// Never Intermediate, so a line edit refuses the change at once.
QValidator::State TextLimit::validate(QString &text, int & /*position*/) const {
    return keeps(text) ? Acceptable : Invalid;
}
