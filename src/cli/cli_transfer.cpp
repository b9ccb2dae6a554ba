#include "cli_transfer.h"

#include "base/text_rules.h"
#include "cli_args.h"
#include "device/hidapi/hidapi_controller.h"
#include "device/hidapi/udev_rule.h"
#include "device/instrument_link.h"
#include "files/language_texts.h"
#include "jobs/controller_factory.h"
#include "jobs/logged_write.h"
#include "jobs/transfers.h"
#include "jobs/write_signal_guard.h"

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

// A list that ended where the first field of a cell got no reply at all.
QString silenceNote(const JobReport &report, size_t cellsRead, const QString &name) {
    return QStringLiteral("the list ends at cell %1: instrument %2 %3 (it may only be slow)")
        .arg(cellsRead + 1)
        .arg(name, failureText(report));
}

} // namespace

QString ReadBackFailure(const TransferResult &result, const QString &name) {
    if (result.readBack.endedInSilence) {
        return silenceNote(result.readBack, result.readBackCells, name) +
               QStringLiteral(", so it may hold further cells");
    }
    if (result.readBack.interrupted || result.readBack.failure == JobReport::Failure::None)
        return QStringLiteral("instrument %1 went away").arg(name);
    return QStringLiteral("instrument %1 %2").arg(name, failureText(result.readBack));
}

namespace {

QString readFailure(const TransferResult &result, const QString &name) {
    if (result.interrupted)
        return QStringLiteral("reading is not done: instrument %1 went away").arg(name);
    return QStringLiteral("reading is not done: instrument %1 %2").arg(name, failureText(result));
}

} // namespace

QString InstrumentName(const Settings &settings) {
    return instrumentName(settings);
}

QString WriteFailure(const TransferResult &result, size_t cellCount, uint32_t maxCells,
                     const QString &name, const QString &cutBy) {
    QString cause;
    if (!cutBy.isEmpty()) {
        cause = cutBy;
    } else if (result.interrupted) {
        cause = QStringLiteral("instrument %1 went away").arg(name);
    } else if (result.failure == JobReport::Failure::TooManyCells) {
        cause = QStringLiteral("%1 cells, but instrument %2 holds at most %3")
                    .arg(cellCount)
                    .arg(name)
                    .arg(maxCells);
    } else {
        cause = QStringLiteral("instrument %1 %2").arg(name, failureText(result));
    }
    // Until the store command has gone out, the instrument keeps what it stored before; a store
    // it refused stored nothing either; only an unanswered store leaves it open.
    QString stored = QStringLiteral("nothing was stored");
    if (result.storeSent && result.failure == JobReport::Failure::Refused)
        stored = QStringLiteral("the instrument refused to store the cells");
    else if (result.storeSent)
        stored = QStringLiteral("the instrument may have stored the cells all the same; read them "
                                "back to see");
    return QStringLiteral("writing is not done: %1; %2").arg(cause, stored);
}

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
    // A write is never cut off unlogged by a signal: the first lets it end, the second cuts it
    // short at a command boundary; either way it is logged, then the program ends.
    std::optional<WriteSignalGuard> guard;
    // A write goes through the one logged write: written, read back when asked, logged.
    std::optional<LoggedWrite> write;
    // Lives as long as the loop: the guard's handlers below call it.
    auto endNow = [&] {
        if (!started)
            loop.quit(); // nothing begun: nothing to wait for
    };
    if (request.cellsToWrite) {
        guard.emplace(transfers);
        write.emplace(transfers);
        write->setLog(request.logPath);
        write->setSignalGuard(&*guard);
        QObject::connect(&*write, &LoggedWrite::ended, [&](const LoggedWriteEnd &end) {
            result = end.result;
            if (!end.logError.isEmpty() && request.told)
                request.told("warning", QStringLiteral("the write log: ") + end.logError);
            loop.quit();
        });
        QObject::connect(&*guard, &WriteSignalGuard::endRequested, [&](int signal) {
            endNow();
            if (started && request.told)
                request.told("note", QStringLiteral("%1: the write under way ends first, then the "
                                                    "program; a second signal cuts it short")
                                         .arg(StopSignals::NameOf(signal)));
        });
        QObject::connect(&*guard, &WriteSignalGuard::cutShort, [&](int signal) {
            endNow();
            if (started && request.told)
                request.told("note", QStringLiteral("%1 again: the write under way is cut short at "
                                                    "its next command")
                                         .arg(StopSignals::NameOf(signal)));
        });
    }
    QObject::connect(&transfers, &Transfers::accessProblem,
                     [&](const QString &message) { problems << message; });
    QObject::connect(&transfers, &Transfers::instrumentArrived, [&] {
        if (started || (guard && guard->endAsked()))
            return;
        started = write ? write->Start(*request.cellsToWrite, request.verify, request.source,
                                       request.writtenName)
                        : transfers.StartRead();
    });
    QObject::connect(&transfers, &Transfers::finished, [&](const TransferResult &ended) {
        if (ended.kind == TransferResult::Kind::Write)
            return; // told by the logged write, once its line is in the log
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
    if (guard && guard->endAsked()) {
        const QString signal = StopSignals::NameOf(guard->signal());
        const int status = StopSignals::ExitStatusOf(guard->signal());
        if (!started) {
            throw EndedBySignal(
                status, QStringLiteral("stopped by %1 before the write began: nothing was sent")
                            .arg(signal)
                            .toStdString());
        }
        if (guard->cut()) {
            const QString what =
                result.done
                    ? QStringLiteral("writing is done, but stopped by %1 before the cells were "
                                     "read back")
                          .arg(signal)
                    : WriteFailure(result, request.cellsToWrite->count(), request.maxCells, name,
                                   QStringLiteral("stopped by ") + signal);
            throw EndedBySignal(status, what.toStdString());
        }
    }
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
        QString failure = request.cellsToWrite ? WriteFailure(result, request.cellsToWrite->count(),
                                                              request.maxCells, name)
                                               : readFailure(result, name);
        // The simulated instrument refuses a store that its memory file cannot keep: say why.
        if (simulator && !simulator->instrument().memorySaved())
            failure += QStringLiteral(" (its memory: %1)")
                           .arg(simulator->instrument().memorySaved().error());
        return Error{failure};
    }
    TransferDone done;
    if (result.endedInSilence) {
        done.complete = false;
        done.note = silenceNote(result, result.cells.count(), name);
    }
    done.cells = std::move(result.cells);
    done.verification = result.verification;
    done.differences = std::move(result.differences);
    if (done.verification == Verification::NotRead)
        done.notRead = ReadBackFailure(result, name);
    return done;
}

QString ListDevices(const Settings &settings, bool simulated) {
    ControllerChoice choice;
    choice.simulated = simulated;
    choice.accessHint = UsbAccessHint(EnglishTexts().messages);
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
        text +=
            QStringLiteral("%1\t%2\t%3\t%4%5%6\n")
                .arg(EscapeControls(device->VendorName()), EscapeControls(device->ProductName()),
                     EscapeControls(device->SerialNumber()), EscapeControls(device->Path()),
                     instrument ? QStringLiteral("\t<- instrument") : QString(),
                     access.isEmpty() ? QString()
                                      : QStringLiteral("\t(cannot be opened: %1)").arg(access));
    }
    if (devices.isEmpty())
        text += QStringLiteral("no HID devices attached\n");
    if (cannotOpen)
        problems << UsbAccessHint(EnglishTexts().messages);
    for (const QString &problem : problems)
        text += QStringLiteral("note: ") + problem + u'\n';
    return text;
}
