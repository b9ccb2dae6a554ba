#pragma once

// What the programs tell an operator whose instrument is attached but cannot be used, in the
// platform's terms: on Linux the udev rule that opens its hidraw node to the user (udev_rule.h),
// on Windows the device's own setup, which needs no rights. usb_access_help_posix.cpp and
// usb_access_help_windows.cpp word them; the build takes the one of its target.

#include "model/message_texts.h"

#include <QString>

// The key of the Help menu's entry on USB access, whose text the language file gives.
const char *UsbAccessActionKey();

// The device line of the status bar where a device is seen but cannot be opened.
QString NoAccessStatus(const MessageTexts &texts, const QString &exeDir);

// The hint shown where a device is seen but cannot be opened, in the language of `texts`: on
// Linux, for the package, why its rule may not apply (not at the local seat; other USB strings)
// and what to do, for a build or a copied folder, how to install a rule; on Windows, what keeps a
// HID device from being opened. Without `exeDir`, the running program's folder.
QString UsbAccessHint(const MessageTexts &texts, const QString &exeDir = QString());

// The Help text on USB access for the program at `exeDir`, in the language of `texts`. On Linux:
// for the package, its rule and the two causes that leave it without effect, each with the
// commands that mend it; for a build or a copied folder, the commands that install a rule, for
// the seat and for a group (they run this program's kesta9-uc-cli and write kLocalRuleFile). On
// Windows: what to look at when the instrument is not seen, and the CLI command that lists what
// Windows shows.
QString UsbAccessHelp(const MessageTexts &texts, const QString &exeDir);
