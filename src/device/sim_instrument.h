#pragma once

#include "base/result.h"
#include "files/codepage.h"
#include "hid_access.h"
#include "model/mlist.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>

// A simulated KESTA-9: it speaks the user-cell protocol from the device side, holds the cells
// (fields 1 to 6 as texts) and can misbehave on purpose for tests and benchmarks. It stands in
// for USB when the settings ask for it, and for every test of the instrument link.

// What the instrument does with one command line, in place of its normal answer.
struct SimReply {
    enum Kind {
        Normal,     // the instrument's own answer
        None,       // it acts on the command, but its answer is lost
        Error,      // a reply line with status 1
        Garbage,    // bytes that are no reply line, then a line end
        Text,       // `text` sent as it stands (line end included or not)
        Remove,     // the device goes away instead of answering
        StoreOther, // a field write is acknowledged, but another text is stored
    };
    Kind kind = Normal;
    QByteArray text;
    // The answer's delay; below 0 the settings' latency.
    int delayMs = -1;
};

struct SimSettings {
    QString vendor = QStringLiteral("KALDOR");
    QString product = QStringLiteral("KESTA-9");
    QString serial = QStringLiteral("SIM00001");
    // Delay of every answer.
    int latencyMs = 2;
    // Output report length it declares (report ID byte included); below 2 it cannot be used.
    int outputReportLength = 65;
    // Data bytes of each input report.
    int inputReportLength = 64;
    // When above 0, an answer's text is spread over input reports of at most this many bytes.
    int splitReplyBytes = 0;
    // The device goes away when this many commands have been answered (-1: never).
    int removeAfterCommands = -1;
    // The device cannot be opened for want of access rights, as a hidraw node without the udev
    // rule: check-out fails and the controller reports an access problem.
    bool accessDenied = false;
    // Called for every command line (index from 0, line without its CR); its answer replaces the
    // normal one unless it is Normal.
    std::function<SimReply(int index, const QByteArray &line)> fault;
};

// A fault as the CLI's --sim-fault gives it, KIND@N: at its N-th command (from 0) the instrument
// is `silent` (it acts, but its answer is lost), `refuse`s, answers `garbage`, answers `late:MS`,
// is `remove`d, or acknowledges a field but stores another text (`store-other`). Nothing when the
// text is not such a fault.
std::optional<std::pair<int, SimReply>> ParseSimFault(const QString &text);
// A fault function that answers as `faults` says at their commands and normally otherwise.
std::function<SimReply(int, const QByteArray &)> FaultsAt(std::map<int, SimReply> faults);

// The instrument's memory and its protocol, without any transport.
class SimInstrument {
public:
    explicit SimInstrument(CodePage page = CodePage::defaultPage()) : page(std::move(page)) {}

    // The reply line (CR LF ended) to one command line (without its CR); empty for none. With
    // `storeOther`, a field write stores another text than the one sent (cut by a character).
    QByteArray Answer(const QByteArray &line, bool storeOther = false);

    // The cells it holds, cell 1 first, as a read of them would give them.
    Measurand_list StoredCells() const;
    Measurand_list WorkingCells() const;
    void Load(const Measurand_list &cells);

    // A .ucd file that holds the memory: loaded now if it exists, saved after every store. Fails
    // when the file exists but cannot be read. Each cell keeps its number:
    // where the cells are not numbered 1, 2, 3 … without a gap, a line "cell N" before a cell's
    // block gives its number (other readers of the file skip that line).
    Result<void> UseMemoryFile(const QString &path);
    // How saving the memory file after the last store went.
    const Result<void> &memorySaved() const { return lastSave; }
    int storeCount() const { return stores; }

private:
    using Fields = std::array<QByteArray, 6>;
    static Measurand_list cellsOf(const QMap<uint32_t, Fields> &memory, const CodePage &page);
    void setCell(uint32_t number, const Measurand &cell);
    QByteArray memoryBytes() const;

    CodePage page;
    QMap<uint32_t, Fields> working; // changed by writes and clears
    QMap<uint32_t, Fields> stored;  // what the last store committed
    QString memoryFile;
    Result<void> lastSave;
    int stores = 0;
};

class SimController;

// One simulated device: a SimInstrument reached through input and output reports. It only answers
// while it is attached and checked out.
class SimDevice : public HidDevice {
    Q_OBJECT

public:
    SimDevice(SimController *controller, const SimSettings &settings, const CodePage &page);

    QString VendorName() const override { return settings.vendor; }
    QString ProductName() const override { return settings.product; }
    QString SerialNumber() const override { return settings.serial; }
    QString Path() const override { return QStringLiteral("simulated"); }
    int OutputReportByteLength() const override { return settings.outputReportLength; }
    bool WriteFile(const QByteArray &report) override;
    QString AccessError() const override;

    SimInstrument &instrument() { return memory; }
    bool isAttached() const { return attached; }
    bool isCheckedOut() const { return checkedOut; }

    SimSettings settings;
    // Command lines received, in order (without their CR).
    QList<QByteArray> received;

private:
    friend class SimController;
    void handleLine(const QByteArray &line);
    void deliver(const QByteArray &reply);

    SimController *controller;
    SimInstrument memory;
    QByteArray incoming;
    int answered = 0;
    bool attached = false;
    bool checkedOut = false;
};

// A controller of simulated devices: one instrument to begin with, attached at the first survey
// (once the event loop runs); tests add further devices and plug them in and out.
class SimController : public HidController {
    Q_OBJECT

public:
    explicit SimController(const SimSettings &settings = SimSettings(),
                           CodePage page = CodePage::defaultPage(), QObject *parent = nullptr);

    bool CheckOut(HidDevice *device) override;
    void CheckIn(HidDevice *device) override;
    QList<HidDevice *> Devices() const override;
    // The first survey: every device added so far arrives. Later calls change nothing.
    void Survey() override;

    // The first device and its memory.
    SimDevice *device() const { return devices.front(); }
    SimInstrument &instrument() { return device()->instrument(); }
    bool isCheckedOut() const { return device()->isCheckedOut(); }

    // A further device, attached now (arrival reported) or, before the first survey, then.
    SimDevice *AddDevice(const SimSettings &settings);

    // A device is unplugged (removal reported now) or plugged in again (arrival now).
    void Unplug(SimDevice *device = nullptr);
    void PlugIn(SimDevice *device = nullptr);

private:
    CodePage page;
    QList<SimDevice *> devices; // owned as children; the first is the instrument of the settings
    bool surveyed = false;
};
