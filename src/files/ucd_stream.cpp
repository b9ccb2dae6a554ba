/*
 * Splits a device's bytes into lines through a chunk buffer, and builds such lines in memory for
 * writing. readLine takes bytes from position on and calls refill when they run out. Two flags
 * mark the end: ended stops further device reads, while fail is set only when a line is asked for
 * and no byte is left.
 */
#include "ucd_stream.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr qsizetype kChunkBytes = qsizetype{64} * 1024;
} // namespace

UcdReader::UcdReader(QIODevice &device, CodePage page) : device(device), page(std::move(page)) {}

bool UcdReader::refill() {
    if (ended)
        return false;
    buffer.resize(kChunkBytes);
    const qint64 got = device.read(buffer.data(), kChunkBytes);
    if (got < 0)
        error = device.errorString();
    if (got <= 0) {
        buffer.clear();
        ended = true;
        position = 0;
        return false;
    }
    buffer.resize(got);
    position = 0;
    anyBytes = true;
    return true;
}

bool UcdReader::readLine(QByteArray &line) {
    line.resize(0);
    if (fail)
        return false;
    qsizetype total = 0; // bytes of the line, also those beyond the kept part
    char last = 0;
    for (;;) {
        if (position >= buffer.size() && !refill()) {
            if (total == 0) {
                fail = true;
                return false;
            }
            break;
        }
        const char *begin = buffer.constData() + position;
        const qsizetype available = buffer.size() - position;
        const void *found = std::memchr(begin, '\n', static_cast<size_t>(available));
        const qsizetype length = found ? static_cast<const char *>(found) - begin : available;
        if (length > 0) {
            // Once the line is full, room is 0 and nothing more is appended, but total and last
            // still follow the skipped bytes.
            const qsizetype room = kMaxLineBytes - line.size();
            line.append(begin, std::min(length, room));
            last = begin[length - 1];
            total += length;
        }
        position += length;
        if (found) {
            ++position; // the LF
            ++total;    // a line of only LF still counts as read
            // The CR is removed only if the whole line was kept: "ab\r\n" has total 4 and 3 bytes
            // kept, so it becomes "ab". In a shortened line the last kept byte is not that CR. As
            // last outlives a refill, a CR and LF split between two chunks are still matched.
            if (last == '\r' && total - 1 == line.size())
                line.chop(1);
            return true;
        }
    }
    return true;
}

QString UcdReader::readText() {
    readLine(scratch);
    return page.toUnicode(scratch);
}

void UcdWriter::writeLine(const QString &text) {
    out += page.fromUnicode(text);
    out += "\r\n";
}

void UcdWriter::writeAscii(const char *text, qsizetype length) {
    out.append(text, length);
    out += "\r\n";
}
