/*
 * Turns surveys of the attached HID devices into device objects that can be opened, read and
 * written. A survey, from the watcher or asked for directly, ends in apply(), which removes
 * devices whose path is gone and announces new ones. CheckOut() opens a device and so starts its
 * reading thread, whose reports and errors come back through ownerCalls. A read error ends in the
 * same remove() as a vanished path, followed by a survey at once.
 */
#include "hidapi_controller.h"

#include "device/report_framing.h"
#include "files/file_io.h"
#include "hid_node.h"

#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <hidapi/hidapi.h>

namespace {
// An access problem with the hint of how access is mended, when there is one.
QString withHint(const QString &problem, const QString &hint) {
    return hint.isEmpty() ? problem : problem + QStringLiteral("; ") + hint;
}

struct HidapiLibrary {
    HidapiLibrary() { hid_init(); }
    ~HidapiLibrary() { hid_exit(); }
};

void useLibrary() {
    // Built on the first call and destroyed at program exit, so hid_init() and hid_exit() run once
    // however many controllers come and go.
    static HidapiLibrary library;
}

} // namespace

HidapiDevice::HidapiDevice(const HidDeviceInfo &info, QObject *parent)
    : HidDevice(parent), info(info) {}

HidapiDevice::~HidapiDevice() {
    close();
}

QString HidapiDevice::AccessError() const {
    return HidNodeAccessError(info.path);
}

Result<void> HidapiDevice::open() {
    if (handle)
        return {};
    {
        std::lock_guard lock(HidapiLock());
        handle = hid_open_path(info.path.constData());
    }
    if (!handle)
        return Error{QStringLiteral("cannot open %1 (%2)").arg(Path(), SystemError(errno))};
    // Where the descriptor cannot be read the earlier values stay, at first 65 bytes, ID 0 and
    // unnumbered input. This comes before the reader starts, since it uses numberedInput.
    if (const std::optional<ReportDescriptorInfo> reports = HidNodeReports(info.path)) {
        outputLength = reports->outputReportLength;
        outputId = reports->outputReportId;
        numberedInput = reports->numberedReports;
    }
    stopReading = false;
    reader = std::thread([this] { readLoop(); });
    return {};
}

void HidapiDevice::close() {
    if (!handle)
        return;
    // The reader uses the handle, so it must have ended before hid_close(). It tests the flag
    // between reads that wait 50 ms at most, which keeps the join short.
    stopReading = true;
    if (reader.joinable())
        reader.join();
    hid_close(handle);
    handle = nullptr;
}

bool HidapiDevice::WriteFile(const QByteArray &report) {
    return handle && hid_write(handle, reinterpret_cast<const unsigned char *>(report.constData()),
                               static_cast<size_t>(report.size())) == report.size();
}

void HidapiDevice::readLoop() {
    unsigned char buffer[4096];
    while (!stopReading) {
        const int count = hid_read_timeout(handle, buffer, sizeof buffer, 50);
        if (count < 0) {
            ownerCalls.post([this] { emit readFailed(); });
            return;
        }
        if (count == 0)
            continue;
        const int skip = numberedInput ? 1 : 0; // the report ID is not part of the data
        // With numbered reports, 65 bytes read give 64 of data, from buffer[1] on. They are
        // copied, as the next read overwrites the buffer.
        const QByteArray data(reinterpret_cast<const char *>(buffer) + skip, count - skip);
        ownerCalls.post([this, data] { emit OnData(data); });
    }
}

HidapiController::HidapiController(QObject *parent, std::chrono::milliseconds interval)
    : HidController(parent), interval(interval) {
    useLibrary();
    // The first survey runs once the event loop does; a one-off Survey() before needs no watcher.
    QTimer::singleShot(0, this, &HidapiController::startWatching);
}

HidapiController::~HidapiController() {
    watcher.reset(); // no survey is handed over from here on
    for (HidapiDevice *device : attached)
        device->close();
}

void HidapiController::startWatching() {
    watcher = std::make_unique<HidWatcher>(
        [this](const HidDeviceInfos &present) {
            ownerCalls.post([this, present] { apply(present); });
        },
        interval);
}

void HidapiController::Survey() {
    apply(EnumerateHidDevices());
}

void HidapiController::apply(const HidDeviceInfos &present) {
    auto isPresent = [&](const HidapiDevice *device) {
        return std::any_of(present.begin(), present.end(), [&](const HidDeviceInfo &info) {
            return info.path == device->info.path;
        });
    };
    // remove() changes `attached`, so the loop walks a copy. With A and B attached and B and C
    // present, A goes here, B stays and C is created below.
    for (HidapiDevice *device : QList<HidapiDevice *>(attached)) {
        if (!isPresent(device))
            remove(device);
    }
    for (const HidDeviceInfo &info : present) {
        const bool known =
            std::any_of(attached.begin(), attached.end(),
                        [&](const HidapiDevice *d) { return d->info.path == info.path; });
        if (known)
            continue;
        auto *device = new HidapiDevice(info, this);
        connect(device, &HidapiDevice::readFailed, this, [this, device] { deviceFailed(device); });
        // Listed before the arrival is announced, as CheckOut() refuses a device not in the list.
        // A path that occurs twice in one survey is also found here and yields one device.
        attached << device;
        // A device whose names cannot be read for want of access rights could be the
        // instrument; one that tells no names but can be opened is not.
        if (info.vendor.isEmpty() && info.product.isEmpty() && HidNodeAccessDenied(info.path)) {
            reportAccessProblem(
                device, withHint(QStringLiteral("HID device %1 (%2:%3) does not tell its name")
                                     .arg(device->Path())
                                     .arg(info.vendorId, 4, 16, QLatin1Char('0'))
                                     .arg(info.productId, 4, 16, QLatin1Char('0')),
                                 accessHint));
        }
        emit DeviceArrival(device);
    }
}

void HidapiController::deviceFailed(HidapiDevice *device) {
    // A survey may have removed the device already; the pointer is only compared here, not
    // followed.
    if (!attached.contains(device))
        return;
    remove(device);
    if (watcher)
        watcher->SurveyNow();
}

void HidapiController::remove(HidapiDevice *device) {
    // Off the list first, so that slots of DeviceRemoval no longer find it in Devices(). Deletion
    // is deferred because this can run inside the device's own readFailed signal.
    attached.removeOne(device);
    emit DeviceRemoval(device);
    accessProblemDeviceGone(device);
    device->close();
    device->deleteLater();
}

bool HidapiController::CheckOut(HidDevice *device) {
    auto *own = qobject_cast<HidapiDevice *>(device);
    if (!own || !attached.contains(own) || own->isOpen())
        return false;
    if (const Result<void> opened = own->open(); !opened) {
        reportAccessProblem(own, withHint(opened.error(), accessHint));
        return false;
    }
    // The length is taken from the descriptor in open(), so a device with too short a report is
    // noticed only now and closed again.
    if (own->OutputReportByteLength() < kMinOutputReportLength) {
        own->close();
        return false;
    }
    return true;
}

void HidapiController::CheckIn(HidDevice *device) {
    if (auto *own = qobject_cast<HidapiDevice *>(device); own && attached.contains(own))
        own->close();
}

QList<HidDevice *> HidapiController::Devices() const {
    return QList<HidDevice *>(attached.begin(), attached.end());
}
