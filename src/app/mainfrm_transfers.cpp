// The instrument in the window: its arrival and removal, Read, Write (verified and logged) and
// Compare with their progress.

#include "device/hidapi/udev_rule.h"
#include "jobs/logged_write.h"
#include "jobs/station.h"
#include "main.h"

#include <QFileInfo>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <utility>

void TMainFrm::HidControllerArrival(HidDevice *HidDev) {
    statusPanels[0]->setToolTip(QString());
    setStatus(0, HidDev->ProductName() + Messages().rsSerialNum + HidDev->SerialNumber());
    setTransfersEnabled(true);
    updateInstrumentChooser();
}

void TMainFrm::updateInstrumentChooser() {
    // "KESTA-9 · 00417" for each instrument attached, the one in use current; shown only when
    // there is a choice.
    const QList<HidDevice *> attached = transfers().instruments();
    const QSignalBlocker quiet(InstrumentBox);
    InstrumentBox->clear();
    for (HidDevice *instrument : attached) {
        InstrumentBox->addItem(instrument->ProductName() + QStringLiteral(" \u00B7 ") +
                                   instrument->SerialNumber(),
                               instrument->SerialNumber());
        if (instrument == transfers().device())
            InstrumentBox->setCurrentIndex(InstrumentBox->count() - 1);
    }
    InstrumentBox->setAccessibleName(Messages().rsInstrumentChoice);
    const bool choice = attached.size() > 1;
    if (choice && InstrumentBox->isHidden()) {
        statusBar()->insertWidget(1, InstrumentBox);
        InstrumentBox->show();
    } else if (!choice && !InstrumentBox->isHidden()) {
        statusBar()->removeWidget(InstrumentBox);
        InstrumentBox->hide();
    }
}

void TMainFrm::chooseInstrument(int index) {
    const QString serial = InstrumentBox->itemData(index).toString();
    // While a transfer runs it keeps its instrument; the box shows the one in use again.
    if (!isTransferRunning() && cellTransfers->Choose(serial))
        setStatus(1, QString());
    updateInstrumentChooser();
}

void TMainFrm::choiceFellBack(const QString &gone, HidDevice *next) {
    setStatus(1, Messages().rsInstrumentFellBack.arg(gone, next->SerialNumber()));
}

void TMainFrm::HidControllerRemoval(HidDevice * /*HidDev*/) {
    setTransfersEnabled(false);
    setStatus(0, Messages().rsNoDevice);
}

void TMainFrm::HidControllerAccessProblem(const QString &message) {
    // The instrument in use is what panel 0 shows; a problem with another device can wait.
    if (transfers().device())
        return;
    setStatus(0,
              PackagedRuleInstalled(appDir) ? Messages().rsNoAccessPackage : Messages().rsNoAccess);
    statusPanels[0]->setToolTip(message);
}

void TMainFrm::HidControllerAccessProblemGone() {
    // The devices the notice was about have gone; an instrument in use shows as it did.
    if (transfers().device())
        return;
    statusPanels[0]->setToolTip(QString());
    setStatus(0, Messages().rsNoDevice);
}

void TMainFrm::ReadBtnClick() {
    // One transfer at a time: a click while one runs is ignored. A read replaces the list, so a
    // changed list is not dropped without asking.
    if (isTransferRunning() || !mayDropEdits() || !maySetListAside() || !cellTransfers->StartRead())
        return;
    transferBegins();
}

void TMainFrm::WriteBtnClick() {
    // Edits not yet applied would not be written: the operator says whether they go in first.
    if (isTransferRunning() || !mayDropEdits())
        return;
    const HidDevice *device = transfers().device();
    if (!dialogs->confirm(
            this, writeQuestion(Messages()
                                    .rsWriteCells.arg(list->cells().count())
                                    .arg(device ? device->SerialNumber() : QStringLiteral("?")))))
        return;
    // The worker copies the list as it stands now; later edits do not reach the instrument. The
    // instrument may have gone while the question was open: then nothing is written.
    const auto [source, name] = logSourceOf(list->file());
    if (!windowWrite->Start(list->cells(), verifyWrites, source, name)) {
        setStatus(1, Messages().rsUserDataWriteNo);
        return;
    }
    writeStartedAt = list->revision();
    transferBegins();
}

QString TMainFrm::writeQuestion(const QString &where) const {
    // The question, then what the write will do: how many cells go to which instrument, and
    // which of its cells are cleared.
    const size_t count = list->cells().count();
    QString what = where;
    if (count > maxCells)
        what += u' ' + Messages().rsWriteTooMany.arg(maxCells);
    else if (count < maxCells)
        what += u' ' + Messages().rsWriteClears.arg(count + 1).arg(maxCells);
    return Messages().rsWriteConfirm + QStringLiteral("\r\r") + what;
}

void TMainFrm::CompareActClick() {
    if (isTransferRunning() || !cellTransfers->StartCompare(list->cells()))
        return;
    transferBegins();
}

void TMainFrm::transferBegins() {
    ProgressBar->setValue(0);
    progressAction->setVisible(true);
    Timer->start();
}

void TMainFrm::transferEnds() {
    Timer->stop();
    progressAction->setVisible(false);
    // Closing waited for this transfer: once its outcome is shown, the window closes.
    if (std::exchange(closeWhenTransferEnds, false))
        QTimer::singleShot(0, this, &TMainFrm::close);
}

void TMainFrm::TimerTimer() {
    // The bar shows elapsed time: full after one second, then full until the job ends.
    ProgressBar->setValue(std::min(ProgressBar->value() + 1, ProgressBar->maximum()));
}

void TMainFrm::UserDataReadDone(const TransferResult &result) {
    transferEnds();
    if (!result.done) {
        // Cut short: the working list, the bar and the editor stay as they were.
        setStatus(1, Messages().rsUserDataReadNo);
        return;
    }
    // The list is the instrument's now, no file's.
    takeList(result.cells, QString(), ReadBtn->text());
    setStatus(1, Messages().rsUserDataRead + QString::number(list->cells().count()));
}

void TMainFrm::UserDataWriteDone(const LoggedWriteEnd &end) {
    // Told once its entry is in the write log (or known not to be); a log that fails does not
    // undo the write.
    showWriteOutcome(end.result, end.logError);
}

void TMainFrm::showWriteOutcome(const TransferResult &result, const QString &logProblem) {
    transferEnds();
    QString status = result.done ? Messages().rsUserDataWriteYes : Messages().rsUserDataWriteNo;
    if (result.verification == TransferResult::Verification::Different)
        status = Messages().rsWriteDiffers;
    else if (result.verification == TransferResult::Verification::NotRead)
        status = Messages().rsReadBackNo;
    if (!logProblem.isEmpty())
        status += QStringLiteral(". ") + Messages().rsLogNo + logProblem;
    setStatus(1, status);
    // The instrument holds the list as it stood when the write was handed over; unless it was
    // changed since, or the instrument was seen to hold other cells, that is the list as it
    // stands.
    if (result.done && list->revision() == writeStartedAt &&
        result.verification != TransferResult::Verification::Different)
        list->markUnmodified();
    refreshHistory();
    if (result.verification == TransferResult::Verification::Different)
        showDifferences(Messages().rsWriteDiffers, result.differences);
}

void TMainFrm::compareDone(const TransferResult &result) {
    transferEnds();
    // A list that ended in silence may go on in the instrument: it is never said to be the same.
    switch (result.verification) {
    case Verification::Same:
        setStatus(1, Messages().rsCompareSame);
        return;
    case Verification::Different:
        setStatus(1, Messages().rsCompareDiffers);
        showDifferences(Messages().rsCompareDiffers, result.differences);
        return;
    case Verification::NotRead:
    case Verification::NotAsked:
        break;
    }
    setStatus(1, Messages().rsUserDataReadNo);
}

std::pair<QString, QString> TMainFrm::logSourceOf(const QString &file) {
    const QString source = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    return {source, source.isEmpty() ? QStringLiteral("list") : source};
}

void TMainFrm::stopWorker() {
    if (!cellTransfers)
        return;
    // A write abandoned here, the station's or the window's own, may have left the instrument
    // half written: the log says so, its line on disk before the program ends.
    if (station)
        station->Abandon();
    windowWrite->Abandon();
    (void)cellTransfers->Stop();
}

void TMainFrm::showDifferences(const QString &text,
                               const std::vector<CellDifference> &differences) {
    // Fields named as the editor names them; a cell on one side only said in words.
    WindowDialogs::Table table{differenceHeaders, {}};
    auto word = [this](const char *key) { return languageTexts.control(QString::fromLatin1(key)); };
    const QString wholeCell = word("DiffWholeCell");
    const QString present = word("DiffPresent");
    const QString absent = word("DiffAbsent");
    for (const CellDifference &difference : differences) {
        const QString cell = QString::number(difference.cell);
        switch (difference.kind) {
        case CellDifference::Kind::Field:
            table.rows.push_back(
                {cell, editor->fieldName(difference.field), difference.a, difference.b});
            break;
        case CellDifference::Kind::OnlyInA:
            table.rows.push_back({cell, wholeCell, present, absent});
            break;
        case CellDifference::Kind::OnlyInB:
            table.rows.push_back({cell, wholeCell, absent, present});
            break;
        }
    }
    dialogs->table(this, text, table);
}
