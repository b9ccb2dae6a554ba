/*
 * Walks the log in chunks, hashes each line and compares the hash with the `prev` of the line
 * after it. `readOn` splits the bytes into lines and hands those with a line end to `lineRead`,
 * which judges them and updates `check`; `result` gives a copy of that with an unended last line
 * added. The checker keeps its place between calls, so a later `readOn` goes on after the last
 * ended line. `EntryChainOf` turns a check into a verdict on one entry.
 */
#include "write_log_chain.h"

#include "file_io.h"
#include "write_log.h"
#include "write_log_reader.h"

#include <algorithm>

namespace {
constexpr qint64 kChunkBytes = qint64{1} << 20;
} // namespace

// The count goes on when the list is full: 12 problems give a `problemCount` of 12 and the first
// 10 in `problems`.
void LogChainChecker::problem(LogChainProblem::Kind kind, qint64 line, qint64 offset) {
    ++check.problemCount;
    if (check.problems.size() < kKeptChainProblems)
        check.problems.push_back({kind, line, offset});
}

void LogChainChecker::lineRead(QByteArrayView bytes, bool tooLong, const Sha256::Digest &digest,
                               qint64 offset) {
    const qint64 number = ++check.lines;
    // Only what the chain needs is read: the cells are passed over, not made.
    const LogLink link = tooLong ? LogLink() : WriteLogLinkOf(bytes);
    if (!link.entry) {
        problem(LogChainProblem::Kind::Damaged, number, offset);
    } else {
        ++check.entries;
        if (link.prev) {
            if (!check.chained)
                check.chainStart = offset;
            check.chained = true;
            // The first line links to nothing, another to the line before it as it stands.
            if (number == 1 ? !link.prev->isEmpty() : link.prev != before)
                problem(LogChainProblem::Kind::Break, number, offset);
        } else if (check.chained) {
            problem(LogChainProblem::Kind::Unlinked, number, offset);
        }
    }
    // The digest comes from the caller because `bytes` is empty for a line too long to keep.
    before = Sha256::hex(digest);
    check.newest = *before;
}

Result<LogChainChecker::Reading> LogChainChecker::readOn(const QString &path,
                                                         const std::stop_token &stopping,
                                                         const LineSeen &seen) {
    auto fail = [&path](const QString &reason) { return Error{FileReadError(path, reason)}; };
    const OpenLog log(path);
    if (!log.fd())
        return fail(log.fd().error());
    // Taken once, as the bound of this reading: what is appended meanwhile waits for the next
    // call.
    const qint64 size = log.size();
    QByteArray chunk;
    auto readAt = [&](qint64 at, qint64 length) {
        int error = 0;
        log.read(at, length, chunk, error);
        return error;
    };
    // The log still holds the last line read, as it was read.
    if (size < readEnd)
        return Reading::Rewritten;
    // The digest leaves out the line end, so that byte is compared by itself: for "abc\n" at
    // offset 10, `readEnd` is 14, bytes 10 to 12 are hashed and byte 13 must be the line end.
    if (lastOffset >= 0) {
        Sha256 again;
        for (qint64 at = lastOffset; at < readEnd - 1; at += kChunkBytes) {
            if (int error = readAt(at, std::min(kChunkBytes, readEnd - 1 - at)); error != 0)
                return fail(SystemError(error));
            again.add(chunk);
        }
        if (int error = readAt(readEnd - 1, 1); error != 0)
            return fail(SystemError(error));
        if (again.digest() != lastDigest || chunk != "\n")
            return Reading::Rewritten;
    }
    cutTail.reset();

    Sha256 hash;
    QByteArray kept; // a line that goes on past its chunk, while it is short enough to be an entry
    bool tooLong = false;
    qint64 lineStart = readEnd;
    for (qint64 at = readEnd; at < size;) {
        // Asked once per chunk. The members describe ended lines only, so a later call can start
        // again at `readEnd`.
        if (stopping.stop_requested())
            return Reading::Stopped;
        if (int error = readAt(at, std::min(kChunkBytes, size - at)); error != 0)
            return fail(SystemError(error));
        if (chunk.isEmpty())
            break; // cut back meanwhile
        QByteArrayView rest(chunk);
        const qint64 chunkAt = at;
        at += chunk.size();
        for (qsizetype lineEnd = rest.indexOf('\n'); lineEnd >= 0; lineEnd = rest.indexOf('\n')) {
            const QByteArrayView piece = rest.first(lineEnd);
            hash.add(piece);
            // A line that lies within one chunk is used in place, without a copy into `kept`.
            const bool whole = kept.isEmpty() && !tooLong;
            if (!whole && !tooLong)
                kept.append(piece);
            const Sha256::Digest digest = hash.digest();
            tooLong = tooLong || kept.size() > kLongestLogLine;
            const QByteArrayView bytes = whole ? piece : QByteArrayView(kept);
            lineRead(bytes, tooLong, digest, lineStart);
            if (seen)
                seen(tooLong ? QByteArrayView() : bytes, check.lines, lineStart);
            rest = rest.sliced(lineEnd + 1);
            // With a chunk "ab\ncd\n" read at 0, three bytes remain after the first line, so
            // `readEnd` becomes 0 + (6 - 3) = 3.
            readEnd = chunkAt + (chunk.size() - rest.size());
            lastOffset = lineStart;
            lastDigest = digest;
            lineStart = readEnd;
            kept.clear();
            tooLong = false;
        }
        hash.add(rest);
        if (!tooLong) {
            kept.append(rest);
            if (kept.size() > kLongestLogLine) {
                kept.clear();
                tooLong = true;
            }
        }
    }
    if (lineStart < size) {
        // A last line without its line end: cut short, as it stands now.
        const qint64 number = check.lines + 1;
        // Kept out of `check`, since the same bytes are read again next time and would otherwise
        // be counted twice.
        cutTail = LogChainProblem{LogChainProblem::Kind::CutAtEnd, number, lineStart};
        cutTailHash = Sha256::hex(hash.digest());
        if (seen)
            seen(tooLong ? QByteArrayView() : QByteArrayView(kept), number, lineStart);
    }
    return Reading::Read;
}

LogChainCheck LogChainChecker::result() const {
    LogChainCheck shown = check;
    if (cutTail) {
        ++shown.lines;
        ++shown.problemCount;
        if (shown.problems.size() < kKeptChainProblems)
            shown.problems.push_back(*cutTail);
        shown.newest = cutTailHash;
    }
    return shown;
}

Result<LogChainCheck> CheckWriteLogChain(const QString &path, const std::stop_token &stopping) {
    LogChainChecker checker;
    const Result<LogChainChecker::Reading> read = checker.readOn(path, stopping);
    if (!read)
        return Error{read.error()};
    return checker.result();
}

// Problems stand in line order, so the first one decides: for an entry at 100 with the next line
// at 250, a problem at 250 gives Broken, one at 400 does not.
EntryChain EntryChainOf(const LogChainCheck &check, qint64 entryOffset, qint64 nextOffset) {
    EntryChain said;
    if (const LogChainProblem *first = check.first(); first && first->offset <= nextOffset) {
        said.verdict = EntryChain::Verdict::Broken;
        said.problem = *first;
    } else if (check.notChained()) {
        said.verdict = EntryChain::Verdict::NotChained;
    } else if (check.chainStart < 0 || entryOffset < check.chainStart) {
        said.verdict = EntryChain::Verdict::BeforeChain;
    } else {
        said.verdict = EntryChain::Verdict::Whole;
    }
    return said;
}
