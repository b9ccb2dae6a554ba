#include "cli_transfer.h"

#include "device/controller_factory.h"
#include "device/hidapi_controller.h"
#include "device/instrument_link.h"
#include "device/transfers.h"

#include <QEventLoop>
#include <QTimer>

namespace {
MadeController makeController(bool simulated, const CodePage &page, int latencyMs,
                              const QString &memoryFile = QString()) {
    ControllerChoice choice;
    choice.simulated = simulated;
    choice.simulator.latencyMs = latencyMs;
    choice.memoryFile = memoryFile;
    return MakeHidController(choice, page);
}

QString instrumentName(const Settings &settings) {
    return settings.vendorName + u' ' + settings.productName;
}
} // namespace

TransferOutcome RunTransfer(const TransferRequest &request) {
    TransferOutcome outcome;
    MadeController made = makeController(request.simulated, request.page,
                                         request.simulatorLatencyMs, request.simulatorFile);
    if (!made.memoryError.isEmpty()) {
        outcome.error = made.memoryError;
        return outcome;
    }
    auto *simulator = qobject_cast<SimController *>(made.controller.get());
    Transfers transfers(std::move(made.controller), request.settings.vendorName,
                        request.settings.productName, request.page, request.maxCells);

    QEventLoop loop;
    bool started = false;
    TransferResult result;
    QStringList problems;
    QObject::connect(&transfers, &Transfers::accessProblem,
                     [&](const QString &message) { problems << message; });
    QObject::connect(&transfers, &Transfers::instrumentArrived, [&] {
        if (started)
            return;
        started = request.cellsToWrite ? transfers.StartWrite(*request.cellsToWrite)
                                       : transfers.StartRead();
    });
    QObject::connect(&transfers, &Transfers::finished, [&](const TransferResult &ended) {
        result = ended;
        loop.quit();
    });
    QTimer::singleShot(request.arrivalTimeoutMs, &loop, [&] {
        if (!started)
            loop.quit();
    });
    loop.exec();
    transfers.Stop();

    const QString name = instrumentName(request.settings);
    if (!started) {
        outcome.error = QStringLiteral("no instrument %1 found").arg(name);
        if (!problems.isEmpty())
            outcome.error += QStringLiteral(": ") + problems.join(QStringLiteral("; "));
        return outcome;
    }
    if (!result.done) {
        if (result.interrupted) {
            outcome.error = QStringLiteral("instrument %1 went away during the transfer").arg(name);
        } else if (!request.cellsToWrite) {
            outcome.error = QStringLiteral("reading of instrument %1 is not done").arg(name);
        } else {
            const size_t count = request.cellsToWrite->count();
            outcome.error =
                count > request.maxCells
                    ? QStringLiteral("writing is not done: %1 cells, but instrument %2 holds at "
                                     "most %3; nothing was stored")
                          .arg(count)
                          .arg(name)
                          .arg(request.maxCells)
                    : QStringLiteral("writing is not done: instrument %1 did not answer or "
                                     "accept every command; nothing was stored")
                          .arg(name);
        }
        return outcome;
    }
    if (simulator && !simulator->instrument().memoryError().isEmpty()) {
        outcome.error = simulator->instrument().memoryError();
        return outcome;
    }
    outcome.cells = std::move(result.cells);
    outcome.succeeded = true;
    return outcome;
}

QString ListDevices(const Settings &settings, bool simulated) {
    MadeController made = makeController(simulated, CodePage::defaultPage(), 0);
    HidController &controller = *made.controller;
    QStringList problems;
    QObject::connect(&controller, &HidController::AccessProblem,
                     [&](const QString &message) { problems << message; });
    controller.Survey();

    const QList<HidDevice *> devices = controller.Devices();
    QString text;
    bool cannotOpen = false;
    for (const HidDevice *device : devices) {
        const bool instrument = IsInstrument(*device, settings.vendorName, settings.productName);
        const QString access = device->AccessError();
        cannotOpen = cannotOpen || !access.isEmpty();
        text += QStringLiteral("%1\t%2\t%3\t%4%5%6\n")
                    .arg(device->VendorName(), device->ProductName(), device->SerialNumber(),
                         device->Path(), instrument ? QStringLiteral("\t<- instrument") : QString(),
                         access.isEmpty() ? QString()
                                          : QStringLiteral("\t(cannot be opened: %1)").arg(access));
    }
    if (devices.isEmpty())
        text += QStringLiteral("no HID devices attached\n");
    if (cannotOpen)
        problems << UdevRuleHint();
    for (const QString &problem : problems)
        text += QStringLiteral("note: ") + problem + u'\n';
    return text;
}
