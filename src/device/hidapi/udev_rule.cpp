#include "udev_rule.h"

#include "model/message_texts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// A USB string as a udev match value: the glob characters bracketed so that they match
// themselves; nothing when the text cannot stand in a rule.
Result<QString> matchValue(const QString &text) {
    if (text.isEmpty())
        return Error{QStringLiteral("an empty USB string cannot be matched")};
    QString value;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'"' || c == u'\\' || c == u'|' ||
            c == u'$' || c == u'%')
            return Error{QStringLiteral("the USB string '%1' holds a character a udev rule cannot "
                                        "match ('%2')")
                             .arg(text, c.unicode() < 0x20 || c.unicode() == 0x7F
                                            ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16,
                                                                          QLatin1Char('0'))
                                            : QString(c))};
        if (c == u'*' || c == u'?' || c == u'[')
            value += u'[' + QString(c) + u']';
        else
            value += c;
    }
    return value;
}

// The alternatives of a match value, each once, in their order.
Result<QString> alternatives(const QStringList &texts) {
    QStringList values;
    for (const QString &text : texts) {
        const Result<QString> value = matchValue(text);
        if (!value)
            return value;
        if (!values.contains(*value))
            values << *value;
    }
    if (values.isEmpty())
        return Error{QStringLiteral("no USB string to match")};
    return values.join(u'|');
}
} // namespace

bool IsGroupName(const QString &name) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_-]{0,30}\\$?$"));
    return pattern.match(name).hasMatch();
}

Result<QString> UdevRule(const QStringList &vendors, const QStringList &products,
                         const QString &group) {
    if (!group.isNull() && !IsGroupName(group))
        return Error{QStringLiteral("'%1' is no group name").arg(group)};
    const Result<QString> vendor = alternatives(vendors);
    if (!vendor)
        return vendor;
    const Result<QString> product = alternatives(products);
    if (!product)
        return product;
    const QString access = group.isNull()
                               ? QStringLiteral("TAG+=\"uaccess\"")
                               : QStringLiteral("GROUP=\"%1\", MODE=\"0660\"").arg(group);
    return QStringLiteral(
               "KERNEL==\"hidraw*\", SUBSYSTEM==\"hidraw\", ATTRS{manufacturer}==\"%1\", "
               "ATTRS{product}==\"%2\", %3")
        .arg(*vendor, *product, access);
}

bool PackagedRuleInstalled(const QString &exeDir) {
    return QFileInfo(exeDir + QStringLiteral("../lib/udev/rules.d/") +
                     QLatin1String(kPackagedRuleName))
        .isFile();
}

QString UsbAccessHint(const QString &exeDir) {
    const QString folder =
        exeDir.isEmpty() ? QCoreApplication::applicationDirPath() + u'/' : exeDir;
    return PackagedRuleInstalled(folder) ? Messages().rsAccessHintPackage : Messages().rsAccessHint;
}

QString UsbAccessHelp(const QString &exeDir) {
    const bool package = PackagedRuleInstalled(exeDir);
    // Installed, the CLI is on the PATH; elsewhere it lies beside the window.
    const QString cli =
        package ? QStringLiteral("kesta9-uc-cli") : exeDir + QStringLiteral("kesta9-uc-cli");
    const QString install =
        QStringLiteral(" | sudo tee %1 >/dev/null\n").arg(QLatin1String(kLocalRuleFile));
    const QString reload = QStringLiteral("sudo udevadm control --reload");
    const QString seat =
        QStringLiteral("\n\n") + cli + QStringLiteral(" udev-rule") + install + reload;
    const QString group = QStringLiteral("\n\n") + cli +
                          QStringLiteral(" udev-rule --group plugdev") + install +
                          QStringLiteral("sudo usermod -aG plugdev \"$USER\"\n") + reload;
    const MessageTexts &texts = Messages();
    if (package) {
        return texts.rsUsbAccessPackage + QStringLiteral("\n\n1. ") + texts.rsUsbAccessRemote +
               group + QStringLiteral("\n\n2. ") + texts.rsUsbAccessStrings + seat;
    }
    return texts.rsUsbAccess + seat + QStringLiteral("\n\n") + texts.rsUsbAccessRemote + group;
}
