#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

// The line transport of the instrument, as pure functions of bytes.
//
// A command line travels in output reports of the device's output report length L: byte 0 is
// the report ID 0, bytes 1..L-1 carry the next L-1 bytes of the line. A reply line arrives in
// input reports whose text ends at the first zero byte; it is complete at a CR or LF anywhere.

// The reports that carry `line` (already in the code page) to a device whose output report
// length is `reportLength` (report ID byte included, at least 2); byte 0 of each is `reportId`,
// 0 for a device that does not number its reports (the instrument's case). One buffer serves every
// report of the command and is not cleared between reports, so the last report repeats the tail
// of the one before after its share of the line; the instrument reads a line up to its CR.
std::vector<QByteArray> OutputReports(const QByteArray &line, uint16_t reportLength,
                                      uint8_t reportId = 0);

// The smallest output report length that leaves room for text.
inline constexpr int kMinOutputReportLength = 2;

// The reply side: rxBuffer gathers the text of input reports until a line is complete; the line's
// status word is judged and the reply text left in rxLine, the one-line reply slot. A line that is
// no reply line (its status word does not begin with a number, or it holds a control character
// other than its line end) is no answer at all: it changes neither the slot nor the refusal.
//
// Threads: used only on the thread that owns the device (the window's).
class ReplyAssembler {
public:
    // Bytes kept while no line end has come; a longer run of garbage is dropped so that a device
    // that never ends its line cannot fill memory.
    static constexpr qsizetype kMaxLineBytes = qsizetype{64} * 1024;

    // Appends the text of one input report; true when it completed a reply line (a refusal
    // included; a line that is no reply line does not count).
    bool HidDeviceData(QByteArrayView data);
    // Returns the reply slot and empties it; the empty text means no reply.
    QByteArray TakeReply();
    // True once after the last complete line was an error reply (status not 0), whose slot stays
    // empty: the instrument has answered, with a refusal.
    bool TakeRefusal();
    // Called when a command is sent: a reply that came for an earlier command is dropped, so it
    // can never be taken for the new command's, and so are the bytes of one still arriving (the
    // rest of a late reply would otherwise complete a line that reads as the new command's
    // answer). What the framing knows of a line end already seen stays: an LF that follows a CR
    // sent before the command is still that line's end, not a blank line.
    void CommandSent() {
        rxLine.clear();
        rxBuffer.clear();
        refused = false;
    }

    const QByteArray &buffer() const { return rxBuffer; }
    const QByteArray &slot() const { return rxLine; }

private:
    QByteArray rxBuffer;
    QByteArray rxLine;
    bool refused = false;
    // The last report ended its text with the CR that completed a line: an LF at the start of the
    // next report belongs to that line end, not to a blank line of its own.
    bool endedOnCR = false;
};

// True when a status word begins with a number: optional white space and sign, then a digit.
bool IsStatusWord(const QByteArray &word);

// The status word of a reply, read like C's strtoul with base 0: leading white space, an
// optional sign, decimal digits, octal after a leading 0, hexadecimal after 0x; a word that
// does not begin with a number reads as 0.
unsigned long ReplyStatus(const QByteArray &word);

// What the program needs of a HID report descriptor.
struct ReportDescriptorInfo {
    // The largest output report plus the report ID byte; 0 when there is no output report.
    int outputReportLength = 0;
    // The report ID of that output report; 0 when the device does not number its reports.
    uint8_t outputReportId = 0;
    // The device numbers its reports (Report ID items): input data then begins with the ID.
    bool numberedReports = false;
};
ReportDescriptorInfo ParseReportDescriptor(QByteArrayView descriptor);
int OutputReportLength(QByteArrayView descriptor);
