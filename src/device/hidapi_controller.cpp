/*
 * Finds, opens and reads HID devices through hidapi and hidraw, with the surveys run by a timer in
 * the controller's event loop. Each survey compares the enumeration with `attached` by path,
 * creates devices for new paths, drops those that are gone and only then announces the arrivals.
 * Checking a device out opens it and starts a thread that reads its reports and queues them as
 * signals to the device's thread; writes go out directly from the caller.
 */
#include "hidapi_controller.h"

#include "report_framing.h"

#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <hidapi/hidapi.h>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
QString fromWide(const wchar_t *text) {
    // hidapi leaves a string null where it could not read it; it becomes an empty name, which
    // Survey() looks for.
    return text ? QString::fromWCharArray(text) : QString();
}

// The report descriptor of a hidraw node; empty when it cannot be read.
QByteArray reportDescriptor(const QByteArray &path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray descriptor;
    int size = 0;
    hidraw_report_descriptor raw{};
    // The size is asked for first because HIDIOCGRDESC takes from raw.size how many bytes to fill
    // in. The upper bound is the capacity of raw.value.
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        raw.size = static_cast<__u32>(size);
        if (::ioctl(fd, HIDIOCGRDESC, &raw) == 0)
            descriptor = QByteArray(reinterpret_cast<const char *>(raw.value), size);
    }
    ::close(fd);
    return descriptor;
}

struct HidapiLibrary {
    HidapiLibrary() { hid_init(); }
    ~HidapiLibrary() { hid_exit(); }
};

void useLibrary() {
    static HidapiLibrary library;
}
} // namespace

QString UdevRuleHint() {
    return QStringLiteral("install packaging/60-kesta9-uc.rules into /etc/udev/rules.d/ and "
                          "plug the instrument in again, so that it can be used without root");
}

// The path and names are copied, since Survey() frees the enumeration while the device lives on.
HidapiDevice::HidapiDevice(const hid_device_info &info, QObject *parent)
    : HidDevice(parent), vendorId(info.vendor_id), productId(info.product_id), path(info.path),
      vendor(fromWide(info.manufacturer_string)), product(fromWide(info.product_string)),
      serial(fromWide(info.serial_number)) {}

HidapiDevice::~HidapiDevice() {
    close();
}

// Returns an empty string on success, also when the device is open already, otherwise the problem
// as text.
QString HidapiDevice::open() {
    if (handle)
        return QString();
    handle = hid_open_path(path.constData());
    if (!handle)
        return QStringLiteral("cannot open %1 (%2)")
            .arg(Path(), QString::fromLocal8Bit(std::strerror(errno)));
    const QByteArray descriptor = reportDescriptor(path);
    // Without a descriptor the earlier output length and numbering stay in force.
    if (!descriptor.isEmpty()) {
        const ReportDescriptorInfo info = ParseReportDescriptor(descriptor);
        outputLength = info.outputReportLength;
        numberedInput = info.numberedReports;
    }
    stopReading = false;
    reader = std::thread([this] { readLoop(); });
    return QString();
}

void HidapiDevice::close() {
    if (!handle)
        return;
    // hid_close() frees what the reader is using, so the thread is joined first. Its read returns
    // after 50 ms at the latest and the loop then sees the flag.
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
            QMetaObject::invokeMethod(
                this, [this] { emit readFailed(); }, Qt::QueuedConnection);
            return;
        }
        if (count == 0)
            continue;
        // For numbered reports hidapi puts the ID in the first byte: of 9 bytes read, the 8 from
        // buffer[1] on are passed on.
        const int skip = numberedInput ? 1 : 0; // the report ID is not part of the data
        const QByteArray data(reinterpret_cast<const char *>(buffer) + skip, count - skip);
        // Queued calls run in order on the device's thread, and those still pending when the
        // device is destroyed are dropped.
        QMetaObject::invokeMethod(
            this, [this, data] { emit OnData(data); }, Qt::QueuedConnection);
    }
}

HidapiController::HidapiController(QObject *parent, int intervalMs) : HidController(parent) {
    useLibrary();
    connect(&timer, &QTimer::timeout, this, &HidapiController::Survey);
    timer.start(intervalMs);
    // The first survey waits for the event loop, not for a whole interval, so the creator can
    // connect its slots before devices are announced.
    QTimer::singleShot(0, this, &HidapiController::Survey);
}

HidapiController::~HidapiController() {
    for (HidapiDevice *device : attached)
        device->close();
}

void HidapiController::Survey() {
    hid_device_info *list = hid_enumerate(0, 0);
    QList<QByteArray> present;
    QList<HidapiDevice *> arrived;
    for (const hid_device_info *info = list; info; info = info->next) {
        const QByteArray path(info->path);
        present << path;
        const bool known = std::any_of(attached.begin(), attached.end(), [&](HidapiDevice *d) {
            return d->Path() == QString::fromLocal8Bit(path);
        });
        if (known)
            continue;
        auto *device = new HidapiDevice(*info, this);
        connect(device, &HidapiDevice::readFailed, this, &HidapiController::Survey,
                Qt::QueuedConnection);
        // Added within the loop, so a path that the enumeration lists twice is known the second
        // time and gives one device.
        attached << device;
        arrived << device;
        if (device->VendorName().isEmpty() && device->ProductName().isEmpty() &&
            !reported.contains(path)) {
            reported.insert(path);
            emit AccessProblem(QStringLiteral("HID device %1 (%2:%3) does not tell its name; %4")
                                   .arg(device->Path())
                                   .arg(info->vendor_id, 4, 16, QLatin1Char('0'))
                                   .arg(info->product_id, 4, 16, QLatin1Char('0'))
                                   .arg(UdevRuleHint()));
        }
    }
    // `info` and its strings are gone after this; the loops below use only the devices and the
    // copied paths.
    hid_free_enumeration(list);

    for (HidapiDevice *device : QList<HidapiDevice *>(attached)) {
        if (present.contains(device->Path().toLocal8Bit()))
            continue;
        attached.removeOne(device);
        emit DeviceRemoval(device);
        device->close();
        device->deleteLater();
    }
    for (HidapiDevice *device : arrived) {
        // A slot of an earlier arrival may have run another survey that dropped this device, so it
        // is looked up, by pointer alone, before it is announced.
        if (attached.contains(device))
            emit DeviceArrival(device);
    }
}

HidDevice *HidapiController::CheckOutByProductName(const QString &productName) {
    for (HidapiDevice *device : attached) {
        // Open devices are passed over, so with two instruments of one name a second call can take
        // the other.
        if (device->isOpen() || device->ProductName() != productName)
            continue;
        const QString problem = device->open();
        if (!problem.isEmpty()) {
            emit AccessProblem(problem + QStringLiteral("; ") + UdevRuleHint());
            return nullptr;
        }
        if (device->OutputReportByteLength() < kMinOutputReportLength) {
            device->close();
            return nullptr;
        }
        return device;
    }
    return nullptr;
}

void HidapiController::CheckIn(HidDevice *device) {
    for (HidapiDevice *own : attached) {
        // Only a pointer found in the controller's own list is closed; null or another
        // controller's device matches nothing.
        if (own == device)
            own->close();
    }
}

QList<HidDevice *> HidapiController::Devices() const {
    return QList<HidDevice *>(attached.begin(), attached.end());
}
