#pragma once

// USB access to the instrument as the programs tell of it: the udev rule that lets a user open
// its hidraw node (the CLI's udev-rule), the hint where a device is seen but cannot be opened, and
// the Help text on USB access. They belong to the USB backend, which words them; the programs
// reach them here, beside the choice of backend, and include nothing of a backend themselves.

#include "device/hidapi/udev_rule.h"
#include "device/hidapi/usb_access_help.h"
