#include "window_instrument.h"

#include "app/dialogs/station_dialog.h"
#include "app/dialogs/write_words.h"
#include "app/widgets/cell_editor.h"
#include "app/widgets/status_line.h"
#include "backends/controller_factory.h"
#include "backends/stand_in_controller.h"
#include "backends/usb_access.h"
#include "instrument_status.h"
#include "jobs/station.h"
#include "jobs/write_signal_guard.h"
#include "model/message_texts.h"
#include "write_question.h"

#include "base/local_time.h"
#include "base/platform.h"
#include "jobs/approvals.h"
#include "protocol/cells_hash.h"

#include <QFileInfo>
#include <QTimer>

#include <utility>

namespace {
// The file a list came from as the write log names it (absolute; empty for none), and the name
// that list's side of the differences goes by.
WriteRequest writeRequestOf(const QString &file) {
    WriteRequest request;
    request.source = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    request.writtenName = request.source.isEmpty() ? QStringLiteral("list") : request.source;
    return request;
}

// A write of the list handed over at history index `startedAt` has ended: the instrument holds
// the list as it stood then; unless it was changed since, or the instrument was seen to hold
// other cells, that is the list as it stands, no longer modified. The same for Write and for
// each of the station's writes.
void MarkListWritten(ListDocument &list, const TransferResult &result, int startedAt) {
    if (result.done && list.revision() == startedAt &&
        result.verification != TransferResult::Verification::Different)
        list.markUnmodified();
}
} // namespace

WindowInstrument::WindowInstrument(const WindowContext &window)
    : QObject(window.widget), window(window) {}

void WindowInstrument::start(const Settings &settings, const Setup &setup) {
    given = setup;
    ControllerChoice choice = ControllerChoiceOf(settings, setup.settingsDir);
    choice.accessHint = UsbAccessHint(texts.messages, setup.appDir);
    // The controller the settings choose; the simulated instrument may stand in for USB, and USB
    // come back, while the program runs (Instrument > Simulated instrument).
    const auto make = [this, choice, page = setup.codePage](bool simulated) {
        ControllerChoice chosen = choice;
        chosen.simulated = simulated;
        Result<std::unique_ptr<HidController>> made = MakeHidController(chosen, page);
        if (!made) {
            // A memory file that cannot be read is reported; the simulated instrument starts
            // empty.
            window.status.set(StatusLine::Outcome, made.error());
            chosen.memoryFile.clear();
            made = MakeHidController(chosen, page);
        }
        return std::move(made).value();
    };
    standIn = new StandInController(make(choice.simulated), choice.simulated, make);
    standIn->setObjectName(QStringLiteral("HidController"));
    cellTransfers = new Transfers(std::unique_ptr<HidController>(standIn), settings.vendorName,
                                  settings.productName, setup.codePage, setup.maxCells, this);
    deviceStatus = new InstrumentStatus(window.status, *cellTransfers, setup.appDir,
                                        [this] { return isTransferRunning(); });
    connect(cellTransfers, &Transfers::instrumentArrived, this, &WindowInstrument::updateEnabled);
    connect(cellTransfers, &Transfers::instrumentRemoved, this, &WindowInstrument::updateEnabled);
    // Reads and compares are the window's own; writes come through the window's logged write
    // and the station's, each telling only its own.
    connect(cellTransfers, &Transfers::finished, this, [this](const TransferResult &result) {
        if (result.kind == TransferResult::Kind::Read)
            setRunning(false);
        else if (result.kind == TransferResult::Kind::Compare)
            compareDone(result);
    });
    windowWrite = new LoggedWrite(*cellTransfers, this);
    windowWrite->setLog(setup.writeLog, setup.writeLogProblem);
    connect(windowWrite, &LoggedWrite::ended, this, &WindowInstrument::UserDataWriteDone);
    // Which signal cut a write short, the window's or the station's.
    guard = new WriteSignalGuard(*cellTransfers, this);
    windowWrite->setSignalGuard(guard);
    stationJob = new Station(*cellTransfers, this);
    stationJob->setSignalGuard(guard);
    connect(stationJob, &Station::ended, this, &WindowInstrument::stationEnded);
    connect(stationJob, &Station::rowAdded, this, [this](const StationRow &row) {
        MarkListWritten(window.list, row.transfer, stationStartedAt);
        emit logAppended();
    });
    updateEnabled();
}

void WindowInstrument::stop() {
    if (!cellTransfers)
        return;
    // A write abandoned here, the station's or the window's own, may have left the instrument
    // half written: the log says so, its line on disk before the program ends.
    stationJob->Abandon();
    windowWrite->Abandon();
    (void)cellTransfers->Stop();
}

bool WindowInstrument::isSimulated() const {
    return standIn && standIn->usesSimulator();
}

bool WindowInstrument::isTransferRunning() const {
    return cellTransfers->isRunning() || windowWrite->isRunning() || stationJob->isRunning();
}

void WindowInstrument::updateEnabled() {
    // While the station runs, the instrument is its own.
    const bool stationRuns = stationJob->isRunning();
    deviceStatus->setChooserEnabled(!stationRuns);
    emit transfersEnabled(cellTransfers->device() != nullptr && !stationRuns);
}

void WindowInstrument::read() {
    if (!isTransferRunning() && cellTransfers->StartRead())
        setRunning(true);
}

void WindowInstrument::write() {
    if (isTransferRunning())
        return;
    const ListDocument &list = window.list;
    // The question names an instrument by its serial; the write goes into that one or nowhere.
    // Only its serial is kept across the question: the device may be gone when it is answered.
    const HidDevice *asked = cellTransfers->device();
    const QString serial = asked ? asked->SerialNumber() : QString();
    const QString instrument =
        asked ? InstrumentNameOf(asked->VendorName(), asked->ProductName()) : QString();
    const QString where =
        Messages()
            .rsWriteCells
            .arg(texts.count(QStringLiteral("Cells"), static_cast<qint64>(list.cells().count())))
            .arg(asked ? serial : QStringLiteral("?"));
    // Cells the laboratory's rules do not let this user write are refused before anything is
    // asked.
    if (!changeAllowed(list.cells(), window.widget))
        return;
    const QString question =
        WriteQuestion(texts, window.editor, list.cells(), given.maxCells, given.codePage, where);
    const std::optional<QString> reason =
        window.dialogs.askReason(window.widget, question, texts.control(QStringLiteral("WriteBtn")),
                                 given.rules.reasonRequired);
    if (!reason)
        return;
    WriteRequest request = writeRequestOf(list.file());
    request.reason = *reason;
    // The worker copies the list as it stands now; later edits do not reach the instrument. The
    // instrument may have gone while the question was open, another may be in use now: then
    // nothing is written, and the status says so.
    if (serial.isEmpty() ||
        !windowWrite->Start(list.cells(), given.verifyWrites, request, serial)) {
        const HidDevice *inUse = cellTransfers->device();
        QString status = AboutInstrument(Messages().rsUserDataWriteNo, serial);
        if (!serial.isEmpty() && (!inUse || inUse->SerialNumber() != serial)) {
            WriteResult gone;
            gone.failure = WriteFailure{kStepWrite, QString(), kFailureRemoved, 0};
            status += QStringLiteral(": ") + WhyWords(texts, gone, instrument);
        }
        window.status.set(StatusLine::Outcome, status);
        return;
    }
    writeStartedAt = list.revision();
    setRunning(true);
}

Result<void> WindowInstrument::changeAllowed(const Measurand_list &cells, QWidget *parent) {
    const Result<void> allowed = ApprovalAllows(
        given.rules, given.writeLog, CellsHash(cells, given.codePage), Platform::LoginName());
    if (!allowed) {
        window.status.set(StatusLine::Outcome,
                          Messages().rsUserDataWriteNo + QStringLiteral(": ") + allowed.error());
        window.dialogs.error(parent, allowed.error());
    }
    return allowed;
}

void WindowInstrument::restore(const WriteLogEntry &entry, const QString &hash, QWidget *parent) {
    if (isTransferRunning() || !entry.before)
        return;
    const Measurand_list &before = *entry.before;
    auto text = [this](const char *key) { return texts.control(QString::fromLatin1(key)); };
    // Only into the instrument written then: another one's cells are not what it held.
    const HidDevice *inUse = cellTransfers->device();
    if (!inUse || inUse->SerialNumber() != entry.serial) {
        const QString refused =
            text("HistoryRestoreOther")
                .arg(entry.serial, inUse ? inUse->SerialNumber() : Messages().rsNoDevice);
        window.status.set(StatusLine::Outcome, refused);
        window.dialogs.error(parent, refused);
        return;
    }
    const QString when = WriterTimeText(entry.time, entry.tz);
    if (before.count() == 0 &&
        !window.dialogs.confirm(parent, text("HistoryRestoreEmpty").arg(entry.serial, when),
                                text("HistoryRestoreBtn")))
        return;
    if (!changeAllowed(before, parent))
        return;
    const QString cells = texts.count(QStringLiteral("Cells"), static_cast<qint64>(before.count()));
    const QString question =
        WriteQuestion(texts, window.editor, before, given.maxCells, given.codePage,
                      text("HistoryRestoreQuestion").arg(entry.serial, cells, when));
    const std::optional<QString> reason = window.dialogs.askReason(
        parent, question, text("HistoryRestoreBtn"), given.rules.reasonRequired);
    if (!reason)
        return;
    // Done only when the instrument, read back, holds what it held then; the working list is
    // not what it holds afterwards, so it stays as it is.
    const WriteRequest request{QString(), QStringLiteral("before"), *reason, hash};
    if (!windowWrite->Start(before, true, request, entry.serial)) {
        window.status.set(StatusLine::Outcome,
                          AboutInstrument(Messages().rsUserDataWriteNo, entry.serial));
        return;
    }
    writeStartedAt = -1;
    setRunning(true);
}

void WindowInstrument::compare(const Measurand_list &cells) {
    if (!isTransferRunning() && cellTransfers->StartCompare(cells))
        setRunning(true);
}

void WindowInstrument::setRunning(bool running) {
    emit transferRunning(running);
    // Closing waited for this transfer: once its outcome is shown, the window closes.
    if (!running && std::exchange(closeWhenTransferEnds, false))
        QTimer::singleShot(0, this, &WindowInstrument::closeNow);
}

void WindowInstrument::UserDataWriteDone(const LoggedWriteEnd &end) {
    // Told once its entry is in the write log (or known not to be), in the words every face
    // uses; a log that fails does not undo the write.
    const TransferResult &result = end.result;
    setRunning(false);
    window.status.set(StatusLine::Outcome, WriteStatusText(texts, end));
    MarkListWritten(window.list, result, writeStartedAt);
    emit logAppended();
    if (end.entry.result.readBack == ReadBack::Different)
        window.dialogs.table(window.widget,
                             AboutInstrument(Messages().rsWriteDiffers, result.serial),
                             DifferencesTable(texts, window.editor, result.differences));
}

void WindowInstrument::compareDone(const TransferResult &result) {
    setRunning(false);
    // A list that ended in silence may go on in the instrument: it is never said to be the same.
    auto tell = [&](const QString &words) {
        window.status.set(StatusLine::Outcome, AboutInstrument(words, result.serial));
    };
    switch (result.verification) {
    case TransferResult::Verification::Same:
        tell(Messages().rsCompareSame);
        return;
    case TransferResult::Verification::Different: {
        // An instrument that holds no cells at all is told so, not as holding others.
        const QString &words =
            result.cells.count() == 0 ? Messages().rsCompareEmpty : Messages().rsCompareDiffers;
        tell(words);
        window.dialogs.table(window.widget, AboutInstrument(words, result.serial),
                             DifferencesTable(texts, window.editor, result.differences));
        return;
    }
    case TransferResult::Verification::NotRead:
    case TransferResult::Verification::NotAsked:
        break;
    }
    tell(Messages().rsUserDataReadNo);
}

bool WindowInstrument::startStation(const Measurand_list &cells, const QString &file,
                                    const QString &reason) {
    stationJob->setLogProblem(given.writeLogProblem);
    WriteRequest request = writeRequestOf(file);
    request.reason = reason;
    if (isTransferRunning() || !stationJob->Start(cells, given.writeLog, request))
        return false;
    stationStartedAt = window.list.revision();
    updateEnabled();
    return true;
}

void WindowInstrument::stationEnded() {
    updateEnabled();
    // Closing waited for the run: it has ended and its rows are told.
    if (std::exchange(closeWhenTransferEnds, false))
        QTimer::singleShot(0, this, &WindowInstrument::closeNow);
}

bool WindowInstrument::mayClose(bool endingAsAsked) {
    if (endingAsAsked) {
        closeWhenTransferEnds = isTransferRunning();
        return !closeWhenTransferEnds;
    }
    // A running transfer is not cut off without asking: Wait closes the window once it has
    // ended (and its outcome is told), Stop abandons it between two commands (a write is logged
    // as interrupted), Cancel keeps the window open.
    closeWhenTransferEnds = false;
    if (stationJob->isRunning()) {
        // The station ends before the window closes: once the write under way has ended (Wait)
        // or has been cut short (Stop), with its row told and its entry in the log.
        AskToEndStation(window.widget, window.dialogs, *stationJob, closeWhenTransferEnds);
        return false;
    }
    if (!isTransferRunning())
        return true;
    switch (window.dialogs.askTransfer(window.widget, Messages().rsTransferRunning,
                                       Messages().rsWait, Messages().rsStop)) {
    case WindowDialogs::TransferAnswer::Wait:
        closeWhenTransferEnds = true;
        return false;
    case WindowDialogs::TransferAnswer::Stop:
        return true;
    case WindowDialogs::TransferAnswer::Cancel:
        break;
    }
    return false;
}

bool WindowInstrument::finishBeforeClosing() {
    // The station writes no further instrument; the write under way ends first.
    if (stationJob->isRunning())
        stationJob->StopAfterWrite();
    closeWhenTransferEnds = isTransferRunning();
    return closeWhenTransferEnds;
}
