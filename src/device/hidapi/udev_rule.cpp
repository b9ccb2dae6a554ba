#include "udev_rule.h"

#include "base/text_rules.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
// The longest string a USB string descriptor holds: 126 UTF-16 code units.
constexpr qsizetype kLongestUsbString = 126;

bool isControl(QChar c) {
    const char16_t code = c.unicode();
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// A USB string as a udev match value that matches it as the program does (IsInstrument), in every
// case of its letters a to z ("[Kk][Aa]…"), the glob characters bracketed so that they match
// themselves; nothing when the text cannot stand in a rule.
Result<QString> matchValue(const QString &text) {
    if (text.isEmpty())
        return Error{QStringLiteral("an empty USB string cannot be matched")};
    if (text.size() > kLongestUsbString)
        return Error{QStringLiteral("a USB string holds at most %1 characters, not %2")
                         .arg(kLongestUsbString)
                         .arg(text.size())};
    QString value;
    for (const QChar c : text) {
        if (isControl(c) || c == u'"' || c == u'\\' || c == u'|' || c == u'$' || c == u'%') {
            const QString shown =
                isControl(c) ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                             : QString(c);
            return Error{QStringLiteral("the USB string '%1' holds a character a udev rule cannot "
                                        "match ('%2')")
                             .arg(EscapeControls(text), shown)};
        }
        const QString forms = AsciiCaseForms(c);
        if (forms.size() > 1 || c == u'*' || c == u'?' || c == u'[')
            value += u'[' + forms + u']';
        else
            value += c;
    }
    return value;
}
} // namespace

bool IsGroupName(const QString &name) {
    // At most 32 characters, anchored at the very end: a line end after the name is no part of it.
    static const QRegularExpression pattern(
        QStringLiteral("\\A(?=.{1,32}\\z)[a-z_][a-z0-9_-]*\\$?\\z"));
    return pattern.match(name).hasMatch();
}

Result<QString> UdevRule(const QString &vendor, const QString &product, const QString &group) {
    if (!group.isNull() && !IsGroupName(group))
        return Error{QStringLiteral("'%1' is no group name").arg(EscapeControls(group))};
    const Result<QString> vendorValue = matchValue(vendor);
    if (!vendorValue)
        return vendorValue;
    const Result<QString> productValue = matchValue(product);
    if (!productValue)
        return productValue;
    const QString access = group.isNull()
                               ? QStringLiteral("TAG+=\"uaccess\"")
                               : QStringLiteral("GROUP=\"%1\", MODE=\"0660\"").arg(group);
    return QStringLiteral(
               "KERNEL==\"hidraw*\", SUBSYSTEM==\"hidraw\", ATTRS{manufacturer}==\"%1\", "
               "ATTRS{product}==\"%2\", %3")
        .arg(*vendorValue, *productValue, access);
}

bool PackagedRuleInstalled(const QString &exeDir) {
    return QFileInfo(exeDir + QStringLiteral("../lib/udev/rules.d/") +
                     QLatin1String(kPackagedRuleName))
        .isFile();
}
