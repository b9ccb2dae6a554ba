#include "transfers.h"

Transfers::Transfers(std::unique_ptr<HidController> controller, const QString &vendorName,
                     const QString &productName, const CodePage &page, uint32_t maxCells,
                     QObject *parent)
    : QObject(parent), hidController(std::move(controller)),
      instrumentLink(
          std::make_unique<InstrumentLink>(hidController.get(), vendorName, productName, page)),
      cellWorker(std::make_unique<Hid_thread>(true, maxCells, this, instrumentLink.get())) {
    instrumentLink->setWorker(cellWorker.get());
    connect(hidController.get(), &HidController::DeviceArrival, this, &Transfers::deviceArrived);
    connect(hidController.get(), &HidController::DeviceRemoval, this, &Transfers::deviceRemoved);
    connect(hidController.get(), &HidController::AccessProblem, this, &Transfers::accessProblem);
    connect(hidController.get(), &HidController::AccessProblemGone, this,
            &Transfers::accessProblemGone);
}

Transfers::~Transfers() {
    (void)Stop();
    if (HidDevice *inUse = device())
        instrumentLink->HidControllerRemoval(inUse);
}

std::optional<TransferResult> Transfers::Stop() {
    cellWorker->Stop();
    cellWorker->wait();
    if (!runningKind)
        return std::nullopt;
    TransferResult abandoned;
    if (writeBeingVerified) {
        abandoned = *writeBeingVerified;
        abandoned.verification = Verification::NotRead;
    } else {
        JobReport cut;
        cut.interrupted = true;
        abandoned = resultOf(cut);
        if (*runningKind == TransferResult::Kind::Compare)
            abandoned.verification = Verification::NotRead;
    }
    runningKind.reset();
    compareWith.reset();
    writeBeingVerified.reset();
    return abandoned;
}

bool Transfers::StartRead() {
    return start(TransferResult::Kind::Read, [this] { return cellWorker->StartRead(); });
}

bool Transfers::StartWrite(const Measurand_list &cells, bool verify) {
    if (!start(TransferResult::Kind::Write, [&] { return cellWorker->StartWrite(cells); }))
        return false;
    if (verify)
        compareWith = cells;
    return true;
}

bool Transfers::StartCompare(const Measurand_list &cells) {
    if (!start(TransferResult::Kind::Compare, [this] { return cellWorker->StartRead(); }))
        return false;
    compareWith = cells;
    return true;
}

void Transfers::setSerial(const QString &serial) {
    instrumentLink->setSerial(serial);
}

bool Transfers::start(TransferResult::Kind kind, const std::function<bool()> &handOver) {
    // The worker is idle again a moment before its completion message is handled here; the job
    // runs until then too, so that a new job cannot replace the cells of the one ending.
    if (runningKind || !device() || !handOver())
        return false;
    runningKind = kind;
    compareWith.reset();
    jobVendor = device()->VendorName();
    jobProduct = device()->ProductName();
    jobSerial = device()->SerialNumber();
    return true;
}

void Transfers::deviceArrived(HidDevice *device) {
    if (instrumentLink->HidControllerArrival(device))
        emit instrumentArrived(device);
}

void Transfers::deviceRemoved(HidDevice *device) {
    if (instrumentLink->HidControllerRemoval(device))
        emit instrumentRemoved(device);
}

bool Transfers::event(QEvent *event) {
    if (event->type() != UM_USERDATA_READ && event->type() != UM_USERDATA_WRITE)
        return QObject::event(event);
    // A message the worker posted just before Stop belongs to a job abandoned already.
    if (!runningKind)
        return true;
    const JobReport &report = static_cast<const UserDataEvent *>(event)->report;
    if (event->type() == UM_USERDATA_READ)
        readEnded(report);
    else
        writeEnded(report);
    return true;
}

TransferResult Transfers::resultOf(JobReport report) const {
    TransferResult result(*runningKind, std::move(report));
    result.vendor = jobVendor;
    result.product = jobProduct;
    result.serial = jobSerial;
    return result;
}

void Transfers::readEnded(const JobReport &report) {
    Measurand_list cells;
    if (report.done)
        cellWorker->TakeCells(cells);
    if (writeBeingVerified) {
        // The read-back of a verified write: the write's result, with how its cells were read.
        TransferResult result = std::move(*writeBeingVerified);
        writeBeingVerified.reset();
        result.readBack = report;
        result.readBackCells = cells.count();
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

void Transfers::writeEnded(const JobReport &report) {
    TransferResult result = resultOf(report);
    if (compareWith && result.done) {
        // A write that is done is read back before it is reported; the worker is idle already.
        if (device() && cellWorker->StartRead()) {
            writeBeingVerified = std::move(result);
            return;
        }
        // Done, but the instrument went away before the read-back could begin.
        result.verification = Verification::NotRead;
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
    emit finished(result);
}
