#pragma once

// The one table of words for how a write ended, and for what a check of the log's chain found. Each
// outcome, read-back and failure has the word the write log keeps (fixed and English: the log
// lines, the CLI and CSV print it whatever the language) and the key of its words in the language
// file (the window, the history of writes and the records on paper). A face never words a write's
// result on its own: it asks here, so the same write reads the same everywhere.

#include "base/platform.h"
#include "language_texts.h"
#include "write_log_chain.h"
#include "write_result.h"

#include <QStringView>

#include <optional>

// The log's words: "done", "not done", "interrupted", "may have stored"; "same", "different",
// "not read", "not verified".
QString OutcomeText(WriteOutcome outcome);
QString ReadBackText(ReadBack readBack);
// The value of a log word; nothing for a word that is none of them.
std::optional<WriteOutcome> OutcomeOfText(QStringView text);
std::optional<ReadBack> ReadBackOfText(QStringView text);

// The log's word for the writer's clock: "synchronized", "unsynchronized", "unknown".
QString ClockText(Platform::ClockState state);

// The same in the words of the language file.
QString OutcomeWord(const LanguageTexts &texts, WriteOutcome outcome);
QString ReadBackWord(const LanguageTexts &texts, ReadBack readBack);

// What cut the write short, as a clause: "instrument KALDOR KESTA-9 did not answer
// ':00000000 USERDATA ST' within 500 ms", "stopped by SIGINT". `instrument` names the instrument
// ("KALDOR KESTA-9").
QString FailureWords(const LanguageTexts &texts, const WriteFailure &failure,
                     const QString &instrument);

// Why a write did not end done and the same, as a clause after the outcome: what cut it short and
// what the instrument was left holding ("…; nothing was stored", "…; the instrument may have
// stored the cells all the same; read them back to see"), or why its cells were not read back
// ("reading the cells back is not done: …"). Empty for a write that is done and whose read-back,
// if any, was whole.
QString WhyWords(const LanguageTexts &texts, const WriteResult &result, const QString &instrument);

// One problem of the chain of entries: "line 4: the chain breaks: …".
QString ChainProblemWords(const LanguageTexts &texts, const LogChainProblem &problem);
// A log none of whose lines holds a link: "not chained: …".
QString NotChainedWords(const LanguageTexts &texts);
// Every problem a check kept, one per line, then "and M more" for those it only counted, then
// whether the log is chained; empty for a whole chain.
QStringList ChainProblemLines(const LanguageTexts &texts, const LogChainCheck &check);

// What the chain says of one entry, as a record of it states: whole up to it, where it breaks,
// not chained at all, or not yet checked.
QString EntryChainWords(const LanguageTexts &texts, const EntryChain &chain);

// The instrument as the words above name it: "VENDOR PRODUCT".
QString InstrumentNameOf(const QString &vendor, const QString &product);
