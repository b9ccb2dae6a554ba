/*
 * Picks the texts on USB access by whether the packaged udev rule lies beside the program, and
 * builds the shell commands that the help text shows between its paragraphs.
 */
#include "usb_access_help.h"

#include "udev_rule.h"

#include <QCoreApplication>

const char *UsbAccessActionKey() {
    return "UsbAccessAct";
}

QString NoAccessStatus(const MessageTexts &texts, const QString &exeDir) {
    return PackagedRuleInstalled(exeDir) ? texts.rsNoAccessPackage : texts.rsNoAccess;
}

QString UsbAccessHint(const MessageTexts &texts, const QString &exeDir) {
    // applicationDirPath() ends without a separator, but PackagedRuleInstalled() appends "../lib"
    // directly, so one is added.
    const QString folder =
        exeDir.isEmpty() ? QCoreApplication::applicationDirPath() + u'/' : exeDir;
    return PackagedRuleInstalled(folder) ? texts.rsAccessHintPackage : texts.rsAccessHint;
}

QString UsbAccessHelp(const MessageTexts &texts, const QString &exeDir) {
    const bool package = PackagedRuleInstalled(exeDir);
    // Installed, the CLI is on the PATH; elsewhere it lies beside the window.
    const QString cli =
        package ? QStringLiteral("kesta9-uc-cli") : exeDir + QStringLiteral("kesta9-uc-cli");
    // The file is written by tee under sudo, since a plain redirection would open it with the
    // user's own rights.
    const QString install =
        QStringLiteral(" | sudo tee %1 >/dev/null\n").arg(QLatin1String(kLocalRuleFile));
    const QString reload = QStringLiteral("sudo udevadm control --reload");
    const QString seat =
        QStringLiteral("\n\n") + cli + QStringLiteral(" udev-rule") + install + reload;
    // The -a keeps the user's other groups, which -G alone would replace. The shell that runs the
    // command fills in $USER.
    const QString group = QStringLiteral("\n\n") + cli +
                          QStringLiteral(" udev-rule --group plugdev") + install +
                          QStringLiteral("sudo usermod -aG plugdev \"$USER\"\n") + reload;
    if (package) {
        return texts.rsUsbAccessPackage + QStringLiteral("\n\n1. ") + texts.rsUsbAccessRemote +
               group + QStringLiteral("\n\n2. ") + texts.rsUsbAccessStrings + seat;
    }
    return texts.rsUsbAccess + seat + QStringLiteral("\n\n") + texts.rsUsbAccessRemote + group;
}
