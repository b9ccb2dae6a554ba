#pragma once

// How a write into the instrument ended, as one value: what the instrument was left holding, how
// its cells were read back, what cut the write short and whether the instrument was the simulated
// one. The write's line in the write log keeps it whole, and every face (the window's status and
// station rows, the CLI's write and station, the log's table and CSV, the history of writes, the
// records on paper) reads it and takes its words from one table (write_log_words.h).

#include <QString>

#include <optional>

// What the instrument holds after the write.
enum class WriteOutcome {
    Done,          // every command answered and every field accepted, the cells stored
    NotDone,       // nothing stored: refused, or cut before the store command went out
    Interrupted,   // a signal, the operator or the program's end cut it before the store command
    MayHaveStored, // the store command went out and no answer came: it may hold the new cells
};

// How the cells were read back after the write.
enum class ReadBack {
    Same,        // the instrument holds the cells written
    Different,   // it holds other cells
    NotRead,     // a read-back was asked and is not whole, or the write is not done
    NotVerified, // no read-back was asked
};

// What cut a write short, in the words the log keeps (the CLI's): the step it was in, the
// command it was at and how that command went.
struct WriteFailure {
    QString step;    // one of the kStep… words
    QString command; // the command line without its CR; empty when none was at stake
    QString kind;    // one of the kFailure… words, or a signal's name ("SIGINT")
    // The cell the command was about (1-based; 0 for none): where a list read back ended, or
    // the first cell beyond those the instrument holds.
    int cell = 0;

    bool operator==(const WriteFailure &other) const = default;
};

// The steps a write goes through: what the instrument held is read first, then the cells are
// written, then read back.
inline const QString kStepBefore = QStringLiteral("before");
inline const QString kStepWrite = QStringLiteral("write");
inline const QString kStepReadBack = QStringLiteral("read-back");

// How a command went wrong, or what cut the write short.
inline const QString kFailureSilent = QStringLiteral("silent");            // no answer in time
inline const QString kFailureRefused = QStringLiteral("refused");          // an error reply
inline const QString kFailureNotAccepted = QStringLiteral("not accepted"); // a reply that is not 1
inline const QString kFailureTooManyCells = QStringLiteral("too many cells"); // nothing sent for it
inline const QString kFailureEndedInSilence =
    QStringLiteral("ended in silence");                           // a list read back
inline const QString kFailureRemoved = QStringLiteral("removed"); // the instrument went away
inline const QString kFailureStopped = QStringLiteral("stopped"); // the operator stopped it
inline const QString kFailureClosed = QStringLiteral("closed");   // the program ended meanwhile

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::NotDone;
    ReadBack readBack = ReadBack::NotRead;
    // What cut it short: the write itself (not done, interrupted, may have stored) or its
    // read-back (done, not read); nothing when nothing did.
    std::optional<WriteFailure> failure;
    // Written into the simulated instrument, not into one attached to the machine.
    bool simulated = false;

    bool operator==(const WriteResult &other) const = default;
};

// The failure's kind is a signal's name: the program was asked to end.
bool IsSignalFailure(const WriteFailure &failure);
