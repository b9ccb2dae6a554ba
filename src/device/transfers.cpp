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
}

Transfers::~Transfers() {
    (void)Stop();
    if (HidDevice *inUse = device())
        instrumentLink->HidControllerRemoval(inUse);
}

std::optional<TransferResult> Transfers::Stop() {
    cellWorker->Stop();
    cellWorker->wait();
    if (!running)
        return std::nullopt;
    running = false;
    TransferResult abandoned;
    if (writeBeingVerified) {
        abandoned = *writeBeingVerified;
        abandoned.verification = Verification::NotRead;
    } else {
        abandoned.kind = runningKind;
        abandoned.interrupted = true;
        abandoned.vendor = jobVendor;
        abandoned.product = jobProduct;
        abandoned.serial = jobSerial;
    }
    toVerify.reset();
    writeBeingVerified.reset();
    return abandoned;
}

bool Transfers::StartRead() {
    if (!start([this] { return cellWorker->StartRead(); }))
        return false;
    runningKind = TransferResult::Kind::Read;
    return true;
}

bool Transfers::StartWrite(const Measurand_list &cells, bool verify) {
    if (!start([&] { return cellWorker->StartWrite(cells); }))
        return false;
    runningKind = TransferResult::Kind::Write;
    toVerify.reset();
    if (verify)
        toVerify = cells;
    return true;
}

void Transfers::setSerial(const QString &serial) {
    instrumentLink->setSerial(serial);
}

bool Transfers::start(const std::function<bool()> &handOver) {
    // The worker is idle again a moment before its completion message is handled here; `running`
    // covers that moment too, so that a new job cannot replace the cells of the one ending.
    if (running || !device() || !handOver())
        return false;
    running = true;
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
    const auto *message = static_cast<const UserDataEvent *>(event);
    TransferResult result;
    static_cast<JobReport &>(result) = message->report;
    result.vendor = jobVendor;
    result.product = jobProduct;
    result.serial = jobSerial;
    if (event->type() == UM_USERDATA_READ) {
        result.kind = TransferResult::Kind::Read;
        if (result.done)
            cellWorker->TakeCells(result.cells);
        if (writeBeingVerified) {
            verified(result);
            return true;
        }
    } else {
        result.kind = TransferResult::Kind::Write;
        // A write that is done is read back before it is reported; the worker is idle already.
        if (toVerify && result.done && device() && cellWorker->StartRead()) {
            writeBeingVerified = result;
            return true;
        }
        // Done, but the instrument went away before the read-back could begin.
        if (toVerify && result.done)
            result.verification = TransferResult::Verification::NotRead;
        toVerify.reset();
    }
    running = false;
    emit finished(result);
    return true;
}

void Transfers::verified(const TransferResult &readBack) {
    TransferResult result = *writeBeingVerified;
    writeBeingVerified.reset();
    result.readBack = static_cast<const JobReport &>(readBack);
    result.readBackCells = readBack.cells.count();
    if (!readBack.done) {
        result.verification = Verification::NotRead;
    } else {
        VerifiedCells verified = VerifyCells(*toVerify, readBack.cells, !readBack.endedInSilence);
        result.verification = verified.verification;
        result.differences = std::move(verified.differences);
    }
    toVerify.reset();
    running = false;
    emit finished(result);
}
