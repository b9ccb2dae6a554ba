#pragma once

// What the system tells of a HID device's node beyond hidapi: the layout of its reports, and
// whether this program may open it. hid_node_posix.cpp reads the hidraw node, hid_node_windows.cpp
// asks the Windows HID driver.

#include "device/report_framing.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The reports of the device at `path`; nothing when they cannot be learnt (the defaults apply).
std::optional<ReportDescriptorInfo> HidNodeReports(const QByteArray &path);

// Why this program may not read and write the device at `path`, or empty when it may.
QString HidNodeAccessError(const QByteArray &path);
// Whether this program is denied read and write access by the node's permissions.
bool HidNodeAccessDenied(const QByteArray &path);
