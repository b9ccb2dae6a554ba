// The device watcher on Linux: udev's events, else inotify on /dev, else a pace.

#include "hid_watcher.h"

#include <libudev.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// udev's events reach a monitor only while its daemon runs; its control socket tells.
bool udevDaemonRuns() {
    return ::access("/run/udev/control", F_OK) == 0;
}

// Without udev's daemon the kernel itself makes and removes the hidraw nodes in /dev; inotify
// tells of them. -1 where the folder cannot be watched.
int watchDeviceFolder(const std::string &folder) {
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::inotify_add_watch(fd, folder.c_str(),
                            IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// How long after an event the thread surveys once more.
constexpr std::chrono::milliseconds kSettling{250};

enum class FolderNews { none, hidraw, lost };

// Reads what inotify queued: whether a hidraw node came, went or changed, or whether the watch
// itself was lost (the queue overflowed, or /dev went away).
FolderNews readFolderNews(int fd) {
    alignas(inotify_event) char buffer[4096];
    FolderNews news = FolderNews::none;
    ssize_t length = 0;
    while ((length = ::read(fd, buffer, sizeof buffer)) > 0) {
        for (const char *at = buffer; at < buffer + length;) {
            inotify_event event{};
            std::memcpy(&event, at, sizeof event);
            const char *name = at + sizeof event;
            if (event.mask & (IN_Q_OVERFLOW | IN_IGNORED))
                return FolderNews::lost;
            if (event.len > 0 && std::strncmp(name, "hidraw", 6) == 0)
                news = FolderNews::hidraw;
            at += sizeof event + event.len;
        }
    }
    return news;
}
} // namespace

HidWatcher::HidWatcher(Report report, std::chrono::milliseconds interval, HidWatcherSources sources)
    : report(std::move(report)), interval(interval), sources(std::move(sources)),
      wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // What tells of devices is set up on the thread too: the owner's thread only starts it.
    thread = std::thread([this] {
        listen();
        run();
    });
}

void HidWatcher::listen() {
    // udev's events, where its daemon sends them (or where udev is emulated for a test).
    if (sources.udev && (udevContext = udev_new())) {
        monitor = udev_monitor_new_from_netlink(udevContext, "udev");
        if (monitor &&
            (udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
             udev_monitor_enable_receiving(monitor) < 0)) {
            udev_monitor_unref(monitor);
            monitor = nullptr;
        }
    }
    if (monitor && udevDaemonRuns())
        udevTells = true;
    else
        folderFd = watchDeviceFolder(sources.deviceFolder);
}

HidWatcher::~HidWatcher() {
    stopping = true;
    wake();
    thread.join();
    if (monitor)
        udev_monitor_unref(monitor);
    if (udevContext)
        udev_unref(udevContext);
    if (folderFd >= 0)
        ::close(folderFd);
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
    bool surveyDue = true;
    // When the survey once more after an event is due (never: none is). A wake-up meanwhile does
    // not take its place: a survey asked for at once can still find the device's records.
    using Clock = std::chrono::steady_clock;
    constexpr Clock::time_point kNever = Clock::time_point::max();
    Clock::time_point settleAt = kNever;
    while (!stopping) {
        if (surveyDue)
            survey();

        // Between events the thread sleeps. Only with nothing to tell it of them does it survey
        // at its pace. After an event it surveys once more a moment later, since the kernel
        // takes a node away before the device's records in /sys.
        const int monitorFd = monitor ? udev_monitor_get_fd(monitor) : -1;
        pollfd waits[3] = {{wakeFd, POLLIN, 0}, {monitorFd, POLLIN, 0}, {folderFd, POLLIN, 0}};
        const bool told = udevTells || folderFd >= 0;
        auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(interval);
        const bool settling = settleAt != kNever;
        if (settling) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(settleAt - Clock::now());
            pause = std::clamp(left, std::chrono::milliseconds(0), pause);
        }
        const int ready =
            ::poll(waits, 3, told && !settling ? -1 : static_cast<int>(pause.count()));
        if (ready < 0 && errno != EINTR)
            std::this_thread::sleep_for(interval); // cannot wait on the descriptors: plain pace
        uint64_t count = 0;
        bool woken = false;
        while (::read(wakeFd, &count, sizeof count) > 0)
            woken = true;
        bool news = false;
        if (monitor && (waits[1].revents & POLLIN)) {
            while (udev_device *event = udev_monitor_receive_device(monitor)) {
                news = true;
                udev_device_unref(event);
            }
        }
        if (folderFd >= 0 && (waits[2].revents & POLLIN)) {
            const FolderNews folder = readFolderNews(folderFd);
            news = news || folder != FolderNews::none;
            if (folder == FolderNews::lost) {
                ::close(folderFd);
                folderFd = watchDeviceFolder(sources.deviceFolder); // overflowed or new: afresh
            }
        }
        // Asked, told of a device, or a pace or a settling time has passed (or poll failed).
        const Clock::time_point now = Clock::now();
        const bool settled = settling && now >= settleAt;
        if (news)
            settleAt = now + kSettling;
        else if (settled)
            settleAt = kNever;
        surveyDue = woken || news || settled || ready <= 0;
    }
}
