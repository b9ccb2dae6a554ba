/*
 * Copies hidapi's linked list into values of its own under the shared lock, and lets survey()
 * decide whether a fresh list is reported.
 */
#include "hid_watcher.h"

#include <hidapi/hidapi.h>

namespace {
QString fromWide(const wchar_t *text) {
    return text ? QString::fromWCharArray(text) : QString();
}
} // namespace

std::mutex &HidapiLock() {
    static std::mutex lock;
    return lock;
}

HidDeviceInfos EnumerateHidDevices() {
    HidDeviceInfos devices;
    std::lock_guard lock(HidapiLock());
    hid_device_info *list = hid_enumerate(0, 0);
    for (const hid_device_info *info = list; info; info = info->next) {
        devices.push_back({QByteArray(info->path), info->vendor_id, info->product_id,
                           fromWide(info->manufacturer_string), fromWide(info->product_string),
                           fromWide(info->serial_number)});
    }
    hid_free_enumeration(list);
    return devices;
}

void HidWatcher::survey() {
    // Cleared before enumerating, so a request made meanwhile stays set for the next survey.
    const bool asked = surveyRequested.exchange(false);
    HidDeviceInfos present = sources.enumerate();
    // A first survey that finds nothing equals the empty `reported`, hence the separate flag. The
    // same devices in another order count as a change.
    if (!reportedOnce || asked || present != reported) {
        reportedOnce = true;
        reported = std::move(present);
        report(reported);
    }
}
