#include "window_instrument.h"

#include "cell_editor.h"
#include "device/hidapi/udev_rule.h"
#include "history_dialog.h"
#include "jobs/controller_factory.h"
#include "jobs/sent_cells.h"
#include "jobs/station.h"
#include "jobs/write_signal_guard.h"
#include "model/message_texts.h"
#include "station_dialog.h"
#include "status_line.h"
#include "write_words.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTimer>

#include <utility>

namespace {
// The file a list came from as the write log names it (absolute; empty for none), and the name
// that list's side of the differences goes by.
std::pair<QString, QString> logSourceOf(const QString &file) {
    const QString source = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    return {source, source.isEmpty() ? QStringLiteral("list") : source};
}
} // namespace

WindowInstrument::WindowInstrument(const WindowContext &window, std::function<void()> showList)
    : QObject(window.widget), window(window), showList(std::move(showList)) {
    // With several instruments attached: the one in use, to choose from. It stands in the bar
    // only then.
    InstrumentBox = new QComboBox(&window.status);
    InstrumentBox->setObjectName(QStringLiteral("InstrumentBox"));
    InstrumentBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    InstrumentBox->hide();
    connect(InstrumentBox, &QComboBox::activated, this, &WindowInstrument::chooseInstrument);
}

void WindowInstrument::applyLanguage(const LanguageTexts &language) {
    texts = language;
    auto text = [&](const char *key) { return language.control(QString::fromLatin1(key)); };
    differenceHeaders =
        QStringList{text("DiffCell"), text("DiffField"), text("DiffList"), text("DiffInstrument")};
}

void WindowInstrument::start(const Settings &settings, const Setup &given) {
    setup = given;
    ControllerChoice choice = ControllerChoiceOf(settings, setup.settingsDir);
    choice.accessHint = UsbAccessHint(texts.messages, setup.appDir);
    Result<std::unique_ptr<HidController>> made = MakeHidController(choice, setup.codePage);
    if (!made) {
        // A memory file that cannot be read is reported; the simulated instrument starts empty.
        window.status.set(StatusLine::Outcome, made.error());
        choice.memoryFile.clear();
        made = MakeHidController(choice, setup.codePage);
    }
    simulated = choice.simulated;
    cellTransfers = new Transfers(std::move(made).value(), settings.vendorName,
                                  settings.productName, setup.codePage, setup.maxCells, this);
    connect(cellTransfers, &Transfers::instrumentArrived, this,
            &WindowInstrument::instrumentArrived);
    connect(cellTransfers, &Transfers::instrumentAttached, this,
            &WindowInstrument::updateInstrumentChooser);
    connect(cellTransfers, &Transfers::instrumentDetached, this,
            [this] { QTimer::singleShot(0, this, &WindowInstrument::updateInstrumentChooser); });
    connect(cellTransfers, &Transfers::choiceFellBack, this,
            [this](const QString &gone, HidDevice *next) {
                window.status.set(StatusLine::Outcome,
                                  Messages().rsInstrumentFellBack.arg(gone, next->SerialNumber()));
            });
    connect(cellTransfers, &Transfers::instrumentRemoved, this,
            &WindowInstrument::instrumentRemoved);
    connect(cellTransfers, &Transfers::accessProblem, this, &WindowInstrument::showAccessProblem);
    connect(cellTransfers, &Transfers::accessProblemGone, this,
            &WindowInstrument::showAccessProblemGone);
    // Reads and compares are the window's own; writes come through the window's logged write
    // and the station's, each telling only its own.
    connect(cellTransfers, &Transfers::finished, this, [this](const TransferResult &result) {
        if (result.kind == TransferResult::Kind::Read) {
            transferEnds();
            emit readDone(result);
        } else if (result.kind == TransferResult::Kind::Compare) {
            compareDone(result);
        }
    });
    windowWrite = new LoggedWrite(*cellTransfers, this);
    windowWrite->setLog(setup.writeLog, setup.writeLogProblem);
    connect(windowWrite, &LoggedWrite::ended, this, &WindowInstrument::writeDone);
    // SIGINT, SIGTERM and SIGHUP end the window as a close answered "Wait" would; a second one
    // cuts the write under way short, logged.
    signalGuard = new WriteSignalGuard(*cellTransfers, this);
    connect(signalGuard, &WriteSignalGuard::endRequested, this, &WindowInstrument::endRequested);
    windowWrite->setSignalGuard(signalGuard);
    station = new Station(*cellTransfers, this);
    station->setSignalGuard(signalGuard);
    connect(station, &Station::ended, this, &WindowInstrument::stationEnded);
    connect(station, &Station::rowAdded, this, [this](const StationRow &row) {
        listWritten(row.transfer, stationStartedAt);
        refreshHistory();
    });
    setTransfersEnabled(false);
}

void WindowInstrument::stop() {
    if (!cellTransfers)
        return;
    // A write abandoned here, the station's or the window's own, may have left the instrument
    // half written: the log says so, its line on disk before the program ends.
    station->Abandon();
    windowWrite->Abandon();
    (void)cellTransfers->Stop();
}

bool WindowInstrument::isTransferRunning() const {
    return cellTransfers->isRunning() || windowWrite->isRunning() || isStationRunning();
}

bool WindowInstrument::isStationRunning() const {
    return station && station->isRunning();
}

void WindowInstrument::showArrival(HidDevice *device) {
    window.status.setDeviceTip(QString());
    window.status.set(StatusLine::Device,
                      device->ProductName() + Messages().rsSerialNum + device->SerialNumber());
    setTransfersEnabled(true);
    updateInstrumentChooser();
}

void WindowInstrument::showRemoval() {
    setTransfersEnabled(false);
    window.status.set(StatusLine::Device, Messages().rsNoDevice);
}

void WindowInstrument::updateInstrumentChooser() {
    // "KESTA-9 · 00417" for each instrument attached, the one in use current; shown only when
    // there is a choice.
    const QList<HidDevice *> attached = cellTransfers->instruments();
    const QSignalBlocker quiet(InstrumentBox);
    InstrumentBox->clear();
    for (HidDevice *instrument : attached) {
        InstrumentBox->addItem(instrument->ProductName() + QStringLiteral(" \u00B7 ") +
                                   instrument->SerialNumber(),
                               instrument->SerialNumber());
        if (instrument == cellTransfers->device())
            InstrumentBox->setCurrentIndex(InstrumentBox->count() - 1);
    }
    InstrumentBox->setAccessibleName(Messages().rsInstrumentChoice);
    window.status.showWidget(InstrumentBox, attached.size() > 1, false);
}

void WindowInstrument::chooseInstrument(int index) {
    const QString serial = InstrumentBox->itemData(index).toString();
    // While a transfer runs it keeps its instrument; the box shows the one in use again.
    if (!isTransferRunning() && cellTransfers->Choose(serial))
        window.status.set(StatusLine::Outcome, QString());
    updateInstrumentChooser();
}

void WindowInstrument::showAccessProblem(const QString &message) {
    // The instrument in use is what the device panel shows; a problem with another device can
    // wait.
    if (cellTransfers->device())
        return;
    window.status.set(StatusLine::Device, PackagedRuleInstalled(setup.appDir)
                                              ? Messages().rsNoAccessPackage
                                              : Messages().rsNoAccess);
    window.status.setDeviceTip(message);
}

void WindowInstrument::showAccessProblemGone() {
    // The devices the notice was about have gone; an instrument in use shows as it did.
    if (cellTransfers->device())
        return;
    window.status.setDeviceTip(QString());
    window.status.set(StatusLine::Device, Messages().rsNoDevice);
}

void WindowInstrument::setTransfersEnabled(bool enabled) {
    // While the station runs, the instrument is its own.
    transfersUsable = enabled && !isStationRunning();
    InstrumentBox->setEnabled(!isStationRunning());
    emit transfersEnabled(transfersUsable);
    if (historyDialog)
        historyDialog->setCompareEnabled(transfersUsable);
}

void WindowInstrument::read() {
    if (!isTransferRunning() && cellTransfers->StartRead())
        transferBegins();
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
    if (!window.dialogs.confirm(window.widget, writeQuestion(where),
                                texts.control(QStringLiteral("WriteBtn"))))
        return;
    // The worker copies the list as it stands now; later edits do not reach the instrument. The
    // instrument may have gone while the question was open, another may be in use now: then
    // nothing is written, and the status says so.
    const auto [source, name] = logSourceOf(list.file());
    if (serial.isEmpty() ||
        !windowWrite->Start(list.cells(), setup.verifyWrites, source, name, serial)) {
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
    transferBegins();
}

QString WindowInstrument::writeQuestion(const QString &where) const {
    // The question, then what the write will do: how many cells go to which instrument, and
    // which of its cells are cleared.
    const size_t count = window.list.cells().count();
    QString what = where;
    if (count > setup.maxCells)
        what += u' ' + Messages().rsWriteTooMany.arg(setup.maxCells);
    else if (count + 1 == setup.maxCells)
        what += u' ' + Messages().rsWriteClearsOne.arg(setup.maxCells);
    else if (count < setup.maxCells)
        what += u' ' + Messages().rsWriteClears.arg(count + 1).arg(setup.maxCells);
    // A letter the code page lacks travels as '?': each text that changes on the way is named
    // before anything is sent.
    for (const CellDifference &change : TextsChangedOnTheWay(window.list.cells(), setup.codePage)) {
        what += QStringLiteral("\r") + texts.control(QStringLiteral("WriteTextChanged"))
                                           .arg(QString::number(change.cell),
                                                window.editor.fieldName(change.field), change.a,
                                                change.b, setup.codePage.name());
    }
    return Messages().rsWriteConfirm + QStringLiteral("\r\r") + what;
}

void WindowInstrument::compare() {
    if (!isTransferRunning() && cellTransfers->StartCompare(window.list.cells()))
        transferBegins();
}

void WindowInstrument::transferBegins() {
    emit transferBegan();
}

void WindowInstrument::transferEnds() {
    emit transferEnded();
    // Closing waited for this transfer: once its outcome is shown, the window closes.
    if (std::exchange(closeWhenTransferEnds, false))
        QTimer::singleShot(0, this, &WindowInstrument::closeNow);
}

void WindowInstrument::showWriteOutcome(const LoggedWriteEnd &end) {
    // Told once its entry is in the write log (or known not to be), in the words every face
    // uses; a log that fails does not undo the write.
    const TransferResult &result = end.result;
    transferEnds();
    window.status.set(StatusLine::Outcome, WriteStatusText(texts, end));
    listWritten(result, writeStartedAt);
    refreshHistory();
    if (end.entry.result.readBack == ReadBack::Different)
        showDifferences(AboutInstrument(Messages().rsWriteDiffers, result.serial),
                        result.differences);
}

void WindowInstrument::listWritten(const TransferResult &result, int startedAt) {
    // The instrument holds the list as it stood when the write was handed over; unless it was
    // changed since, or the instrument was seen to hold other cells, that is the list as it
    // stands. The same for Write and for each of the station's writes.
    if (result.done && window.list.revision() == startedAt &&
        result.verification != TransferResult::Verification::Different)
        window.list.markUnmodified();
}

void WindowInstrument::compareDone(const TransferResult &result) {
    transferEnds();
    // A list that ended in silence may go on in the instrument: it is never said to be the same.
    auto tell = [&](const QString &words) {
        window.status.set(StatusLine::Outcome, AboutInstrument(words, result.serial));
    };
    switch (result.verification) {
    case TransferResult::Verification::Same:
        tell(Messages().rsCompareSame);
        return;
    case TransferResult::Verification::Different:
        tell(Messages().rsCompareDiffers);
        showDifferences(AboutInstrument(Messages().rsCompareDiffers, result.serial),
                        result.differences);
        return;
    case TransferResult::Verification::NotRead:
    case TransferResult::Verification::NotAsked:
        break;
    }
    tell(Messages().rsUserDataReadNo);
}

void WindowInstrument::showDifferences(const QString &text,
                                       const std::vector<CellDifference> &differences) {
    // Fields named as the editor names them; a cell on one side only said in words.
    WindowDialogs::Table table{differenceHeaders, {}};
    auto word = [this](const char *key) { return texts.control(QString::fromLatin1(key)); };
    const QString wholeCell = word("DiffWholeCell");
    const QString present = word("DiffPresent");
    const QString absent = word("DiffAbsent");
    for (const CellDifference &difference : differences) {
        const QString cell = QString::number(difference.cell);
        switch (difference.kind) {
        case CellDifference::Kind::Field:
            table.rows.push_back(
                {cell, window.editor.fieldName(difference.field), difference.a, difference.b});
            break;
        case CellDifference::Kind::OnlyInA:
            table.rows.push_back({cell, wholeCell, present, absent});
            break;
        case CellDifference::Kind::OnlyInB:
            table.rows.push_back({cell, wholeCell, absent, present});
            break;
        }
    }
    window.dialogs.table(window.widget, text, table);
}

void WindowInstrument::showStation() {
    if (!stationDialog) {
        stationDialog = new StationDialog(window.widget, texts, window.dialogs, *station,
                                          [this] { return startStation(); });
    }
    stationDialog->show();
    stationDialog->raise();
    stationDialog->activateWindow();
}

QString WindowInstrument::startStation() {
    // Edits not yet applied would not be written, as with Write; the run writes a copy of the
    // list as it stands once the operator agrees, so later edits reach no instrument.
    if (isTransferRunning() || !window.mayDropEdits())
        return QString();
    auto text = [this](const char *key) { return texts.control(QString::fromLatin1(key)); };
    const Measurand_list &cells = window.list.cells();
    const QString where =
        text("StationConfirm")
            .arg(texts.count(QStringLiteral("Cells"), static_cast<qint64>(cells.count())));
    if (!window.dialogs.confirm(stationDialog, writeQuestion(where), text("WriteBtn")))
        return QString();
    const QString &file = window.list.file();
    const auto [source, name] = logSourceOf(file);
    station->setLogProblem(setup.writeLogProblem);
    if (!station->Start(cells, setup.writeLog, source, name))
        return QString();
    stationStartedAt = window.list.revision();
    setTransfersEnabled(false);
    const QString shown = file.isEmpty() ? Messages().rsUntitled : QFileInfo(file).fileName();
    return text("StationWrites")
        .arg(shown)
        .arg(texts.count(QStringLiteral("Cells"), static_cast<qint64>(cells.count())));
}

void WindowInstrument::stationEnded() {
    setTransfersEnabled(cellTransfers->device() != nullptr);
    updateInstrumentChooser();
    // Closing waited for the run: it has ended and its rows are told.
    if (std::exchange(closeWhenTransferEnds, false))
        QTimer::singleShot(0, this, &WindowInstrument::closeNow);
}

void WindowInstrument::showHistory() {
    if (!historyDialog) {
        historyDialog = new HistoryDialog(
            window.widget, texts, setup.writeLog,
            [this](const WriteLogEntry &entry) { loadFromHistory(entry); },
            [this](const WriteLogEntry &entry) { compareWithHistory(entry); },
            [this](const WriteLogEntry &entry, const QString &hash, const EntryChain &chain) {
                if (exportRecord)
                    exportRecord(historyDialog, entry, hash, chain);
            });
    } else {
        // Shown again, it shows the log as the file holds it now, and checks it from the start.
        historyDialog->reload();
    }
    historyDialog->setCompareEnabled(transfersUsable);
    historyDialog->show();
    historyDialog->raise();
    historyDialog->activateWindow();
}

void WindowInstrument::refreshHistory() {
    if (historyDialog && historyDialog->isVisible())
        historyDialog->follow();
}

void WindowInstrument::loadFromHistory(const WriteLogEntry &entry) {
    if (!window.mayDropEdits())
        return;
    if (entry.cells.count() > setup.maxCells) {
        window.dialogs.error(historyDialog, texts.control(QStringLiteral("HistoryTooMany"))
                                                .arg(entry.cells.count())
                                                .arg(setup.maxCells));
        return;
    }
    // One step of the history, undone as any other; the list belongs to no file, and it is
    // modified until it is saved or written.
    window.list.change(texts.control(QStringLiteral("HistoryLoad")).remove(u'&'),
                       [&entry](ListDocument::State &state) {
                           state = {entry.cells, -1, QString()};
                       });
    showList();
    window.status.set(StatusLine::Outcome,
                      texts.control(QStringLiteral("HistoryLoaded")).arg(entry.serial));
}

void WindowInstrument::compareWithHistory(const WriteLogEntry &entry) {
    if (isTransferRunning())
        return;
    // An entry of another instrument is compared only when the operator says so: its cells are
    // not what the attached one was given.
    const HidDevice *attached = cellTransfers->device();
    if (attached && attached->SerialNumber() != entry.serial &&
        !window.dialogs.confirm(historyDialog, texts.control(QStringLiteral("HistoryOtherSerial"))
                                                   .arg(entry.serial, attached->SerialNumber())))
        return;
    if (cellTransfers->StartCompare(entry.cells))
        transferBegins();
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
    if (isStationRunning()) {
        // The station ends before the window closes: once the write under way has ended (Wait)
        // or has been cut short (Stop), with its row told and its entry in the log.
        AskToEndStation(window.widget, window.dialogs, *station, closeWhenTransferEnds);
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
    if (isStationRunning())
        station->StopAfterWrite();
    closeWhenTransferEnds = isTransferRunning();
    return closeWhenTransferEnds;
}

int WindowInstrument::exitStatus() const {
    return signalGuard ? signalGuard->exitStatus().value_or(0) : 0;
}
