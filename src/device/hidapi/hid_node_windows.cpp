#include "hid_node.h"

#include <windows.h>

// MinGW's HID headers declare C functions without saying so to C++.
extern "C" {
#include <hidsdi.h>
}

namespace {
// The device opened only to ask its driver about it (no read or write access asked for).
HANDLE queryHandle(const QByteArray &path, DWORD access) {
    return ::CreateFileA(path.constData(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
}
} // namespace

std::optional<ReportDescriptorInfo> HidNodeReports(const QByteArray &path) {
    const HANDLE handle = queryHandle(path, 0);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<ReportDescriptorInfo> reports;
    PHIDP_PREPARSED_DATA parsed = nullptr;
    if (::HidD_GetPreparsedData(handle, &parsed)) {
        HIDP_CAPS caps{};
        if (::HidP_GetCaps(parsed, &caps) == HIDP_STATUS_SUCCESS &&
            caps.OutputReportByteLength > 1) {
            // The driver counts the report ID byte in; which IDs the device numbers its reports
            // with it does not say, so an instrument that numbers them keeps the defaults.
            ReportDescriptorInfo info;
            info.outputReportLength = caps.OutputReportByteLength;
            reports = info;
        }
        ::HidD_FreePreparsedData(parsed);
    }
    ::CloseHandle(handle);
    return reports;
}

QString HidNodeAccessError(const QByteArray &path) {
    const HANDLE handle = queryHandle(path, GENERIC_READ | GENERIC_WRITE);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return QString();
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
               ? QStringLiteral("access denied (another program may hold the device open)")
               : QStringLiteral("cannot open the device (Windows error %1)").arg(error);
}

bool HidNodeAccessDenied(const QByteArray &path) {
    const HANDLE handle = queryHandle(path, GENERIC_READ | GENERIC_WRITE);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return false;
    }
    return ::GetLastError() == ERROR_ACCESS_DENIED;
}
