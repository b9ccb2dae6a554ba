/*
 * Runs a queue of instruments through one LoggedWrite, one at a time. Arrivals and the instruments
 * attached at the start pass through consider into `waiting`; next takes them from there, chooses
 * the device and starts its write. The end of that write comes back as a signal, is counted and
 * told as a row, and leads to next again. The serials in `writtenSerials` and `again` decide who
 * may be written, and `stopping` lets a write under way finish before the run ends.
 */
#include "station.h"

#include <QUuid>

StationVerdict VerdictOf(const StationRow &row) {
    return row.opened ? VerdictOf(row.result) : StationVerdict::Failed;
}

StationVerdict VerdictOf(const WriteResult &result) {
    switch (result.outcome) {
    case WriteOutcome::MayHaveStored:
        return StationVerdict::Unverified;
    case WriteOutcome::NotDone:
    case WriteOutcome::Interrupted:
        return StationVerdict::Failed;
    case WriteOutcome::Done:
        break;
    }
    // Only a done write gets this far, so the read-back alone decides from here.
    switch (result.readBack) {
    case ReadBack::Same:
        return StationVerdict::Same;
    case ReadBack::Different:
        return StationVerdict::Failed;
    case ReadBack::NotRead:
    case ReadBack::NotVerified:
        break;
    }
    return StationVerdict::Unverified;
}

Station::Station(Transfers &transfers, QObject *parent)
    : QObject(parent), transfers(transfers), write(transfers) {
    connect(&transfers, &Transfers::instrumentAttached, this, &Station::arrived);
    connect(&transfers, &Transfers::instrumentDetached, this, &Station::departed);
    connect(&write, &LoggedWrite::ended, this, &Station::writeEnded);
}

bool Station::Start(const Measurand_list &cells, const QString &logPath,
                    const WriteRequest &request) {
    if (running || transfers.isRunning())
        return false;
    this->cells = cells;
    write.setLog(logPath, logProblem);
    // One id for the run, in each of its writes' lines: which writes went out together.
    write.setRun(QUuid::createUuid().toString(QUuid::WithoutBraces));
    this->request = request;
    running = true;
    stopping = false;
    waiting.clear();
    writtenSerials.clear();
    // A WriteAgain asked for before the run is forgotten here.
    again.clear();
    tally = StationCounts();
    for (HidDevice *device : transfers.instruments())
        consider(device);
    next();
    return true;
}

void Station::Stop() {
    if (!running)
        return;
    stopping = true;
    // Cancel also returns false when the cells are written but the log line is still pending;
    // isRunning tells that case apart, and the run then ends through writeEnded.
    if (!write.Cancel() && !write.isRunning())
        finish(); // else its row follows, then the end
}

void Station::StopAfterWrite() {
    if (!running)
        return;
    stopping = true;
    if (!isBusy())
        finish();
}

void Station::Abandon() {
    if (!running)
        return;
    // The abandoned write sends no `ended`, so the run's state has to be reset here.
    write.Abandon();
    running = false;
    stopping = false;
    waiting.clear();
}

void Station::WriteAgain(const QString &serial) {
    // The mark stays until a write of this serial begins, so an instrument that is absent now is
    // accepted when it arrives.
    again.insert(serial);
    if (!running)
        return;
    for (HidDevice *device : transfers.instruments()) {
        if (device->SerialNumber() == serial && !waiting.contains(device))
            waiting << device;
    }
    next();
}

void Station::arrived(HidDevice *device) {
    if (!running || stopping)
        return;
    consider(device);
    next();
}

void Station::departed(HidDevice *device) {
    waiting.removeAll(device);
}

bool Station::mayWrite(const QString &serial) const {
    return !writtenSerials.contains(serial) || again.contains(serial);
}

void Station::consider(HidDevice *device) {
    const QString serial = device->SerialNumber();
    if (!mayWrite(serial)) {
        emit alreadyWritten(serial);
        return;
    }
    if (!waiting.contains(device))
        waiting << device;
}

void Station::next() {
    // `running` is tested on each pass because a slot of the signals emitted below may end the
    // run.
    while (running && !isBusy()) {
        if (stopping || waiting.isEmpty()) {
            if (stopping)
                finish();
            return;
        }
        HidDevice *device = waiting.takeFirst();
        if (!device || !transfers.instruments().contains(device))
            continue;
        const QString serial = device->SerialNumber();
        if (!mayWrite(serial)) {
            // Another device of the same serial was written while this one waited.
            emit alreadyWritten(serial);
            continue;
        }
        // Choose comes first because the write goes to the instrument in use. On failure the
        // serial stays out of `writtenSerials`, so plugging the instrument in again gives it
        // another turn.
        if (transfers.Choose(device) && write.Start(cells, true, request)) {
            // Written in this run from now on: its write has begun.
            again.remove(serial);
            writtenSerials.insert(serial);
            emit writeBegins(serial);
            return;
        }
        // It cannot be opened: nothing was handed to it, so nothing is logged.
        StationRow row;
        row.time = QDateTime::currentDateTimeUtc();
        row.serial = serial;
        row.opened = false;
        row.transfer.kind = TransferResult::Kind::Write;
        row.transfer.vendor = device->VendorName();
        row.transfer.product = device->ProductName();
        row.transfer.serial = serial;
        row.transfer.simulated = device->IsSimulated();
        row.result.simulated = row.transfer.simulated;
        // Uses tell and not addRow, which would call next from within its own loop.
        tell(row);
    }
}

void Station::writeEnded(const LoggedWriteEnd &end) {
    StationRow row;
    row.time = QDateTime::currentDateTimeUtc();
    row.serial = end.result.serial;
    row.result = end.entry.result;
    row.transfer = end.result;
    row.logError = end.logError;
    addRow(row);
}

void Station::addRow(const StationRow &row) {
    tell(row);
    next();
}

// Rows done and the same, done but different, and MayHaveStored give written 2, same 1, unverified
// 0, failed 1 and mayHaveStored 1: a different read-back counts only as written.
void Station::tell(const StationRow &row) {
    const bool done = row.opened && row.result.outcome == WriteOutcome::Done;
    if (done) {
        ++tally.written;
        if (row.result.readBack == ReadBack::Same)
            ++tally.same;
        else if (VerdictOf(row) == StationVerdict::Unverified)
            ++tally.unverified;
    } else {
        ++tally.failed;
        if (row.opened && row.result.outcome == WriteOutcome::MayHaveStored)
            ++tally.mayHaveStored;
    }
    emit rowAdded(row);
}

void Station::finish() {
    // The state is cleared before the signal, so a slot of `ended` already finds the run over.
    running = false;
    stopping = false;
    waiting.clear();
    emit ended();
}
