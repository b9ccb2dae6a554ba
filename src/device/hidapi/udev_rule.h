#pragma once

// The udev rules that let a user open the instrument's hidraw node without root (Linux).

#include "base/result.h"

#include <QString>
#include <QStringList>

// The package installs its rule as <prefix>/lib/udev/rules.d/60-kesta9-uc.rules. A rule of one's
// own goes to /etc/udev/rules.d/ under another name (kLocalRuleFile): a file of the packaged
// rule's name there would hide the packaged rule and stay behind when the package is purged. Both
// names sort before 73-seat-late.rules, which turns the uaccess tag into access rights.
inline constexpr const char *kPackagedRuleName = "60-kesta9-uc.rules";
inline constexpr const char *kLocalRuleFile = "/etc/udev/rules.d/61-kesta9-uc-local.rules";

// The rule that matches the hidraw node of a USB device whose manufacturer string is `vendor` and
// whose product string is `product`, each in every case of its letters a to z as the program
// takes them (IsInstrument), and gives it to the user at the machine's seat (TAG "uaccess"), or,
// with a `group`, to the members of that group (GROUP, MODE 0660) wherever they are logged in:
// over SSH, as a service or a script. Fails, naming the text, when a string cannot stand in a
// rule (empty, longer than a USB string can be, or holding '"', '\', '|', '$', '%' or a control
// character, C1 included; the glob characters '*', '?', '[' are matched as themselves) or the
// group is no group name.
Result<QString> UdevRule(const QString &vendor, const QString &product,
                         const QString &group = QString());

// Whether `name` is a group name as groupadd takes it: a lower-case letter or '_', then lower-case
// letters, digits, '_' or '-', a final '$' allowed, at most 32 characters in all, and nothing
// else, not even a line end after it.
bool IsGroupName(const QString &name);

// Whether the program at `exeDir` (ending with a separator) came with the packaged rule: the
// package's layout puts it in ../lib/udev/rules.d/ beside the program's bin folder. A build or a
// copied folder has none.
bool PackagedRuleInstalled(const QString &exeDir);
