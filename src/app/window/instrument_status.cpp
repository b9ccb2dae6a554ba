#include "instrument_status.h"

#include "app/widgets/status_line.h"
#include "backends/usb_access.h"
#include "jobs/transfers.h"
#include "model/message_texts.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTimer>

InstrumentStatus::InstrumentStatus(StatusLine &status, Transfers &transfers, const QString &appDir,
                                   std::function<bool()> busy)
    : QObject(&status), status(status), transfers(transfers), appDir(appDir),
      busy(std::move(busy)) {
    // With several instruments attached: the one in use, to choose from. It stands in the bar
    // only then.
    InstrumentBox = new QComboBox(&status);
    InstrumentBox->setObjectName(QStringLiteral("InstrumentBox"));
    InstrumentBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    InstrumentBox->hide();
    connect(InstrumentBox, &QComboBox::activated, this, &InstrumentStatus::choose);

    connect(&transfers, &Transfers::instrumentArrived, this,
            &InstrumentStatus::HidControllerArrival);
    connect(&transfers, &Transfers::instrumentRemoved, this,
            &InstrumentStatus::HidControllerRemoval);
    connect(&transfers, &Transfers::instrumentAttached, this, &InstrumentStatus::updateChooser);
    connect(&transfers, &Transfers::instrumentDetached, this,
            [this] { QTimer::singleShot(0, this, &InstrumentStatus::updateChooser); });
    connect(&transfers, &Transfers::choiceFellBack, this,
            [this](const QString &gone, HidDevice *next) {
                this->status.set(StatusLine::Outcome,
                                 Messages().rsInstrumentFellBack.arg(gone, next->SerialNumber()));
            });
    connect(&transfers, &Transfers::accessProblem, this, &InstrumentStatus::showAccessProblem);
    connect(&transfers, &Transfers::accessProblemGone, this,
            &InstrumentStatus::showAccessProblemGone);
    status.set(StatusLine::Device, Messages().rsNoDevice);
}

void InstrumentStatus::HidControllerArrival(HidDevice *device) {
    status.setDeviceTip(QString());
    status.set(StatusLine::Device,
               device->ProductName() + Messages().rsSerialNum + device->SerialNumber());
    updateChooser();
}

void InstrumentStatus::HidControllerRemoval() {
    status.set(StatusLine::Device, Messages().rsNoDevice);
}

void InstrumentStatus::setChooserEnabled(bool enabled) {
    InstrumentBox->setEnabled(enabled);
    updateChooser();
}

void InstrumentStatus::updateChooser() {
    // "KESTA-9 · 00417" for each instrument attached, the one in use current; shown only when
    // there is a choice.
    const QList<HidDevice *> attached = transfers.instruments();
    const QSignalBlocker quiet(InstrumentBox);
    InstrumentBox->clear();
    for (HidDevice *instrument : attached) {
        InstrumentBox->addItem(instrument->ProductName() + QStringLiteral(" \u00B7 ") +
                                   instrument->SerialNumber(),
                               instrument->SerialNumber());
        if (instrument == transfers.device())
            InstrumentBox->setCurrentIndex(InstrumentBox->count() - 1);
    }
    InstrumentBox->setAccessibleName(Messages().rsInstrumentChoice);
    status.showWidget(InstrumentBox, attached.size() > 1, false);
}

void InstrumentStatus::choose(int index) {
    const QString serial = InstrumentBox->itemData(index).toString();
    // While a transfer runs it keeps its instrument; the box shows the one in use again.
    if (!busy() && transfers.Choose(serial))
        status.set(StatusLine::Outcome, QString());
    updateChooser();
}

void InstrumentStatus::showAccessProblem(const QString &message) {
    // The instrument in use is what the device panel shows; a problem with another device can
    // wait.
    if (transfers.device())
        return;
    status.set(StatusLine::Device, NoAccessStatus(Messages(), appDir));
    status.setDeviceTip(message);
}

void InstrumentStatus::showAccessProblemGone() {
    // The devices the notice was about have gone; an instrument in use shows as it did.
    if (transfers.device())
        return;
    status.setDeviceTip(QString());
    status.set(StatusLine::Device, Messages().rsNoDevice);
}
