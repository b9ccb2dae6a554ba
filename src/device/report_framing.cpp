#include "report_framing.h"

#include "base/text_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace {
// One output report: `length` bytes, zero-filled once when created. Lives for one command.
struct TReportBuff {
    explicit TReportBuff(uint16_t length) : bytes(new uint8_t[length]()), length(length) {}
    TReportBuff(const TReportBuff &) = delete;
    TReportBuff &operator=(const TReportBuff &) = delete;

    std::unique_ptr<uint8_t[]> bytes;
    uint16_t length;
};
} // namespace

std::vector<QByteArray> OutputReports(const QByteArray &line, uint16_t reportLength,
                                      uint8_t reportId) {
    std::vector<QByteArray> reports;
    if (reportLength < kMinOutputReportLength || line.isEmpty())
        return reports;
    const auto length = static_cast<uint16_t>(std::min<qsizetype>(line.size(), 0xFFFF));
    const uint16_t payload = reportLength - 1;
    TReportBuff buffer(reportLength);
    buffer.bytes[0] = reportId;
    for (uint32_t offset = 0; offset < length; offset += payload) {
        const uint32_t count = std::min<uint32_t>(payload, length - offset);
        std::memcpy(buffer.bytes.get() + 1, line.constData() + offset, count);
        reports.emplace_back(reinterpret_cast<const char *>(buffer.bytes.get()), buffer.length);
    }
    return reports;
}

bool ReplyAssembler::HidDeviceData(QByteArrayView data) {
    const qsizetype zero = data.indexOf('\0');
    QByteArrayView text = zero < 0 ? data : data.first(zero);
    if (endedOnCR && text.startsWith('\n')) {
        text = text.sliced(1);
        endedOnCR = false;
    }
    if (text.isEmpty())
        return false;
    endedOnCR = text.endsWith('\r');
    rxBuffer.append(text);
    if (!rxBuffer.contains('\n') && !rxBuffer.contains('\r')) {
        if (rxBuffer.size() > kMaxLineBytes)
            rxBuffer.clear();
        return false;
    }
    QByteArray line = TrimBlanks(rxBuffer);
    rxBuffer.clear();
    // A control character inside the line (a second line end, a tab, noise) or a status word that
    // is no number: whatever the line is, it is not the instrument's answer to the command.
    if (std::any_of(line.begin(), line.end(),
                    [](char c) { return IsControl(static_cast<unsigned char>(c)); }))
        return false;
    NextWord(line); // the first word is not used
    const QByteArray status = NextWord(line);
    if (!IsStatusWord(status))
        return false;
    refused = ReplyStatus(status) != 0;
    rxLine = refused ? QByteArray() : ' ' + line;
    return true;
}

QByteArray ReplyAssembler::TakeReply() {
    QByteArray reply;
    reply.swap(rxLine);
    return reply;
}

bool ReplyAssembler::TakeRefusal() {
    return std::exchange(refused, false);
}

bool IsStatusWord(const QByteArray &word) {
    qsizetype i = 0;
    while (i < word.size() && std::isspace(static_cast<unsigned char>(word[i])))
        ++i;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        ++i;
    return i < word.size() && word[i] >= '0' && word[i] <= '9';
}

unsigned long ReplyStatus(const QByteArray &word) {
    // QByteArray keeps a terminating zero after its bytes; the word holds no other zero byte.
    return std::strtoul(word.constData(), nullptr, 0);
}

ReportDescriptorInfo ParseReportDescriptor(QByteArrayView descriptor) {
    // Walk the short items of the descriptor, keeping the global report size, count and ID, and
    // add up the bits of the Output main items per report ID.
    ReportDescriptorInfo info;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
    std::vector<std::pair<uint32_t, uint32_t>> stack; // pushed size and count
    std::vector<uint32_t> pushedIds;
    std::map<uint32_t, uint64_t> outputBits;
    qsizetype i = 0;
    while (i < descriptor.size()) {
        const auto prefix = static_cast<uint8_t>(descriptor[i]);
        if (prefix == 0xFE) { // long item: skip it
            if (i + 1 >= descriptor.size())
                break;
            i += 3 + static_cast<uint8_t>(descriptor[i + 1]);
            continue;
        }
        const int sizeCode = prefix & 0x03;
        const int size = sizeCode == 3 ? 4 : sizeCode;
        if (i + size >= descriptor.size())
            break; // an item cut off at the end
        uint32_t value = 0;
        for (int b = 0; b < size; ++b)
            value |= static_cast<uint32_t>(static_cast<uint8_t>(descriptor[i + 1 + b])) << (8 * b);
        switch (prefix & 0xFC) {
        case 0x74: // Report Size
            reportSize = value;
            break;
        case 0x94: // Report Count
            reportCount = value;
            break;
        case 0x84: // Report ID
            reportId = value;
            info.numberedReports = true;
            break;
        case 0xA4: // Push
            stack.emplace_back(reportSize, reportCount);
            pushedIds.push_back(reportId);
            break;
        case 0xB4: // Pop
            if (!stack.empty()) {
                std::tie(reportSize, reportCount) = stack.back();
                reportId = pushedIds.back();
                stack.pop_back();
                pushedIds.pop_back();
            }
            break;
        case 0x90: // Output
            outputBits[reportId] += static_cast<uint64_t>(reportSize) * reportCount;
            break;
        default:
            break;
        }
        i += 1 + size;
    }
    uint64_t largest = 0;
    for (const auto &[id, bits] : outputBits) {
        if ((bits + 7) / 8 > largest) {
            largest = (bits + 7) / 8;
            info.outputReportId = static_cast<uint8_t>(id);
        }
    }
    // The report ID byte is counted whether or not the device numbers its reports.
    if (largest > 0)
        info.outputReportLength = static_cast<int>(std::min<uint64_t>(largest + 1, 0xFFFF));
    return info;
}

int OutputReportLength(QByteArrayView descriptor) {
    return ParseReportDescriptor(descriptor).outputReportLength;
}
