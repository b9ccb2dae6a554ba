#pragma once

#include <QString>

// The udev rule that lets the user at the machine's seat open the instrument's hidraw node
// without root: it matches the USB strings the instrument tells and tags the node "uaccess". The
// package installs it as 60-kesta9-uc.rules; Help > Linux USB access shows it.
QString UdevRule(const QString &vendor, const QString &product);
