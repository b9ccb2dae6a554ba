#include "transfers.h"

#include "sent_cells.h"

#include <QTimer>

Transfers::Transfers(std::unique_ptr<HidController> controller, const QString &vendorName,
                     const QString &productName, const CodePage &page, uint32_t maxCells,
                     QObject *parent)
    : QObject(parent), page(page), hidController(std::move(controller)),
      instrumentLink(
          std::make_unique<InstrumentLink>(hidController.get(), vendorName, productName, page)),
      cellWorker(std::make_unique<Hid_thread>(true, maxCells, this, instrumentLink.get())) {
    instrumentLink->setWorker(cellWorker.get());
    connect(hidController.get(), &HidController::DeviceArrival, this, &Transfers::deviceArrived);
    connect(hidController.get(), &HidController::DeviceRemoval, this, &Transfers::deviceRemoved);
    connect(hidController.get(), &HidController::AccessProblem, this, &Transfers::accessProblem);
    connect(hidController.get(), &HidController::AccessProblemGone, this,
            &Transfers::accessProblemGone);
    // Queued: the job ends after the reply's report has been handled.
    connect(instrumentLink.get(), &InstrumentLink::replyLineCame, this, &Transfers::releaseHeldEnd,
            Qt::QueuedConnection);
}

Transfers::~Transfers() {
    (void)Stop();
    if (HidDevice *inUse = device())
        instrumentLink->HidControllerRemoval(inUse);
}

std::optional<TransferResult> Transfers::Stop() {
    if (runningKind)
        cutReason = TransferResult::Cut::Stop;
    cellWorker->Stop();
    cellWorker->Join();
    if (!runningKind)
        return std::nullopt;
    // The job as far as it had come: its held-back end, else the worker's last report (the job
    // may have ended just before, its message not yet handled here).
    const JobReport report = heldEnd ? heldEnd->second : cellWorker->lastReport();
    TransferResult abandoned;
    if (writeAfterReading) {
        // Abandoned while it read what the instrument held: nothing was sent, whatever the
        // reading had come to.
        JobReport cut = report;
        cut.done = false;
        if (cut.failure == JobReport::Failure::None)
            cut.failure = JobReport::Failure::Cut;
        abandoned = failedBeforeResult(cut, 0);
        abandoned.interrupted = true;
    } else if (writeBeingVerified) {
        abandoned = *writeBeingVerified;
        abandoned.verification = Verification::NotRead;
        abandoned.readBack = report;
        abandoned.readBackCutBy = TransferResult::Cut::Stop;
    } else {
        abandoned = resultOf(report);
        if (!abandoned.done && abandoned.failure == JobReport::Failure::None) {
            abandoned.failure = JobReport::Failure::Cut; // ended before it began
            abandoned.cutBy = TransferResult::Cut::Stop;
        }
        abandoned.interrupted = !abandoned.done;
        // A compare abandoned, or a done write that was to be read back, is not read.
        if (*runningKind == TransferResult::Kind::Compare || (abandoned.done && compareWith))
            abandoned.verification = Verification::NotRead;
        if (abandoned.verification == Verification::NotRead && abandoned.done)
            abandoned.readBackCutBy = TransferResult::Cut::Stop;
    }
    runningKind.reset();
    compareWith.reset();
    writeBeingVerified.reset();
    writeAfterReading.reset();
    heldBefore.reset();
    cancelling = false;
    heldEnd.reset();
    jobDevice = nullptr;
    return abandoned;
}

bool Transfers::StartRead() {
    return start(TransferResult::Kind::Read, [this] { return cellWorker->StartRead(); });
}

bool Transfers::StartWrite(const Measurand_list &cells, bool verify, bool readBefore) {
    const auto handOver = [&] {
        return readBefore ? cellWorker->StartRead() : cellWorker->StartWrite(cells);
    };
    if (!start(TransferResult::Kind::Write, handOver))
        return false;
    if (readBefore)
        writeAfterReading = cells;
    if (verify)
        compareWith = CellsAsSent(cells, page);
    return true;
}

bool Transfers::StartCompare(const Measurand_list &cells) {
    if (!start(TransferResult::Kind::Compare, [this] { return cellWorker->StartRead(); }))
        return false;
    compareWith = CellsAsSent(cells, page);
    return true;
}

void Transfers::setSerial(const QString &serial) {
    instrumentLink->setSerial(serial);
}

QStringList Transfers::serials() const {
    QStringList serials;
    for (const HidDevice *device : instruments())
        serials << device->SerialNumber();
    return serials;
}

bool Transfers::Choose(const QString &serial) {
    for (HidDevice *device : instruments()) {
        if (device->SerialNumber() == serial)
            return Choose(device);
    }
    return false;
}

bool Transfers::Choose(HidDevice *device) {
    if (runningKind)
        return false;
    HidDevice *before = this->device();
    const bool chosen = instrumentLink->Choose(device);
    if (this->device() != before && this->device())
        emit instrumentArrived(this->device());
    return chosen;
}

bool Transfers::Cancel() {
    if (!runningKind)
        return false;
    cancelling = true;
    if (cutReason == TransferResult::Cut::None)
        cutReason = TransferResult::Cut::Cancel;
    // The job ends at its next step as if the instrument had gone; the worker then waits for the
    // next job, on the same instrument.
    cellWorker->Suspend();
    if (device())
        cellWorker->Resume();
    return true;
}

bool Transfers::start(TransferResult::Kind kind, const std::function<bool()> &handOver) {
    // The worker is idle again a moment before its completion message is handled here; the job
    // runs until then too, so that a new job cannot replace the cells of the one ending.
    if (runningKind || !device() || !handOver())
        return false;
    runningKind = kind;
    compareWith.reset();
    writeAfterReading.reset();
    heldBefore.reset();
    cancelling = false;
    cutReason = TransferResult::Cut::None;
    jobDevice = device();
    jobVendor = device()->VendorName();
    jobProduct = device()->ProductName();
    jobSerial = device()->SerialNumber();
    jobSimulated = device()->IsSimulated();
    return true;
}

void Transfers::deviceArrived(HidDevice *device) {
    const bool taken = instrumentLink->HidControllerArrival(device);
    if (instrumentLink->instruments().contains(device))
        emit instrumentAttached(device);
    if (taken)
        emit instrumentArrived(device);
}

void Transfers::deviceRemoved(HidDevice *device) {
    const bool listed = instrumentLink->instruments().contains(device);
    const bool released = instrumentLink->HidControllerRemoval(device);
    if (released && runningKind && cutReason == TransferResult::Cut::None)
        cutReason = TransferResult::Cut::Removal;
    if (released)
        emit instrumentRemoved(device);
    if (released && heldEnd)
        releaseHeldEnd(); // no reply can come any more
    if (listed)
        emit instrumentDetached(device);
    if (!released)
        return;
    // The next instrument attached takes the place of the one gone; a job cut short by the
    // removal still ends as interrupted.
    if (HidDevice *next = instrumentLink->TakeNext()) {
        emit instrumentArrived(next);
        emit choiceFellBack(device->SerialNumber(), next);
    }
}

bool Transfers::event(QEvent *event) {
    if (event->type() != UM_USERDATA_READ && event->type() != UM_USERDATA_WRITE)
        return QObject::event(event);
    // A message the worker posted just before Stop belongs to a job abandoned already.
    if (!runningKind)
        return true;
    const JobReport &report = static_cast<const UserDataEvent *>(event)->report;
    if (cancelling && device() && instrumentLink->replyOutstanding()) {
        // Cut short while the instrument still owes a reply: it must not be taken for the next
        // job's first command, so the job ends once it has come or could no longer come.
        heldEnd.emplace(event->type(), report);
        const int held = ++heldEnds;
        QTimer::singleShot(Hid_thread::kReplyTimeoutMs, this, [this, held] {
            if (held == heldEnds)
                releaseHeldEnd();
        });
        return true;
    }
    jobEnded(event->type(), report);
    return true;
}

void Transfers::jobEnded(int type, const JobReport &report) {
    if (type == UM_USERDATA_READ)
        readEnded(report);
    else
        writeEnded(report);
}

void Transfers::releaseHeldEnd() {
    if (!heldEnd || !runningKind)
        return;
    const auto [type, report] = std::move(*heldEnd);
    heldEnd.reset();
    jobEnded(type, report);
}

TransferResult Transfers::resultOf(JobReport report) const {
    TransferResult result(*runningKind, std::move(report));
    result.vendor = jobVendor;
    result.product = jobProduct;
    result.serial = jobSerial;
    result.simulated = jobSimulated;
    if (result.failure == JobReport::Failure::Cut)
        result.cutBy = cutReason;
    if (heldBefore && result.kind == TransferResult::Kind::Write)
        result.before = heldBefore;
    return result;
}

TransferResult Transfers::failedBeforeResult(JobReport report, size_t cellsRead) const {
    // A reading that was whole, but after which the write could not begin (cut meanwhile, the
    // instrument gone or another in use): cut before the write's first command.
    const bool whole = report.done && !report.endedInSilence;
    report.done = false;
    report.storeSent = false;
    if (whole) {
        report.failure = JobReport::Failure::Cut;
        report.command.clear();
        report.cell = 0;
    }
    TransferResult result = resultOf(std::move(report));
    if (result.failure == JobReport::Failure::Cut && result.cutBy == TransferResult::Cut::None)
        result.cutBy = TransferResult::Cut::Removal;
    result.failedBefore = true;
    result.beforeCells = cellsRead;
    return result;
}

void Transfers::readEnded(const JobReport &report) {
    Measurand_list cells;
    if (report.done)
        cellWorker->TakeCells(cells);
    if (writeAfterReading) {
        readBeforeEnded(report, std::move(cells));
        return;
    }
    if (writeBeingVerified) {
        // The read-back of a verified write: the write's result, with how its cells were read.
        TransferResult result = std::move(*writeBeingVerified);
        writeBeingVerified.reset();
        result.readBack = report;
        result.readBackCells = cells.count();
        if (report.failure == JobReport::Failure::Cut)
            result.readBackCutBy = cutReason;
        compareRead(result, report, cells);
        end(result);
        return;
    }
    TransferResult result = resultOf(report);
    if (compareWith)
        compareRead(result, report, cells);
    result.cells = std::move(cells);
    end(result);
}

void Transfers::readBeforeEnded(const JobReport &report, Measurand_list cells) {
    const Measurand_list toWrite = std::move(*writeAfterReading);
    writeAfterReading.reset();
    // The write begins only on a whole reading, on the instrument read, and when nothing cut the
    // job meanwhile; the worker is idle already.
    const bool whole = report.done && !report.endedInSilence;
    if (whole && !cancelling && device() && device() == jobDevice &&
        cellWorker->StartWrite(toWrite)) {
        heldBefore = std::move(cells);
        return;
    }
    compareWith.reset();
    end(failedBeforeResult(report, cells.count()));
}

void Transfers::writeEnded(const JobReport &report) {
    TransferResult result = resultOf(report);
    if (compareWith && result.done) {
        // A write that is done is read back before it is reported; the worker is idle already.
        // Not after a Cancel, nor on another instrument than the one written.
        if (!cancelling && device() && device() == jobDevice && cellWorker->StartRead()) {
            writeBeingVerified = std::move(result);
            return;
        }
        // Done, but cut before the read-back could begin: the instrument went away, or the
        // owner cut the job once its last command was answered.
        result.verification = Verification::NotRead;
        result.readBackCutBy =
            cutReason != TransferResult::Cut::None ? cutReason : TransferResult::Cut::Removal;
    }
    compareWith.reset();
    end(result);
}

void Transfers::compareRead(TransferResult &result, const JobReport &read,
                            const Measurand_list &cells) {
    // A list that ended in silence may go on in the instrument: it is never the same.
    VerifiedCells verified = VerifyCells(*compareWith, cells, read.done && !read.endedInSilence);
    result.verification = verified.verification;
    result.differences = std::move(verified.differences);
    compareWith.reset();
}

void Transfers::end(const TransferResult &result) {
    runningKind.reset();
    heldBefore.reset();
    cancelling = false;
    const QPointer<HidDevice> written =
        result.kind == TransferResult::Kind::Write ? jobDevice : nullptr;
    jobDevice = nullptr;
    emit finished(result);
    if (written)
        hidController->WriteEnded(written);
}
