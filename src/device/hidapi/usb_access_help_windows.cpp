#include "usb_access_help.h"

#include <QDir>

// Windows opens a USB HID device for every user, without a driver or rights of its own: what
// keeps the instrument away is its setup, another program, or other USB strings.
const char *UsbAccessActionKey() {
    return "UsbAccessWinAct";
}

QString NoAccessStatus(const MessageTexts &texts, const QString &) {
    return texts.rsNoAccessWindows;
}

QString UsbAccessHint(const MessageTexts &texts, const QString &) {
    return texts.rsAccessHintWindows;
}

QString UsbAccessHelp(const MessageTexts &texts, const QString &exeDir) {
    const QString cli = QDir::toNativeSeparators(exeDir + QStringLiteral("kesta9-uc-cli.exe"));
    return texts.rsUsbAccessWindows + QStringLiteral("\n\n1. ") + texts.rsUsbAccessWindowsDevice +
           QStringLiteral("\n\n2. ") + texts.rsUsbAccessWindowsStrings + QStringLiteral("\n\n\"") +
           cli + QStringLiteral("\" devices");
}
