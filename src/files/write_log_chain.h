#pragma once

// The write log's chain checked: each line holds, as `prev`, the hash of the line before it, so a
// line changed, removed, inserted or moved afterwards shows where the chain breaks. The check
// reads on past every problem and tells each, in line order; it reads a log of any size in
// bounded memory, hashing every line whole whatever its length.

#include "base/result.h"
#include "base/sha256.h"

#include <QString>

#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

// One thing wrong with the chain, at the line (counted from 1) that begins at `offset`.
struct LogChainProblem {
    enum class Kind {
        // The line is no entry (cut short by a crash, damaged, too long to be one). Its own link
        // is not checked; the next line's is, against its bytes as they stand.
        Damaged,
        // Its link is not the hash of the line before it (or, in the first line, not empty): it
        // was changed, inserted or moved, or the line before it was changed or removed.
        Break,
        // It holds no link although a line before it does.
        Unlinked,
        // The last line has no line end: an append did not end.
        CutAtEnd,
    };
    Kind kind = Kind::Damaged;
    qint64 line = 0;
    qint64 offset = 0;
};

// How many problems a check keeps (with their lines); it counts them all.
inline constexpr size_t kKeptChainProblems = 10;

struct LogChainCheck {
    size_t entries = 0; // lines that are entries
    qint64 lines = 0;   // lines read, a last line without its line end included
    QString newest;     // the hash of the last line; "" for an empty log
    // A line holds a link. Lines before the first that does were written before the entries were
    // chained: the chain starts after them. A log whose lines all lack one is not chained.
    bool chained = false;
    qint64 chainStart = -1; // where the first line with a link begins (-1: none)
    // The first problems, in line order, and how many there are in all.
    std::vector<LogChainProblem> problems;
    qint64 problemCount = 0;

    bool notChained() const { return lines > 0 && !chained; }
    bool whole() const { return problemCount == 0 && !notChained(); }
    // The first problem, when there is one.
    const LogChainProblem *first() const { return problems.empty() ? nullptr : &problems.front(); }
};

// Checks a log from its first line, and goes on from where it stopped when the log has grown
// (the history of writes follows a log so).
class LogChainChecker {
public:
    enum class Reading {
        Read,      // every whole line up to the log's end (an unended last line included)
        Rewritten, // the log no longer holds the lines read as they were read: check it anew
        Stopped,   // a stop was asked for: what was found so far is no verdict on the log
    };

    // Each line as it is checked: its bytes (empty for a line too long to keep), its number
    // and where it begins; a last line without its line end too.
    using LineSeen = std::function<void(QByteArrayView bytes, qint64 number, qint64 offset)>;

    // Reads on from where the last reading stopped to the end of what the log holds whole now
    // (WholeLogSize). A last line without its line end counts as cut short, and is read again
    // the next time (an append that comes after it ends it first). Before it goes on, the last
    // line read is hashed again: when it changed, or the log is shorter, the reading is
    // Rewritten and nothing more is checked. A stop asked for through `stopping` meanwhile ends
    // the reading at the next line (Stopped); the default token never asks. `seen`, when given,
    // sees each line read.
    Result<Reading> readOn(const QString &path, const std::stop_token &stopping = {},
                           const LineSeen &seen = nullptr);

    // What the lines read so far show.
    LogChainCheck result() const;
    // Where the reading stopped: the end of the last line with its line end.
    qint64 end() const { return readEnd; }

private:
    void lineRead(QByteArrayView bytes, bool tooLong, const Sha256::Digest &digest, qint64 offset);
    void problem(LogChainProblem::Kind kind, qint64 line, qint64 offset);

    LogChainCheck check;
    std::optional<QString> before; // the hash of the line before the next; none before the first
    qint64 readEnd = 0;
    // The last line read with its line end: where it begins and its hash, to see whether the log
    // still holds it as it was.
    qint64 lastOffset = -1;
    Sha256::Digest lastDigest{};
    // A last line without its line end, as it stood at the last reading.
    std::optional<LogChainProblem> cutTail;
    QString cutTailHash;
};

// Checks the chain of the log at `path` as it is now. A stop asked for through `stopping`
// meanwhile ends the check at the next line (what it found so far is no verdict on the log).
Result<LogChainCheck> CheckWriteLogChain(const QString &path, const std::stop_token &stopping = {});

// What the chain says of one entry of a checked log.
struct EntryChain {
    enum class Verdict {
        Unchecked,   // no check of the log is known
        Whole,       // no problem up to the entry and the line after it
        Broken,      // `problem`, the first, lies at or before the line after the entry (a
                     // changed line shows in the next line's link)
        NotChained,  // no line of the log holds a link
        BeforeChain, // the entry comes before the first line with a link
    };
    Verdict verdict = Verdict::Unchecked;
    LogChainProblem problem;
};

// The verdict of `check` on the entry whose line begins at `entryOffset` and whose next line
// begins at `nextOffset` (the log's end when it is the last).
EntryChain EntryChainOf(const LogChainCheck &check, qint64 entryOffset, qint64 nextOffset);
