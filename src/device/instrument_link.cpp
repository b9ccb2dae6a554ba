/*
 * Keeps at most one HID device in use and ties the worker to it. Each change of device goes
 * through takeUp and release, so checkedOut, the OnData connection and the worker's running state
 * change together. Commands leave through SendCommand as output reports; input reports return
 * through HidDeviceData, and just a complete reply line wakes the worker.
 */
#include "instrument_link.h"

#include "base/text_rules.h"

bool IsInstrument(const HidDevice &device, const QString &vendorName, const QString &productName) {
    return SameIgnoringAsciiCase(device.VendorName(), vendorName) &&
           SameIgnoringAsciiCase(device.ProductName(), productName);
}

InstrumentLink::InstrumentLink(HidController *controller, QString vendorName, QString productName,
                               CodePage page, QObject *parent)
    : QObject(parent), controller(controller), vendorName(std::move(vendorName)),
      productName(std::move(productName)), page(std::move(page)) {}

void InstrumentLink::SendCommand(const QString &line) {
    if (!checkedOut || line.isEmpty())
        return;
    replies.CommandSent();
    awaitingReply = true;
    const int reportLength = checkedOut->OutputReportByteLength();
    // The line is cut after conversion to the code page, so the lengths count bytes. With a report
    // length of 65 each report carries 64: a 100-byte line goes out as 64 and then 36.
    for (const QByteArray &report :
         OutputReports(page.fromUnicode(line), static_cast<uint16_t>(reportLength),
                       checkedOut->OutputReportId()))
        checkedOut->WriteFile(report); // a failed write shows as a missing reply
}

QString InstrumentLink::TakeReply() {
    return page.toUnicode(replies.TakeReply());
}

bool InstrumentLink::TakeRefusal() {
    return replies.TakeRefusal();
}

void InstrumentLink::HidDeviceData(const QByteArray &data) {
    if (!replies.HidDeviceData(data))
        return;
    // Cleared before the worker and the listeners are told, so replyOutstanding() is already false
    // when they ask.
    awaitingReply = false;
    if (worker)
        worker->ReplyArrived();
    emit replyLineCame();
}

bool InstrumentLink::HidControllerArrival(HidDevice *device) {
    if (attached.contains(device) || !IsInstrument(*device, vendorName, productName) ||
        (!wantedSerial.isEmpty() && device->SerialNumber() != wantedSerial))
        return false;
    // Listed before the check-out is tried: a device that cannot be opened now stays a candidate
    // for TakeNext and Choose.
    attached << device;
    // A new arrival never takes the place of the instrument in use.
    return !checkedOut && takeUp(device);
}

bool InstrumentLink::HidControllerRemoval(HidDevice *device) {
    attached.removeAll(device);
    if (!checkedOut || device != checkedOut)
        return false;
    release();
    return true;
}

HidDevice *InstrumentLink::TakeNext() {
    if (checkedOut)
        return nullptr;
    for (HidDevice *device : attached) {
        if (takeUp(device))
            return device;
    }
    return nullptr;
}

bool InstrumentLink::Choose(HidDevice *device) {
    if (device == checkedOut)
        return device != nullptr;
    if (!attached.contains(device))
        return false;
    // takeUp overwrites checkedOut without checking the old device in, so that one has to be
    // released first. If neither device can be taken, TakeNext tries the whole list; the result is
    // false even when that succeeds.
    HidDevice *before = checkedOut;
    if (before)
        release();
    if (takeUp(device))
        return true;
    if (!before || !takeUp(before))
        TakeNext();
    return false;
}

bool InstrumentLink::takeUp(HidDevice *device) {
    if (!controller->CheckOut(device))
        return false;
    checkedOut = device;
    replies = ReplyAssembler(); // nothing of the device before is taken for this one's reply
    awaitingReply = false;
    connect(checkedOut, &HidDevice::OnData, this, &InstrumentLink::HidDeviceData);
    if (worker)
        worker->Resume();
    return true;
}

// Undoes takeUp with the worker held first, while the device is still there; checkedOut is cleared
// last because disconnect and CheckIn need it.
void InstrumentLink::release() {
    if (worker)
        worker->Suspend();
    disconnect(checkedOut, &HidDevice::OnData, this, &InstrumentLink::HidDeviceData);
    controller->CheckIn(checkedOut);
    checkedOut = nullptr;
}
