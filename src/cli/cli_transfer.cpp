#include "cli_transfer.h"

#include "backends/controller_factory.h"
#include "backends/usb_access.h"
#include "base/text_rules.h"
#include "cli_args.h"
#include "device/instrument_link.h"
#include "files/language_texts.h"
#include "files/write_log_words.h"
#include "jobs/logged_write.h"
#include "jobs/sent_cells.h"
#include "jobs/transfers.h"
#include "jobs/write_signal_guard.h"

#include <QEventLoop>
#include <QTimer>

namespace {
// Why a read is not done, or where its list ended in silence.
QString readFailure(const TransferResult &result, const QString &name) {
    return FailureWords(EnglishTexts(), FailureOf(QStringLiteral("read"), result, result.cutBy),
                        name);
}
} // namespace

QString InstrumentName(const Settings &settings) {
    return InstrumentNameOf(settings.vendorName, settings.productName);
}

QString WriteMessage(const WriteResult &result, const QString &instrument) {
    const QString why = WhyWords(EnglishTexts(), result, instrument);
    if (why.isEmpty())
        return QString();
    return (result.outcome == WriteOutcome::Done ? QStringLiteral("writing is done, but ")
                                                 : QStringLiteral("writing is not done: ")) +
           why;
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
    std::optional<LoggedWriteEnd> written;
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
        // A letter the code page lacks travels as '?': the operator is told before anything is
        // sent, and the log holds what was sent.
        for (const CellDifference &change :
             TextsChangedOnTheWay(*request.cellsToWrite, request.page)) {
            if (request.told)
                request.told("note", TextChangedLine(change, request.page));
        }
        guard.emplace(transfers);
        write.emplace(transfers);
        write->setLog(request.logPath);
        write->setSignalGuard(&*guard);
        QObject::connect(&*write, &LoggedWrite::ended, [&](const LoggedWriteEnd &end) {
            written = end;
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
        started = write ? write->Start(*request.cellsToWrite, request.verify, request.write)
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
    // The instruments attached that the serial asked for leaves out, named when none is found.
    QStringList others;
    for (const HidDevice *device : transfers.controller().Devices()) {
        if (IsInstrument(*device, request.settings.vendorName, request.settings.productName) &&
            device->SerialNumber() != request.serial)
            others << EscapeControls(device->SerialNumber());
    }
    transfers.Stop();

    const QString name = InstrumentName(request.settings);
    if (guard && guard->endAsked() && !started) {
        throw EndedBySignal(StopSignals::ExitStatusOf(guard->signal()),
                            QStringLiteral("stopped by %1 before the write began: nothing was sent")
                                .arg(StopSignals::NameOf(guard->signal()))
                                .toStdString());
    }
    if (!started) {
        QString error = QStringLiteral("no instrument %1%2 found")
                            .arg(name, request.serial.isEmpty()
                                           ? QString()
                                           : QStringLiteral(" with serial ") + request.serial);
        if (!problems.isEmpty())
            error += QStringLiteral(": ") + problems.join(QStringLiteral("; "));
        if (!request.serial.isEmpty() && !others.isEmpty())
            error += QStringLiteral("; attached: serial ") + others.join(QStringLiteral(", "));
        return Error{error};
    }
    if (written) {
        // Told as the log keeps it. A signal that cut the write short ends the program with
        // 128 + the signal; one that came after its last command leaves the write's own outcome.
        const WriteResult &ended = written->entry.result;
        QString message = WriteMessage(ended, name);
        if (ended.failure && IsSignalFailure(*ended.failure))
            throw EndedBySignal(StopSignals::ExitStatusOf(guard->cutSignal()),
                                message.toStdString());
        if (ended.outcome != WriteOutcome::Done) {
            // The simulated instrument refuses a store that its memory file cannot keep: say why.
            if (simulator && !simulator->instrument().memorySaved())
                message += QStringLiteral(" (its memory: %1)")
                               .arg(simulator->instrument().memorySaved().error());
            return Error{message};
        }
        TransferDone done;
        done.written = ended;
        done.differences = written->result.differences;
        done.note = message;
        return done;
    }
    if (!result.done)
        return Error{QStringLiteral("reading is not done: ") + readFailure(result, name)};
    TransferDone done;
    if (result.endedInSilence) {
        done.complete = false;
        done.note = FailureWords(EnglishTexts(),
                                 WriteFailure{QStringLiteral("read"), result.command,
                                              kFailureEndedInSilence,
                                              static_cast<int>(result.cells.count()) + 1},
                                 name);
    }
    done.cells = std::move(result.cells);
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
