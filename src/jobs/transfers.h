#pragma once

// Reads and writes of the instrument's cells, wired once for the window, the CLI, the tests and
// the benchmarks: controller, instrument link and worker, with a typed outcome per job.

#include "base/codepage.h"
#include "device/hid_access.h"
#include "device/instrument_link.h"
#include "model/mlist.h"
#include "protocol/cell_compare.h"
#include "protocol/hid_thread.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// How one read or write of the instrument's cells ended (see JobReport), and the cells read. The
// job's report is its base: whoever only asks how a job ended takes it as a JobReport.
struct TransferResult : JobReport {
    // A Compare is a read whose cells are compared with a list rather than taken.
    enum class Kind { Read, Write, Compare };

    TransferResult() = default;
    TransferResult(Kind kind, JobReport report) : JobReport(std::move(report)), kind(kind) {}

    Kind kind = Kind::Read;
    // A read or compare that is done: the cells read, cell 1 first.
    Measurand_list cells;

    // A compare, or a write handed over with verification: how the cells read (after the write)
    // compare with the list. Only a write that is done is read back; a read whose list ended in
    // silence is NotRead.
    using Verification = ::Verification;
    Verification verification = Verification::NotAsked;
    std::vector<CellDifference> differences; // the list (a) against the cells read (b)
    // A verified write: the read-back's own report, once it has ended: why it is NotRead, and how
    // many cells it read before its list ended in silence.
    JobReport readBack;
    size_t readBackCells = 0;

    // A write that read first what the instrument held (StartWrite with readBefore): the cells it
    // held, cell 1 first, once that reading is whole. When the reading failed, `failedBefore` is
    // set, the job's report is the reading's (`done` false, nothing sent) and `beforeCells` tells
    // how many cells it read before its list ended in silence.
    std::optional<Measurand_list> before;
    bool failedBefore = false;
    size_t beforeCells = 0;

    // The instrument the job was handed to: its vendor, product and serial strings, and whether it
    // is the simulated one.
    QString vendor;
    QString product;
    QString serial;
    bool simulated = false;

    // What cut the job short, when it was cut (its report's failure is Cut, or a done write was
    // not read back): the instrument went away, the owner cut it (Cancel) or stopped the
    // transfers (Stop). The same for a verified write's read-back.
    enum class Cut { None, Removal, Cancel, Stop };
    Cut cutBy = Cut::None;
    Cut readBackCutBy = Cut::None;
};

// The transfers of user cells between the program and the instrument, wired once for everyone
// who needs them (the window, the CLI, tests and benchmarks): the HID controller reports devices
// to the instrument link, which checks the instrument out, carries the worker's command lines and
// releases the instrument when it goes away; the worker runs one job at a time and its completion
// messages come back here as a typed `finished`.
//
// Several instruments may be attached: every one is kept (instruments()), the chosen one is in
// use (device()) and the others wait. The first to arrive is chosen until another is chosen by
// its serial; the choice stays while that instrument stays attached, whatever arrives meanwhile.
// When the chosen one goes, the next attached (in the order they arrived) is taken, and
// choiceFellBack tells so. A job runs on the instrument it was handed to: neither an arrival nor
// a choice changes it (a choice is refused while a job runs).
//
// Threads: lives on its owner's thread, like the controller, the link and the worker object; every
// signal is emitted there. The worker reaches the link only through calls run on this thread.
class Transfers : public QObject {
    Q_OBJECT

public:
    // `vendorName` and `productName` as the settings give them (upper-cased); `maxCells` the
    // number of cells the instrument holds. Takes the controller over.
    Transfers(std::unique_ptr<HidController> controller, const QString &vendorName,
              const QString &productName, const CodePage &page, uint32_t maxCells,
              QObject *parent = nullptr);
    // Stops and joins the worker, then releases the instrument.
    ~Transfers() override;

    // Hands the worker a job. False, and nothing is sent, when no instrument is checked out or a
    // job runs.
    bool StartRead();
    // With `verify`, a write that is done is followed by a read, and `finished` tells how the
    // cells read compare with those written, their texts as they were sent (CellsAsSent). With
    // `readBefore`, the job first reads what the instrument holds (`before`); a reading that is
    // not whole (cut, refused inside a cell, garbage, ended in silence) ends the job with nothing
    // sent. The reading, the write and the read-back are one job: no other job comes between.
    bool StartWrite(const Measurand_list &cells, bool verify = false, bool readBefore = false);
    // A read whose cells are compared with `cells`, their texts as a write would send them:
    // `finished` tells how they compare.
    bool StartCompare(const Measurand_list &cells);
    // The job that runs, from its hand-over until `finished` has been emitted for it (a verified
    // write until its read-back has ended); nothing when none runs.
    std::optional<TransferResult::Kind> running() const { return runningKind; }
    bool isRunning() const { return runningKind.has_value(); }

    // Only an instrument with this serial string is taken (empty: any).
    void setSerial(const QString &serial);

    // The instruments attached, in the order they arrived, and their serials.
    QList<HidDevice *> instruments() const { return instrumentLink->instruments(); }
    QStringList serials() const;
    // The first instrument attached with this serial is taken into use, the one in use before
    // waits. False, and nothing changes, while a job runs, when no instrument attached has this
    // serial, or when it cannot be checked out (the one before is in use again).
    bool Choose(const QString &serial);
    bool Choose(HidDevice *device);

    // Cuts the running job short at its next command; its `finished` follows, interrupted (a
    // write whose commands were all answered already is done, and then not read back). The worker
    // stays, for the next job. The instrument may still answer the command the job was cut at:
    // the job ends once that reply has come, or after the time a reply is given, so that the
    // reply is never taken for the next job's. False when no job runs.
    bool Cancel();

    // Abandons a running job between two commands and joins the worker; no `finished` follows.
    // The job abandoned, if one ran, as far as it had come: cut short at the command it was at (a
    // compare also NotRead), or a write that had ended before its end was handled here, or a done
    // write whose read-back was abandoned (verification NotRead). Later calls return nothing.
    std::optional<TransferResult> Stop();

    // The code page the instrument's texts travel in.
    const CodePage &codePage() const { return page; }
    HidController &controller() const { return *hidController; }
    InstrumentLink &link() const { return *instrumentLink; }
    Hid_thread &worker() const { return *cellWorker; }
    // The checked-out instrument, or nullptr.
    HidDevice *device() const { return instrumentLink->device(); }

signals:
    // An instrument was checked out, and is the one in use (on its arrival, on a choice, or in
    // place of one that went): the worker may run.
    void instrumentArrived(HidDevice *device);
    // The instrument in use went away and was released; a running job ends as interrupted.
    void instrumentRemoved(HidDevice *device);
    // An instrument arrived and is among instruments() (whether in use or waiting); one went away
    // (emitted while the object is still valid).
    void instrumentAttached(HidDevice *device);
    void instrumentDetached(HidDevice *device);
    // The chosen instrument, of serial `gone`, went away, and `next` is in use in its place
    // (after instrumentRemoved and instrumentArrived).
    void choiceFellBack(const QString &gone, HidDevice *next);
    // A device that could be the instrument was seen but cannot be used, for a reason a user can
    // mend (access rights).
    void accessProblem(const QString &message);
    // Every device an accessProblem was told of has gone.
    void accessProblemGone();
    // A job has ended.
    void finished(const TransferResult &result);

protected:
    // The worker's completion messages.
    bool event(QEvent *event) override;

private:
    void deviceArrived(HidDevice *device);
    void deviceRemoved(HidDevice *device);
    bool start(TransferResult::Kind kind, const std::function<bool()> &handOver);
    // The running job's result as `report` tells it, with the instrument it was handed to.
    TransferResult resultOf(JobReport report) const;
    // The worker's completion message `type` with its report, handled.
    void jobEnded(int type, const JobReport &report);
    // A cancelled job's completion held back for the reply still outstanding: handled now.
    void releaseHeldEnd();
    void readEnded(const JobReport &report);
    // The reading before a write has ended with `report` and `cells`: the write begins, or the
    // job ends with nothing sent.
    void readBeforeEnded(const JobReport &report, Measurand_list cells);
    // The job's result as the reading before a write left it, which failed with `report`.
    TransferResult failedBeforeResult(JobReport report, size_t cellsRead) const;
    void writeEnded(const JobReport &report);
    // How the cells a read gave compare with `compareWith`, into `result`; the comparison is done.
    void compareRead(TransferResult &result, const JobReport &read, const Measurand_list &cells);
    // The job has ended: nothing runs, and `finished` tells its result.
    void end(const TransferResult &result);

    const CodePage page;
    // Destroyed in reverse order: the worker first, then the link, then the controller.
    std::unique_ptr<HidController> hidController;
    std::unique_ptr<InstrumentLink> instrumentLink;
    std::unique_ptr<Hid_thread> cellWorker;
    std::optional<TransferResult::Kind> runningKind;
    // The job's instrument, taken when it is handed over (it may be gone at its end).
    QString jobVendor, jobProduct, jobSerial;
    bool jobSimulated = false;
    // What cut the running job short, once something did.
    TransferResult::Cut cutReason = TransferResult::Cut::None;
    QPointer<HidDevice> jobDevice;
    // Cancel was asked for the running job: a write that is done is not read back.
    bool cancelling = false;
    // A cancelled job's completion, held back while a reply may still come.
    std::optional<std::pair<int, JobReport>> heldEnd;
    int heldEnds = 0; // how many were held back: the time limit of an earlier one lets it be
    // What a compare or a verified write compares the cells read with.
    std::optional<Measurand_list> compareWith;
    // A verified write's result while its cells are read back.
    std::optional<TransferResult> writeBeingVerified;
    // A write that reads first: its cells while that reading runs.
    std::optional<Measurand_list> writeAfterReading;
    // What the instrument held, once the reading before the write is whole.
    std::optional<Measurand_list> heldBefore;
};
