#pragma once

#include "model/instrument.h"
// The device side of the simulated KESTA-9, whatever carries its reports: its settings and faults,
// and its end of the reports (SimEndpoint), around its memory and protocol (SimInstrument, in
// sim_instrument.h). The in-process transport is in sim_controller.h; tests carry the same
// reports over an emulated hidraw node.

#include "base/codepage.h"
#include "sim_instrument.h"

#include <QObject>

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>

// A simulated KESTA-9 speaks the user-cell protocol from the device side, holds the cells (fields 1
// to 6 as texts) and can misbehave on purpose for tests and benchmarks. It stands in for USB when
// the settings ask for it, and for every test of the instrument link.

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
    QString vendor = Instrument::vendorName();
    QString product = Instrument::productName();
    QString serial = QStringLiteral("SIM00001");
    // Delay of every answer.
    int latencyMs = 2;
    // Output report length it declares (report ID byte included); below 2 it cannot be used.
    int outputReportLength = 65;
    // The report ID its output reports carry in byte 0 (0: the device does not number them).
    int outputReportId = 0;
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
// The same for writes that first read what the instrument holds: `before` counts the commands of
// that reading from 0, `write` counts from the write's first command (the first line that reads
// nothing), its read-back following on. Each copy of the function counts on its own, so each
// simulated instrument of a line does.
std::function<SimReply(int, const QByteArray &)> FaultsOfWrite(std::map<int, SimReply> before,
                                                               std::map<int, SimReply> write);

// The device's end of the reports: it takes output reports, answers the command lines they carry
// after the settings' latency (or misbehaves as the settings say), and gives each reply as input
// reports.
//
// Threads: lives on one thread with an event loop, where its answers are timed and its signals
// emitted.
class SimEndpoint : public QObject {
    Q_OBJECT

public:
    SimEndpoint(const SimSettings &settings, const CodePage &page, QObject *parent = nullptr);

    // One output report, byte 0 its report ID; false when it is not one of this device's.
    bool receive(const QByteArray &report);

    SimInstrument &instrument() { return memory; }

    SimSettings settings;
    // Command lines received, in order (without their CR).
    QList<QByteArray> received;

signals:
    // One input report's data bytes (a report ID is not part of them).
    void inputReport(const QByteArray &data);
    // The device goes away (a fault asked for it).
    void removed();

private:
    void handleLine(const QByteArray &line);
    void deliver(const QByteArray &reply);

    SimInstrument memory;
    QByteArray incoming;
    int answered = 0;
};
