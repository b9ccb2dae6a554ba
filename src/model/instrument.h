#pragma once

#include <QString>

// What the KESTA-9 tells of itself over USB: its maker's name and its own, the strings by which
// the program knows it among the attached HID devices (the settings may name others), which the
// simulated instrument tells and the udev rule matches.
namespace Instrument {
inline QString vendorName() {
    return QStringLiteral("KALDOR");
}
inline QString productName() {
    return QStringLiteral("KESTA-9");
}
} // namespace Instrument
