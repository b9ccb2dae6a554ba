#include "hid_watcher.h"

#include <hidapi/hidapi.h>
#include <libudev.h>

#include <cerrno>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
QString fromWide(const wchar_t *text) {
    return text ? QString::fromWCharArray(text) : QString();
}

// udev's events reach a monitor only while its daemon runs; its control socket tells.
bool udevDaemonRuns() {
    return ::access("/run/udev/control", F_OK) == 0;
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

HidWatcher::HidWatcher(Report report, std::chrono::milliseconds interval)
    : report(std::move(report)), interval(interval),
      wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (udevDaemonRuns() && (udevContext = udev_new())) {
        monitor = udev_monitor_new_from_netlink(udevContext, "udev");
        if (monitor &&
            (udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
             udev_monitor_enable_receiving(monitor) < 0)) {
            udev_monitor_unref(monitor);
            monitor = nullptr;
        }
    }
    thread = std::thread([this] { run(); });
}

HidWatcher::~HidWatcher() {
    stopping = true;
    wake();
    thread.join();
    if (monitor)
        udev_monitor_unref(monitor);
    if (udevContext)
        udev_unref(udevContext);
    if (wakeFd >= 0)
        ::close(wakeFd);
}

void HidWatcher::SurveyNow() {
    surveyRequested = true;
    wake();
}

void HidWatcher::wake() {
    const uint64_t one = 1;
    if (wakeFd >= 0)
        (void)!::write(wakeFd, &one, sizeof one);
}

void HidWatcher::run() {
    HidDeviceInfos reported;
    bool first = true;
    while (!stopping) {
        const bool asked = surveyRequested.exchange(false);
        HidDeviceInfos present = EnumerateHidDevices();
        if (first || asked || present != reported) {
            first = false;
            reported = std::move(present);
            report(reported);
        }

        pollfd waits[2] = {{wakeFd, POLLIN, 0},
                           {monitor ? udev_monitor_get_fd(monitor) : -1, POLLIN, 0}};
        const int timeout = monitor ? -1 : static_cast<int>(interval.count());
        if (::poll(waits, monitor ? 2 : 1, timeout) < 0 && errno != EINTR)
            std::this_thread::sleep_for(interval); // cannot wait on the descriptors: plain pace
        uint64_t count = 0;
        while (::read(wakeFd, &count, sizeof count) > 0) {
        }
        if (monitor) {
            while (udev_device *event = udev_monitor_receive_device(monitor))
                udev_device_unref(event);
        }
    }
}
