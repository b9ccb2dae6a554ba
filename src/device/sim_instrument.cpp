/*
 * Simulates the instrument behind HID reports within the process. WriteFile() gathers report
 * payloads into a command line, handleLine() chooses the reply from the memory or a fault, and a
 * timer hands it to deliver(), which cuts it into input reports. The controller decides when a
 * device is attached and checked out, and both WriteFile() and deliver() do nothing useful for a
 * device that is not checked out. Answers and the first survey come from timers, so an event loop
 * must run.
 */
#include "sim_instrument.h"

#include "files/ucd_file.h"
#include "protocol/commands.h"
#include "report_framing.h"

#include <QFileInfo>
#include <QTimer>

namespace {
const QByteArray kPrefix = ":00000000 USERDATA";
constexpr uint32_t kMostCells = 255;

QByteArray okLine(const QByteArray &text) {
    return "UD 0 " + text + "\r\n";
}
const QByteArray kErrorLine = "UD 1\r\n";

// A decimal number of digits only, within [low, high]; 0 when it is anything else.
uint32_t numberOf(const QByteArray &digits, uint32_t low, uint32_t high) {
    if (digits.isEmpty() || digits.size() > 3)
        return 0;
    // With at most three digits the value stays below 1000: "255" grows as 2, 25, 255.
    uint32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value >= low && value <= high ? value : 0;
}
} // namespace

QByteArray SimInstrument::Answer(const QByteArray &line) {
    if (!line.startsWith(kPrefix))
        return kErrorLine;
    const QByteArray rest = line.mid(kPrefix.size());
    if (rest == " ST") {
        // A copy, so later writes and clears do not show in `stored` until the next store line.
        stored = working;
        ++stores;
        if (!memoryFile.isEmpty())
            saveError = SaveUcdFile(memoryFile, StoredCells(), page);
        return okLine("1");
    }
    // ".<cell>.<field> RD", ".<cell>.<field> WR <text>", ".<cell>.8 WR"
    const qsizetype space = rest.indexOf(' ');
    const QList<QByteArray> address = rest.left(space).split('.');
    if (!rest.startsWith('.') || space < 0 || address.size() != 3)
        return kErrorLine;
    const uint32_t cell = numberOf(address[1], 1, kMostCells);
    const uint32_t field = numberOf(address[2], 1, 8);
    const QByteArray verb = rest.mid(space + 1, 2);
    const QByteArray after = rest.mid(space + 3);
    if (cell == 0 || field == 0)
        return kErrorLine;
    if (verb == "RD" && after.isEmpty() && field <= 6) {
        // Looks the cell up without creating it; reading one that is not there is an error reply,
        // not an empty text.
        const auto held = working.constFind(cell);
        return held == working.constEnd() ? kErrorLine : okLine(held->at(field - 1));
    }
    if (verb == "WR" && field == 8 && after.isEmpty()) {
        // Clearing a cell that is not there changes nothing and is acknowledged too.
        working.remove(cell);
        return okLine("1");
    }
    if (verb == "WR" && field <= 7 && after.startsWith(' ')) {
        // mid(1) drops only the separating space, so further leading spaces belong to the text and
        // "WR " alone stores an empty one.
        if (field <= 6)
            working[cell][field - 1] = after.mid(1);
        return okLine("1");
    }
    return kErrorLine;
}

Measurand_list SimInstrument::cellsOf(const QMap<uint32_t, Fields> &memory, const CodePage &page) {
    Measurand_list cells(static_cast<size_t>(memory.size()));
    for (const Fields &fields : memory) {
        // Each field as a read gives it: the reply line through the reply framing.
        std::array<QString, 6> replies;
        for (size_t i = 0; i < fields.size(); ++i) {
            // A new assembler for each field, so that nothing of one reply can carry over into the
            // next.
            ReplyAssembler framing;
            framing.HidDeviceData(okLine(fields[i]));
            replies[i] = page.toUnicode(framing.TakeReply());
        }
        cells.append(Measurand(replies));
    }
    return cells;
}

Measurand_list SimInstrument::StoredCells() const {
    return cellsOf(stored, page);
}

Measurand_list SimInstrument::WorkingCells() const {
    return cellsOf(working, page);
}

void SimInstrument::Load(const Measurand_list &cells) {
    // Cells are numbered from 1 in list order, whatever numbers they had before.
    working.clear();
    uint32_t number = 0;
    for (const Measurand &cell : cells) {
        const std::array<QString, 7> texts = CellFieldTexts(cell);
        Fields &fields = working[++number];
        // CellFieldTexts() gives seven texts, but the loop ends at the six that a cell holds here.
        for (size_t i = 0; i < fields.size(); ++i)
            fields[i] = page.fromUnicode(texts[i]);
    }
    stored = working;
}

QString SimInstrument::UseMemoryFile(const QString &path) {
    memoryFile = path;
    if (!QFileInfo::exists(path))
        return QString();
    const UcdLoad load = LoadUcdFile(path, page, kMostCells);
    if (load.error.isEmpty())
        Load(load.cells);
    return load.error;
}

SimDevice::SimDevice(SimController *controller, const SimSettings &settings, const CodePage &page)
    : HidDevice(controller), settings(settings), controller(controller), memory(page) {}

QString SimDevice::AccessError() const {
    return settings.accessDenied ? QStringLiteral("Permission denied") : QString();
}

bool SimDevice::WriteFile(const QByteArray &report) {
    // The empty test must come first, as byte 0 is read next. That byte is the report ID, and only
    // 0 is accepted.
    if (report.isEmpty() || report[0] != '\0' || !checkedOut)
        return false;
    // A line ends at its CR; the rest of that report is padding or the tail of the report before.
    const QByteArray payload = report.mid(1);
    const qsizetype end = payload.indexOf('\r');
    if (end < 0) {
        // A line may span reports: with 64 payload bytes each, a line of 100 bytes puts 64 here
        // and the last 36 arrive with the CR in the next report.
        incoming += payload;
        return true;
    }
    const QByteArray line = incoming + payload.left(end);
    incoming.clear();
    handleLine(line);
    return true;
}

void SimDevice::handleLine(const QByteArray &line) {
    // Taken before the line is appended, so the first command has index 0.
    const int index = static_cast<int>(received.size());
    received << line;
    // With a limit of 2, commands 0 and 1 are answered and the third line removes the device. That
    // line is still listed in `received` but never reaches the memory.
    if (settings.removeAfterCommands >= 0 && answered >= settings.removeAfterCommands) {
        // The removal runs from the event loop, after WriteFile() has returned true for the
        // report.
        QTimer::singleShot(settings.latencyMs, Qt::PreciseTimer, controller,
                           [c = controller, self = this] { c->Unplug(self); });
        return;
    }
    const SimReply fault = settings.fault ? settings.fault(index, line) : SimReply();
    QByteArray reply;
    switch (fault.kind) {
    case SimReply::Normal:
        reply = memory.Answer(line);
        break;
    case SimReply::None:
        break;
    case SimReply::Error:
        reply = kErrorLine;
        break;
    case SimReply::Garbage:
        // The length of 10 is the two control bytes and the eight characters of "~garbage".
        reply = QByteArray("\x01\x7F~garbage", 10) + "\r\n";
        break;
    case SimReply::Text:
        reply = fault.text;
        break;
    }
    // Commands left without a reply count as well, so they bring the removal nearer.
    ++answered;
    if (!reply.isEmpty()) {
        // Each reply has its own timer, so one with a long delay can arrive after the reply to a
        // later command. With `this` as context, the timer does nothing once the device is
        // destroyed.
        QTimer::singleShot(fault.delayMs >= 0 ? fault.delayMs : settings.latencyMs,
                           Qt::PreciseTimer, this, [this, reply] { deliver(reply); });
    }
}

void SimDevice::deliver(const QByteArray &reply) {
    if (!checkedOut)
        return; // unplugged meanwhile
    // At least 1, since a chunk of 0 would keep the loop below from advancing.
    const int reportBytes = std::max(1, settings.inputReportLength);
    const int chunk = settings.splitReplyBytes > 0 ? std::min(settings.splitReplyBytes, reportBytes)
                                                   : reportBytes;
    // With reports of 64 bytes and a split of 4, a reply of 10 bytes goes out as three reports
    // holding 4, 4 and 2 bytes of it, each filled up with zeros to 64.
    for (qsizetype offset = 0; offset < reply.size(); offset += chunk) {
        QByteArray report = reply.mid(offset, chunk);
        report.append(reportBytes - report.size(), '\0');
        emit OnData(report);
    }
}

SimController::SimController(const SimSettings &settings, CodePage page, QObject *parent)
    : HidController(parent), page(std::move(page)) {
    // `this->page` is needed: the parameter of the same name has been moved from.
    devices << new SimDevice(this, settings, this->page);
    // The first survey runs once the event loop does.
    QTimer::singleShot(0, this, &SimController::Survey);
}

void SimController::Survey() {
    if (surveyed)
        return;
    // Set before the arrivals, so that a device added by a handler of DeviceArrival is plugged in
    // by AddDevice() itself. The loop runs over a copy because such a call appends to `devices`.
    surveyed = true;
    for (SimDevice *device : QList<SimDevice *>(devices))
        PlugIn(device);
}

SimDevice *SimController::AddDevice(const SimSettings &settings) {
    auto *added = new SimDevice(this, settings, page);
    devices << added;
    // The arrival is reported before the caller has the returned pointer.
    if (surveyed)
        PlugIn(added);
    return added;
}

bool SimController::CheckOut(HidDevice *device) {
    for (SimDevice *own : devices) {
        if (own != device)
            continue;
        // Tested before the access rights, so a device that is absent or already in use raises no
        // access problem.
        if (!own->attached || own->checkedOut)
            return false;
        if (own->settings.accessDenied) {
            emit AccessProblem(
                QStringLiteral("cannot open %1 %2 (%3)")
                    .arg(own->ProductName(), own->SerialNumber(), own->AccessError()));
            return false;
        }
        // A report needs room for data besides its ID byte; too short a length fails without a
        // signal.
        if (own->OutputReportByteLength() < kMinOutputReportLength)
            return false;
        own->checkedOut = true;
        return true;
    }
    return false;
}

void SimController::CheckIn(HidDevice *device) {
    for (SimDevice *own : devices) {
        // Replies still waiting on a timer are then dropped by deliver().
        if (own == device)
            own->checkedOut = false;
    }
}

QList<HidDevice *> SimController::Devices() const {
    QList<HidDevice *> attached;
    for (SimDevice *device : devices) {
        if (device->attached)
            attached << device;
    }
    return attached;
}

void SimController::Unplug(SimDevice *device) {
    device = device ? device : this->device();
    if (!device->attached)
        return;
    // Cleared before the signal, so a handler that calls Devices() no longer finds the device, and
    // CheckOut() refuses it.
    device->attached = false;
    emit DeviceRemoval(device);
    device->checkedOut = false;
}

void SimController::PlugIn(SimDevice *device) {
    device = device ? device : this->device();
    if (device->attached)
        return;
    // Set before the signal, so a handler can check the device out at once. It is the same object
    // as before an unplugging, with its memory, received lines and answer count kept.
    device->attached = true;
    emit DeviceArrival(device);
}
