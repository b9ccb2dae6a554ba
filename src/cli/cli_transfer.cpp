#include "cli_transfer.h"

#include "device/controller_factory.h"
#include "device/hidapi_controller.h"
#include "device/instrument_link.h"
#include "device/transfers.h"

#include <QEventLoop>
#include <QTimer>

namespace {
QString instrumentName(const Settings &settings) {
    return settings.vendorName + u' ' + settings.productName;
}

// What the command that ended a job met, as a clause after the instrument's name.
QString failureText(const JobReport &report) {
    const QString command = u'\'' + report.command + u'\'';
    switch (report.failure) {
    case JobReport::Failure::Silent:
        return QStringLiteral("did not answer %1 within %2 ms")
            .arg(command)
            .arg(Hid_thread::kReplyTimeoutMs);
    case JobReport::Failure::Refused:
        return QStringLiteral("refused %1").arg(command);
    case JobReport::Failure::NotAccepted:
        return QStringLiteral("did not accept %1").arg(command);
    case JobReport::Failure::TooManyCells:
    case JobReport::Failure::None:
        break;
    }
    return QString();
}

QString readFailure(const TransferResult &result, const QString &name) {
    if (result.interrupted)
        return QStringLiteral("reading is not done: instrument %1 went away").arg(name);
    return QStringLiteral("reading is not done: instrument %1 %2").arg(name, failureText(result));
}

QString writeFailure(const TransferResult &result, const TransferRequest &request,
                     const QString &name) {
    QString cause;
    if (result.interrupted) {
        cause = QStringLiteral("instrument %1 went away").arg(name);
    } else if (result.failure == JobReport::Failure::TooManyCells) {
        cause = QStringLiteral("%1 cells, but instrument %2 holds at most %3")
                    .arg(request.cellsToWrite->count())
                    .arg(name)
                    .arg(request.maxCells);
    } else {
        cause = QStringLiteral("instrument %1 %2").arg(name, failureText(result));
    }
    // Until the store command has gone out, the instrument keeps what it stored before.
    const QString stored = result.storeSent
                               ? QStringLiteral("the instrument may have stored the cells all the "
                                                "same; read them back to see")
                               : QStringLiteral("nothing was stored");
    return QStringLiteral("writing is not done: %1; %2").arg(cause, stored);
}
} // namespace

Result<TransferDone> RunTransfer(const TransferRequest &request) {
    Result<std::unique_ptr<HidController>> made =
        MakeHidController(request.controller, request.page);
    if (!made)
        return Error{made.error()};
    auto *simulator = qobject_cast<SimController *>(made->get());
    Transfers transfers(std::move(made).value(), request.settings.vendorName,
                        request.settings.productName, request.page, request.maxCells);
    transfers.setSerial(request.serial);

    QEventLoop loop;
    bool started = false;
    TransferResult result;
    QStringList problems;
    QObject::connect(&transfers, &Transfers::accessProblem,
                     [&](const QString &message) { problems << message; });
    QObject::connect(&transfers, &Transfers::instrumentArrived, [&] {
        if (started)
            return;
        started = request.cellsToWrite ? transfers.StartWrite(*request.cellsToWrite, request.verify)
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
    if (started && request.ended)
        request.ended(result);
    if (!started) {
        QString error = QStringLiteral("no instrument %1%2 found")
                            .arg(name, request.serial.isEmpty()
                                           ? QString()
                                           : QStringLiteral(" with serial ") + request.serial);
        if (!problems.isEmpty())
            error += QStringLiteral(": ") + problems.join(QStringLiteral("; "));
        return Error{error};
    }
    if (!result.done) {
        return Error{request.cellsToWrite ? writeFailure(result, request, name)
                                          : readFailure(result, name)};
    }
    if (simulator && !simulator->instrument().memorySaved())
        return Error{simulator->instrument().memorySaved().error()};
    TransferDone done;
    if (result.endedInSilence) {
        done.note = QStringLiteral("the list ends at cell %1: instrument %2 %3 (it may only be "
                                   "slow)")
                        .arg(result.cells.count() + 1)
                        .arg(name, failureText(result));
    }
    done.cells = std::move(result.cells);
    done.verification = result.verification;
    done.differences = std::move(result.differences);
    return done;
}

QString ListDevices(const Settings &settings, bool simulated) {
    ControllerChoice choice;
    choice.simulated = simulated;
    const Result<std::unique_ptr<HidController>> made =
        MakeHidController(choice, CodePage::defaultPage());
    HidController &controller = **made; // nothing to load: it cannot fail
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
