#pragma once

// The program's side of the instrument: recognising it among the HID devices, carrying command
// lines to it and reply lines from it.

#include "files/codepage.h"
#include "hid_access.h"
#include "protocol/hid_thread.h"
#include "report_framing.h"

#include <QObject>
#include <QString>

// True when the device's vendor and product strings, ASCII letters upper-cased, equal the
// (upper-cased) names of the settings.
bool IsInstrument(const HidDevice &device, const QString &vendorName, const QString &productName);

// The program's side of the instrument: it recognises the instrument among the HID devices that
// arrive, checks it out and lets the worker run; it carries command lines to it and joins its
// input reports into reply lines; it releases it when it goes away. Transfers owns one and
// forwards the controller's events to it.
//
// Threads: lives on the owner's thread. `device`, rxBuffer and rxLine (in `replies`) are touched
// only there; the worker reaches SendCommand and TakeReply through calls run on this thread.
class InstrumentLink : public QObject, public CellTransport {
    Q_OBJECT

public:
    // `vendorName` and `productName` upper-cased (ASCII letters only), as the settings give them.
    InstrumentLink(HidController *controller, QString vendorName, QString productName,
                   CodePage page, QObject *parent = nullptr);

    // The worker to resume, suspend and tell about complete reply lines.
    void setWorker(Hid_thread *worker) { this->worker = worker; }
    // Only an instrument with this serial string is taken (empty: any).
    void setSerial(const QString &serial) { wantedSerial = serial; }
    // The vendor and product strings an instrument is taken by.
    const QString &wantedVendor() const { return vendorName; }
    const QString &wantedProduct() const { return productName; }
    HidDevice *device() const { return checkedOut; }

    void SendCommand(const QString &line) override;
    QString TakeReply() override;
    bool TakeRefusal() override;
    void HidDeviceData(const QByteArray &data);

    // A device arrived: this very device is taken when its vendor and product strings match (ASCII
    // letter case ignored), no instrument is in use yet and it can be checked out. True when it
    // was checked out.
    bool HidControllerArrival(HidDevice *device);
    // A device went away: the instrument is released only when it is the one in use. True when
    // it was released.
    bool HidControllerRemoval(HidDevice *device);

    const ReplyAssembler &replySlot() const { return replies; }

private:
    HidController *controller;
    QString vendorName;
    QString productName;
    QString wantedSerial;
    CodePage page;
    Hid_thread *worker = nullptr;
    HidDevice *checkedOut = nullptr;
    ReplyAssembler replies;
};
