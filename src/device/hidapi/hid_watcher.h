#pragma once

// Watching USB HID devices come and go without the owner's thread ever enumerating them.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What hidapi's enumeration tells of one attached HID device, copied out of hidapi's list so
// that it can cross threads.
struct HidDeviceInfo {
    QByteArray path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    QString vendor;
    QString product;
    QString serial;

    friend bool operator==(const HidDeviceInfo &a, const HidDeviceInfo &b) = default;
};
using HidDeviceInfos = std::vector<HidDeviceInfo>;

// hidapi keeps its last error in globals that hid_enumerate and hid_open_path both write: every
// call of those takes this lock, from whichever thread it is made.
std::mutex &HidapiLock();

// Every attached HID device (hid_enumerate). Any thread.
HidDeviceInfos EnumerateHidDevices();

// Where a watcher learns of devices. The defaults are the system's; a test gives its own.
struct HidWatcherSources {
    std::function<HidDeviceInfos()> enumerate = EnumerateHidDevices;
    // Watched for hidraw nodes where no udev daemon tells of them.
    std::string deviceFolder = "/dev";
    bool udev = true; // false: never listen to udev, as where none is installed
};

// Watches HID devices come and go on a thread of its own, so that the owner's thread never runs
// an enumeration. The thread sleeps until something tells of a hidraw device added or removed:
// udev's events where its daemon runs, else inotify on /dev, where the kernel makes and removes
// the nodes itself (udev's events are heard there too, should something send them). Only where
// neither can be had does it enumerate every `interval`. On Windows it enumerates every
// `interval`, at most kWindowsPace apart. It reports the attached devices when it starts,
// whenever they changed, and after SurveyNow(); never while nothing changes.
//
// Threads: `report` is called on the watcher's thread; SurveyNow and the destructor (which stops
// and joins the thread) may be called from any other thread.
class HidWatcher {
public:
    // The longest pause between two surveys on Windows: an instrument plugged in is seen within
    // a second.
    static constexpr std::chrono::milliseconds kWindowsPace{500};

    using Report = std::function<void(const HidDeviceInfos &devices)>;

    HidWatcher(Report report, std::chrono::milliseconds interval,
               HidWatcherSources sources = HidWatcherSources());
    ~HidWatcher();
    HidWatcher(const HidWatcher &) = delete;
    HidWatcher &operator=(const HidWatcher &) = delete;

    // Enumerate again soon and report the result even if nothing changed.
    void SurveyNow();

private:
    void listen();
    void run();
    void wake();
    // Enumerates, and reports the devices when it is the first survey, one asked for, or they
    // changed. On the watcher's thread.
    void survey();

    Report report;
    std::chrono::milliseconds interval;
    HidWatcherSources sources;
    int wakeFd = -1;
    bool udevTells = false; // udev's daemon runs and its events reach `monitor`
    int folderFd = -1;      // inotify on the device folder, where no udev daemon sends events
    // Set up and used by the watcher's thread; the destructor releases them once it has joined.
    struct udev *udevContext = nullptr;
    struct udev_monitor *monitor = nullptr;
    // Where no descriptor can wake the thread (Windows), it sleeps on this between surveys.
    std::mutex sleepLock;
    std::condition_variable wakeUp;
    HidDeviceInfos reported; // what was last reported; the watcher's thread only
    bool reportedOnce = false;
    std::atomic<bool> stopping{false};
    std::atomic<bool> surveyRequested{false};
    std::thread thread;
};
