#pragma once

// The program's side of the instrument: recognising it among the HID devices, carrying command
// lines to it and reply lines from it.

#include "base/codepage.h"
#include "hid_access.h"
#include "protocol/hid_thread.h"
#include "report_framing.h"

#include <QObject>
#include <QString>

// True when the device's vendor and product strings equal the names of the settings in any case
// of the letters a to z (SameIgnoringAsciiCase): the rule the udev rules follow too.
bool IsInstrument(const HidDevice &device, const QString &vendorName, const QString &productName);

// The program's side of the instrument: it recognises the instruments among the HID devices that
// arrive and keeps every one attached, in the order they arrived; it checks out the chosen one
// (the first to arrive, until another is chosen) and lets the worker run; it carries command
// lines to it and joins its input reports into reply lines; it releases it when it goes away.
// The others wait, unopened, until they are chosen or the chosen one goes. Transfers owns one and
// forwards the controller's events to it.
//
// Threads: lives on the owner's thread. The devices, rxBuffer and rxLine (in `replies`) are
// touched only there; the worker reaches SendCommand and TakeReply through calls run on this
// thread.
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

    // A device arrived: it is kept among the instruments when its vendor and product strings
    // match (ASCII letter case ignored) and its serial is the one wanted, if any; it is taken into
    // use when no instrument is in use yet and it can be checked out. True when it was checked
    // out.
    bool HidControllerArrival(HidDevice *device);
    // A device went away: it leaves the instruments; it is released only when it is the one in
    // use. True when it was released (no other is taken: see TakeNext).
    bool HidControllerRemoval(HidDevice *device);
    // With none in use: the first of the instruments attached that can be checked out is taken
    // into use. The one taken, or nullptr.
    HidDevice *TakeNext();
    // `device`, one of the instruments, is taken into use in place of the one in use, which waits
    // again. When it cannot be checked out, the one in use before is taken back. True when
    // `device` is in use.
    bool Choose(HidDevice *device);

    // The instruments attached, in the order they arrived; the one in use among them.
    const QList<HidDevice *> &instruments() const { return attached; }

    const ReplyAssembler &replySlot() const { return replies; }
    // A command was sent to the instrument in use and no reply line has come since.
    bool replyOutstanding() const { return awaitingReply; }

signals:
    // A reply line (a refusal included) has come from the instrument in use.
    void replyLineCame();

private:
    // Checks `device` out and lets the worker run. True when it is in use.
    bool takeUp(HidDevice *device);
    // Checks the one in use in and holds the worker.
    void release();

    HidController *controller;
    QString vendorName;
    QString productName;
    QString wantedSerial;
    CodePage page;
    Hid_thread *worker = nullptr;
    HidDevice *checkedOut = nullptr;
    QList<HidDevice *> attached;
    ReplyAssembler replies;
    bool awaitingReply = false;
};
