#include "instrument_link.h"

#include "base/text_rules.h"

bool IsInstrument(const HidDevice &device, const QString &vendorName, const QString &productName) {
    return UpperAscii(device.VendorName()) == vendorName &&
           UpperAscii(device.ProductName()) == productName;
}

InstrumentLink::InstrumentLink(HidController *controller, QString vendorName, QString productName,
                               CodePage page, QObject *parent)
    : QObject(parent), controller(controller), vendorName(std::move(vendorName)),
      productName(std::move(productName)), page(std::move(page)) {}

void InstrumentLink::SendCommand(const QString &line) {
    if (!checkedOut || line.isEmpty())
        return;
    replies.CommandSent();
    const int reportLength = checkedOut->OutputReportByteLength();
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
    if (replies.HidDeviceData(data) && worker)
        worker->ReplyArrived();
}

bool InstrumentLink::HidControllerArrival(HidDevice *device) {
    if (checkedOut || !IsInstrument(*device, vendorName, productName) ||
        (!wantedSerial.isEmpty() && device->SerialNumber() != wantedSerial))
        return false;
    if (!controller->CheckOut(device))
        return false;
    checkedOut = device;
    connect(checkedOut, &HidDevice::OnData, this, &InstrumentLink::HidDeviceData);
    if (worker)
        worker->Resume();
    return true;
}

bool InstrumentLink::HidControllerRemoval(HidDevice *device) {
    if (!checkedOut || device != checkedOut)
        return false;
    if (worker)
        worker->Suspend();
    disconnect(checkedOut, &HidDevice::OnData, this, &InstrumentLink::HidDeviceData);
    controller->CheckIn(checkedOut);
    checkedOut = nullptr;
    return true;
}
