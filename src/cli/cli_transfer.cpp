#include "cli_transfer.h"

#include "device/hidapi_controller.h"
#include "device/instrument_link.h"
#include "device/sim_instrument.h"
#include "protocol/hid_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {
// Receives the worker's completion messages, as the window does.
class CompletionReceiver : public QObject {
public:
    explicit CompletionReceiver(QEventLoop &loop) : loop(loop) {}

    bool event(QEvent *event) override {
        if (event->type() != UM_USERDATA_READ && event->type() != UM_USERDATA_WRITE)
            return QObject::event(event);
        const auto *done = static_cast<UserDataEvent *>(event);
        finished = true;
        wParam = done->wParam;
        interrupted = done->interrupted;
        loop.quit();
        return true;
    }

    QEventLoop &loop;
    bool finished = false;
    int wParam = 0;
    bool interrupted = false;
};

std::unique_ptr<HidController> makeController(bool simulated, const CodePage &page, int latencyMs) {
    if (!simulated)
        return std::make_unique<HidapiController>();
    SimSettings settings;
    settings.latencyMs = latencyMs;
    return std::make_unique<SimController>(settings, page);
}

QString instrumentName(const Settings &settings) {
    return settings.vendorName + u' ' + settings.productName;
}
} // namespace

TransferOutcome RunTransfer(const TransferRequest &request) {
    TransferOutcome outcome;
    std::unique_ptr<HidController> controller =
        makeController(request.simulated, request.page, request.simulatorLatencyMs);
    auto *simulator = dynamic_cast<SimController *>(controller.get());
    if (simulator && !request.simulatorFile.isEmpty()) {
        outcome.error = simulator->instrument().UseMemoryFile(request.simulatorFile);
        if (!outcome.error.isEmpty())
            return outcome;
    }

    QEventLoop loop;
    CompletionReceiver receiver(loop);
    InstrumentLink link(controller.get(), request.settings.vendorName, request.settings.productName,
                        request.page);
    Hid_thread worker(true, request.maxCells, &receiver, &link);
    link.setWorker(&worker);

    bool started = false;
    QStringList problems;
    QObject::connect(controller.get(), &HidController::AccessProblem,
                     [&](const QString &message) { problems << message; });
    QObject::connect(controller.get(), &HidController::DeviceRemoval, &link,
                     &InstrumentLink::HidControllerRemoval);
    QObject::connect(controller.get(), &HidController::DeviceArrival, [&](HidDevice *device) {
        if (started || !link.HidControllerArrival(device))
            return;
        started = true;
        if (request.cellsToWrite)
            worker.StartWrite(*request.cellsToWrite);
        else
            worker.StartRead();
    });
    QTimer::singleShot(request.arrivalTimeoutMs, &loop, [&] {
        if (!started)
            loop.quit();
    });
    loop.exec();
    worker.Stop();
    worker.wait();

    const QString name = instrumentName(request.settings);
    if (!started) {
        outcome.error = QStringLiteral("no instrument %1 found").arg(name);
        if (!problems.isEmpty())
            outcome.error += QStringLiteral(": ") + problems.join(QStringLiteral("; "));
        return outcome;
    }
    if (receiver.interrupted) {
        outcome.error = QStringLiteral("instrument %1 went away during the transfer").arg(name);
        return outcome;
    }
    if (request.cellsToWrite) {
        if (receiver.wParam == 0) {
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
            return outcome;
        }
        if (simulator && !simulator->instrument().memoryError().isEmpty()) {
            outcome.error = simulator->instrument().memoryError();
            return outcome;
        }
    } else {
        worker.TakeCells(outcome.cells);
    }
    outcome.succeeded = true;
    return outcome;
}

QString ListDevices(const Settings &settings, bool simulated) {
    std::unique_ptr<HidController> controller =
        makeController(simulated, CodePage::defaultPage(), 0);
    QStringList problems;
    QObject::connect(controller.get(), &HidController::AccessProblem,
                     [&](const QString &message) { problems << message; });
    if (auto *hidapi = dynamic_cast<HidapiController *>(controller.get()))
        hidapi->Survey();
    else
        static_cast<SimController *>(controller.get())->PlugIn();

    QString text;
    for (const HidDevice *device : controller->Devices()) {
        const bool instrument = IsInstrument(*device, settings.vendorName, settings.productName);
        text +=
            QStringLiteral("%1\t%2\t%3\t%4%5\n")
                .arg(device->VendorName(), device->ProductName(), device->SerialNumber(),
                     device->Path(), instrument ? QStringLiteral("\t<- instrument") : QString());
    }
    if (controller->Devices().isEmpty())
        text += QStringLiteral("no HID devices attached\n");
    for (const QString &problem : problems)
        text += QStringLiteral("note: ") + problem + u'\n';
    return text;
}
