/*
 * Fetches a hidraw node's report descriptor for ParseReportDescriptor to interpret, and answers
 * the access questions with access(), which opens nothing.
 */
#include "hid_node.h"

#include "files/file_io.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// The report descriptor of a hidraw node; empty when it cannot be read.
QByteArray reportDescriptor(const QByteArray &path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray descriptor;
    int size = 0;
    hidraw_report_descriptor raw{};
    // The size comes first because HIDIOCGRDESC takes from raw.size how many bytes to copy; the
    // upper bound keeps that within raw.value.
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        raw.size = static_cast<__u32>(size);
        if (::ioctl(fd, HIDIOCGRDESC, &raw) == 0)
            descriptor = QByteArray(reinterpret_cast<const char *>(raw.value), size);
    }
    ::close(fd);
    return descriptor;
}
} // namespace

std::optional<ReportDescriptorInfo> HidNodeReports(const QByteArray &path) {
    const QByteArray descriptor = reportDescriptor(path);
    if (descriptor.isEmpty())
        return std::nullopt;
    return ParseReportDescriptor(descriptor);
}

QString HidNodeAccessError(const QByteArray &path) {
    if (::access(path.constData(), R_OK | W_OK) == 0)
        return QString();
    return SystemError(errno);
}

bool HidNodeAccessDenied(const QByteArray &path) {
    // errno counts only once access() has failed. A node that is gone (ENOENT) gives false here,
    // while HidNodeAccessError still returns a text for it.
    return ::access(path.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM);
}
