#include "write_log_chain.h"

#include "write_log.h"
#include "write_log_reader.h"

Result<LogChainCheck> CheckWriteLogChain(const QString &path, const std::atomic<bool> *stopping) {
    LogChainCheck check;
    std::optional<QString> before; // the hash of the line before; nothing after a too-long line
    bool chained = false;          // a line with a link has been seen: every line needs one
    qint64 lastEnd = 0;            // where the last line read ends
    // The first line of a kind of problem, and where it begins.
    auto first = [](qint64 &line, qint64 &at, qint64 number, qint64 offset) {
        if (line == 0) {
            line = number;
            at = offset;
        }
    };
    const Result<LogLinesRead> read = ReadLogLinesFrom(
        path, 0,
        [&](QByteArrayView line, qint64 offset) {
            if (stopping && *stopping)
                return false;
            ++check.lines;
            lastEnd = offset + line.size();
            // Only what the chain needs is read: the cells are passed over, not made.
            const LogLink link = WriteLogLinkOf(line);
            if (!link.entry) {
                first(check.damagedAt, check.damagedOffset, check.lines, offset);
            } else {
                ++check.entries;
                if (link.prev) {
                    chained = true;
                    // The first line links to nothing, another to the line before it (unless
                    // that was too long to hash: it is told as damaged).
                    if (check.lines == 1 ? !link.prev->isEmpty() : before && *link.prev != *before)
                        first(check.breakAt, check.breakOffset, check.lines, offset);
                } else if (chained) {
                    first(check.breakAt, check.breakOffset, check.lines, offset);
                }
            }
            before = LogLineHash(line);
            check.newest = *before;
            return true;
        },
        true, qint64{1} << 20,
        [&](qint64 offset) {
            ++check.lines;
            first(check.damagedAt, check.damagedOffset, check.lines, offset);
            before.reset();
        });
    if (!read)
        return Error{read.error()};
    // An unfinished last line was handed too: it ends after the last line end found.
    check.cutAtEnd = check.lines > 0 && lastEnd >= read->end;
    return check;
}
