// GLib's headers first: they name struct members `signals`, which Qt's headers define as a macro.
#include <umockdev.h>

#include "emulated_hidraw.h"

#include <QByteArray>

#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
// Binary attributes, marked by an H: line in umockdev's description format, are written as
// upper-case hex digits without separators.
QByteArray hex(const QByteArray &bytes) {
    return bytes.toHex().toUpper();
}

// The three callbacks only turn GObject signals into member calls: `device` is the `this` pointer
// the constructor passes to g_signal_connect.
gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer device) {
    return static_cast<EmulatedDevice *>(device)->handleIoctl(client);
}
gboolean onRead(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer device) {
    return static_cast<EmulatedDevice *>(device)->handleRead(client);
}
gboolean onWrite(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer device) {
    return static_cast<EmulatedDevice *>(device)->handleWrite(client);
}
} // namespace

QByteArray InstrumentDescriptor() {
    return QByteArray::fromHex("0600ff0901a101"   // usage page vendor, usage 1, collection
                               "150026ff00"       // logical 0..255
                               "7508954009018102" // size 8, count 64, usage, input
                               "7508954009029102" // size 8, count 64, usage, output
                               "c0");
}

// Describes the device to the testbed as text, attaches the handlers that answer its node, and
// only then announces it. A failing testbed call prints its message and aborts the program, so no
// test goes on with a half-built device. The destructor still uses `bed`, which therefore has to
// outlive this object.
EmulatedDevice::EmulatedDevice(EmulatedHidraw &bed, int index, const EmulatedDeviceSetup &setup)
    : bed(bed), setup(setup), devName(QStringLiteral("/dev/hidraw%1").arg(index)),
      side(std::make_unique<SimEndpoint>(setup.sim, CodePage::defaultPage())) {
    // With `side` as the context object, both connections end with it, so neither lambda can run
    // through a stale `this` afterwards.
    QObject::connect(side.get(), &SimEndpoint::inputReport, side.get(),
                     [this](const QByteArray &data) { queueInput(data); });
    QObject::connect(side.get(), &SimEndpoint::removed, side.get(), [this] { unplug(); });

    // The records of a USB device with one interface, its HID device and the hidraw node, as a
    // kernel shows them; hidapi reads the strings from the USB device, the IDs, name and serial
    // from the HID device's uevent, the usage page from its report descriptor.
    const QString usb = QStringLiteral("/devices/usb%1/%1-1").arg(index + 1);
    // For index 0 the paths are /devices/usb1/1-1, then 1-1:1.0 below it, while the node is
    // hidraw0: bus and HID instance numbers start at 1, node numbers at 0.
    const QString interface = usb + QStringLiteral("/%1-1:1.0").arg(index + 1);
    const QString hidName = QStringLiteral("0003:%1:%2.%3")
                                .arg(setup.vendorId, 4, 16, QLatin1Char('0'))
                                .arg(setup.productId, 4, 16, QLatin1Char('0'))
                                .arg(index + 1, 4, 16, QLatin1Char('0'))
                                .toUpper();
    const QString hid = interface + u'/' + hidName;
    const QString node = QStringLiteral("hidraw%1").arg(index);
    // The node lies two levels below the HID device, so the device link in its record climbs three
    // levels to the interface and then descends into `hidName`.
    const QString raw = hid + QStringLiteral("/hidraw/") + node;
    QByteArray text;
    text += "P: " + usb.toUtf8() + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n";
    // Without strings only the USB attributes are left out; HID_NAME below still carries vendor
    // and product.
    if (setup.strings) {
        text += "A: manufacturer=" + setup.vendor.toUtf8() +
                "\nA: product=" + setup.product.toUtf8() + "\n";
    }
    // The same ID is padded differently in two places: 0xabc becomes 0abc here and 00000ABC in
    // HID_ID.
    text += "A: serial=" + setup.serial.toUtf8() +
            "\nA: idVendor=" + QByteArray::number(setup.vendorId, 16).rightJustified(4, '0') +
            "\nA: idProduct=" + QByteArray::number(setup.productId, 16).rightJustified(4, '0') +
            "\n\n";
    text += "P: " + interface.toUtf8() +
            "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceNumber=00\n\n";
    text += "P: " + hid.toUtf8() + "\nE: SUBSYSTEM=hid\nE: HID_ID=0003:" +
            QByteArray::number(setup.vendorId, 16).rightJustified(8, '0').toUpper() + ':' +
            QByteArray::number(setup.productId, 16).rightJustified(8, '0').toUpper() +
            "\nE: HID_NAME=" + (setup.vendor + u' ' + setup.product).toUtf8() +
            "\nE: HID_UNIQ=" + setup.serial.toUtf8() +
            "\nH: report_descriptor=" + hex(setup.descriptor) + "\n\n";
    // A node that cannot be opened is listed with its name but has no file to open.
    text += "P: " + raw.toUtf8() + (setup.openable ? "\nN: " + node.toUtf8() : QByteArray()) +
            "\nE: DEVNAME=" + devName.toUtf8() + "\nE: SUBSYSTEM=hidraw\nL: device=../../../" +
            hidName.toUtf8() + "\n";
    // Children come before parents. The node must stay first, because the uevents use
    // records.front(), and unplug removes the records in this order.
    for (const QString &path : {raw, hid, interface, usb})
        records.push_back(QStringLiteral("/sys") + path); // as the testbed names them

    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(bed.testbed(), text.constData(), &error)) {
        std::fprintf(stderr, "emulated hidraw: %s\n", error->message);
        std::abort();
    }
    // Such a device is announced like the others but gets no handler and no master descriptor,
    // which is why the destructor tests `handler` before detaching it.
    if (!setup.openable) {
        isPlugged = true;
        umockdev_testbed_uevent(bed.testbed(), records.front().toUtf8().constData(), "add");
        return;
    }
    handler = umockdev_ioctl_base_new();
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(onIoctl), this);
    g_signal_connect(handler, "handle-read", G_CALLBACK(onRead), this);
    g_signal_connect(handler, "handle-write", G_CALLBACK(onWrite), this);
    if (!umockdev_testbed_attach_ioctl(bed.testbed(), devName.toUtf8().constData(), handler,
                                       &error)) {
        std::fprintf(stderr, "emulated hidraw: %s\n", error->message);
        std::abort();
    }
    masterFd = umockdev_testbed_get_dev_fd(bed.testbed(), devName.toUtf8().constData());
    isPlugged = true;
    // The add event comes last, so whoever reacts to it by opening the node already finds the
    // handlers attached.
    umockdev_testbed_uevent(bed.testbed(), records.front().toUtf8().constData(), "add");
}

EmulatedDevice::~EmulatedDevice() {
    unplug();
    if (handler) {
        umockdev_testbed_detach_ioctl(bed.testbed(), devName.toUtf8().constData(), nullptr);
        g_object_unref(handler);
    }
}

// Returns a copy made under the lock, since handleWrite may append while the caller looks through
// the list.
std::vector<QByteArray> EmulatedDevice::writes() const {
    std::lock_guard guard(lock);
    return received;
}

// May be called repeatedly: by a test, by the endpoint's removed signal and by the destructor.
// Only the first call does anything.
void EmulatedDevice::unplug() {
    if (!isPlugged)
        return;
    isPlugged = false;
    // Open handles see a hang-up once the master side of the node's pty is closed; with the
    // records gone, enumeration no longer lists the device.
    {
        std::lock_guard guard(lock);
        if (masterFd >= 0)
            ::close(masterFd);
        // From here on queueInput drops new reports and wake writes nothing.
        masterFd = -1;
    }
    // The remove event names the node by its sysfs path, so it is sent while the record still
    // exists.
    umockdev_testbed_uevent(bed.testbed(), records.front().toUtf8().constData(), "remove");
    for (const QString &record : records)
        umockdev_testbed_remove_device(bed.testbed(), record.toUtf8().constData());
}

// Makes one read fail with EIO. handleRead tests the flag before it touches the queue, so the
// failure uses up no queued report.
void EmulatedDevice::failNextRead() {
    std::lock_guard guard(lock);
    failRead = true;
    wake();
}

void EmulatedDevice::queueInput(const QByteArray &data) {
    std::lock_guard guard(lock);
    if (masterFd < 0)
        return;
    // A non-zero report ID goes in front of the data as its own byte, so 64 bytes of data become a
    // 65-byte report; with ID 0 the data is queued unchanged.
    pendingInput.push_back(setup.inputReportId ? char(setup.inputReportId) + data : data);
    wake();
}

// The caller must hold `lock`, which keeps unplug from closing `masterFd` between the test and the
// write.
void EmulatedDevice::wake() {
    // One byte on the pty makes the reader's poll() return; the read itself is answered by
    // handleRead, which takes the byte off again.
    const char one = 1;
    if (masterFd >= 0)
        (void)!::write(masterFd, &one, 1);
}

// Each request is completed exactly once, and TRUE tells umockdev that it was handled here.
int EmulatedDevice::handleIoctl(UMockdevIoctlClient *client) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    if (request == HIDIOCGRDESCSIZE) {
        // The ioctl argument is a pointer in the client; resolving it gives a buffer for what it
        // points to, which goes back to the client on completion.
        UMockdevIoctlData *size = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), nullptr);
        *reinterpret_cast<int *>(size->data) = static_cast<int>(setup.descriptor.size());
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    if (request == HIDIOCGRDESC && setup.descriptorReadable) {
        UMockdevIoctlData *data =
            umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), nullptr);
        auto *descriptor = reinterpret_cast<hidraw_report_descriptor *>(data->data);
        descriptor->size = static_cast<__u32>(setup.descriptor.size());
        std::memcpy(descriptor->value, setup.descriptor.constData(),
                    static_cast<size_t>(setup.descriptor.size()));
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    // An unreadable descriptor fails with EIO although its size was still given; any other request
    // gets ENOTTY, as from a driver that does not know it.
    umockdev_ioctl_client_complete(client, -1, request == HIDIOCGRDESC ? EIO : ENOTTY);
    return TRUE;
}

int EmulatedDevice::handleRead(UMockdevIoctlClient *client) {
    std::lock_guard guard(lock);
    if (pendingInput.empty() && !failRead) {
        umockdev_ioctl_client_complete(client, -1, EAGAIN);
        return TRUE;
    }
    // The real read takes the wake-up bytes off the pty; its result is then replaced by the
    // report, one report per read, as a hidraw node gives them.
    int error = 0;
    (void)umockdev_ioctl_client_execute(client, &error, nullptr);
    if (failRead) {
        failRead = false;
        umockdev_ioctl_client_complete(client, -1, EIO);
        return TRUE;
    }
    const QByteArray report = pendingInput.front();
    pendingInput.pop_front();
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    // A report longer than the client's buffer is cut to fit, and the rest is lost because the
    // report has already left the queue.
    const int size = std::min(static_cast<int>(report.size()), arg->data_len);
    std::memcpy(arg->data, report.constData(), static_cast<size_t>(size));
    // The real read may have taken several wake-up bytes at once: with two reports queued it can
    // drain both bytes, and without a new one poll() would not report the second.
    if (!pendingInput.empty())
        wake();
    umockdev_ioctl_client_complete(client, size, 0);
    return TRUE;
}

int EmulatedDevice::handleWrite(UMockdevIoctlClient *client) {
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    const QByteArray report(reinterpret_cast<const char *>(arg->data), arg->data_len);
    {
        std::lock_guard guard(lock);
        // Recorded before the write completes, so a client whose write has returned finds it in
        // writes().
        received.push_back(report);
    }
    // The lambda holds its own copy of the report, because the argument's buffer belongs to a
    // request that is completed right after.
    toEndpoint.post([this, report] { side->receive(report); });
    umockdev_ioctl_client_complete(client, arg->data_len, 0);
    return TRUE;
}

EmulatedHidraw::EmulatedHidraw() : bed(umockdev_testbed_new()) {}

EmulatedHidraw &EmulatedHidraw::instance() {
    static EmulatedHidraw testbed;
    return testbed;
}

// umockdev redirects file access through a preloaded library; without it programs would see the
// machine's real /dev and /sys.
bool EmulatedHidraw::available() {
    const char *preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "umockdev");
}

// The device stays owned by `devices`, so the returned pointer is valid until clear(). Indexes are
// not reused, even after clear(), so each device gets a node name of its own.
EmulatedDevice *EmulatedHidraw::plugIn(const EmulatedDeviceSetup &setup) {
    devices.push_back(std::make_unique<EmulatedDevice>(*this, nextIndex++, setup));
    return devices.back().get();
}

void EmulatedHidraw::clear() {
    devices.clear();
}
