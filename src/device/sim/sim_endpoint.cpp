/*
 * Acts as the instrument's end of the connection: receive joins output reports into a command
 * line, handleLine has the memory answer it, and deliver sends the answer back as input reports
 * after a delay. The fault function of the settings can change the outcome of a command, which it
 * knows by its text and its index, the number of lines received before it.
 */
#include "sim_endpoint.h"

#include "device/report_framing.h"

#include <QTimer>

namespace {
// The second word is the status: ReplyAssembler reads a 1 there as a refusal.
const QByteArray kErrorLine = "UD 1\r\n";
} // namespace

// Reads a kind and a command index counted from 0: "refuse@3" makes the fourth command fail, and
// "late:250@3" delays its answer by 250 ms. A missing or empty kind, a negative index or a delay
// outside 0 to 600000 gives nullopt.
std::optional<std::pair<int, SimReply>> ParseSimFault(const QString &text) {
    const qsizetype at = text.lastIndexOf(u'@');
    bool numbered = false;
    const int index = at > 0 ? text.mid(at + 1).toInt(&numbered) : -1;
    if (!numbered || index < 0)
        return std::nullopt;
    const QString kind = text.left(at);
    SimReply reply;
    if (kind == QLatin1String("silent")) {
        reply.kind = SimReply::None;
    } else if (kind == QLatin1String("refuse")) {
        reply.kind = SimReply::Error;
    } else if (kind == QLatin1String("garbage")) {
        reply.kind = SimReply::Garbage;
    } else if (kind == QLatin1String("remove")) {
        reply.kind = SimReply::Remove;
    } else if (kind == QLatin1String("store-other")) {
        reply.kind = SimReply::StoreOther;
    } else if (kind.startsWith(QLatin1String("late:"))) {
        bool ok = false;
        reply.delayMs = kind.mid(5).toInt(&ok);
        if (!ok || reply.delayMs < 0 || reply.delayMs > 600000)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return std::make_pair(index, reply);
}

std::function<SimReply(int, const QByteArray &)> FaultsAt(std::map<int, SimReply> faults) {
    return [faults = std::move(faults)](int index, const QByteArray &) {
        const auto found = faults.find(index);
        return found == faults.end() ? SimReply() : found->second;
    };
}

std::function<SimReply(int, const QByteArray &)> FaultsOfWrite(std::map<int, SimReply> before,
                                                               std::map<int, SimReply> write) {
    // The write's commands begin at the first line that is no read (a field, a clear or the
    // store); until then every line belongs to the reading before.
    int writeStart = -1;
    return [before = std::move(before), write = std::move(write),
            writeStart](int index, const QByteArray &line) mutable {
        if (writeStart < 0 && !line.endsWith(" RD"))
            writeStart = index;
        const std::map<int, SimReply> &faults = writeStart < 0 ? before : write;
        const auto found = faults.find(writeStart < 0 ? index : index - writeStart);
        return found == faults.end() ? SimReply() : found->second;
    };
}

SimEndpoint::SimEndpoint(const SimSettings &settings, const CodePage &page, QObject *parent)
    : QObject(parent), settings(settings), memory(page) {}

bool SimEndpoint::receive(const QByteArray &report) {
    if (report.isEmpty() || static_cast<uint8_t>(report[0]) != settings.outputReportId)
        return false;
    // A line ends at its CR; the rest of that report is padding or the tail of the report before.
    const QByteArray payload = report.mid(1);
    const qsizetype end = payload.indexOf('\r');
    // Without a CR the line goes on in the next report, so the whole payload is kept.
    if (end < 0) {
        incoming += payload;
        return true;
    }
    const QByteArray line = incoming + payload.left(end);
    incoming.clear();
    handleLine(line);
    return true;
}

void SimEndpoint::handleLine(const QByteArray &line) {
    const int index = static_cast<int>(received.size());
    received << line;
    const SimReply fault = settings.fault ? settings.fault(index, line) : SimReply();
    // With removeAfterCommands at 2, two commands get through and the third brings the removal; a
    // negative value turns this off.
    if ((settings.removeAfterCommands >= 0 && answered >= settings.removeAfterCommands) ||
        fault.kind == SimReply::Remove) {
        QTimer::singleShot(settings.latencyMs, Qt::PreciseTimer, this, [this] { emit removed(); });
        return;
    }
    QByteArray reply;
    switch (fault.kind) {
    case SimReply::Normal:
    case SimReply::StoreOther:
        reply = memory.Answer(line, fault.kind == SimReply::StoreOther);
        break;
    case SimReply::Remove:
        break;
    case SimReply::None:
        memory.Answer(line); // done, but the answer never comes
        break;
    case SimReply::Error:
        reply = kErrorLine;
        break;
    case SimReply::Garbage:
        // One word with no status word after it, so ReplyAssembler does not count it as a reply
        // line.
        reply = QByteArray("\x01\x7F~garbage", 10) + "\r\n";
        break;
    case SimReply::Text:
        reply = fault.text;
        break;
    }
    // Silenced commands count as well, since they have passed the removal check.
    ++answered;
    if (!reply.isEmpty()) {
        // A negative delay stands for the usual latency, so "late:0" still means at once.
        QTimer::singleShot(fault.delayMs >= 0 ? fault.delayMs : settings.latencyMs,
                           Qt::PreciseTimer, this, [this, reply] { deliver(reply); });
    }
}

void SimEndpoint::deliver(const QByteArray &reply) {
    // At least 1, so the loop below moves forward; the split is capped at the report length, so
    // the padding is never negative. A 50-byte reply split by 20 into 65-byte reports goes out as
    // 20, 20 and 10 bytes of text, each filled up with zeros, where the receiver ends the text.
    const int reportBytes = std::max(1, settings.inputReportLength);
    const int chunk = settings.splitReplyBytes > 0 ? std::min(settings.splitReplyBytes, reportBytes)
                                                   : reportBytes;
    for (qsizetype offset = 0; offset < reply.size(); offset += chunk) {
        QByteArray report = reply.mid(offset, chunk);
        report.append(reportBytes - report.size(), '\0');
        emit inputReport(report);
    }
}
