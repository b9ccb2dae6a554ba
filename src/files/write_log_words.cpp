/*
 * Maps the values of a write result to the fixed words stored in the log and back, and builds the
 * sentences that explain failures and chain problems in a chosen language. Log words come straight
 * from the tables here; sentences are patterns fetched by key from LanguageTexts and completed by
 * filled(). FailureWords gives the clause for what cut a write short, and WhyWords wraps or
 * extends it according to the step, outcome and read-back. Nothing is kept between calls.
 */
#include "write_log_words.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {
// Each value with its log word and its language key.
template <typename Value> struct WordRow {
    Value value;
    const char *text;
    const char *key;
};
// The middle column is what log lines hold, and the scan of the chain accepts a write only if its
// outcome word is found here. Changing a word would stop existing lines from counting as entries.
constexpr WordRow<WriteOutcome> kOutcomes[] = {
    {WriteOutcome::Done, "done", "StationDone"},
    {WriteOutcome::NotDone, "not done", "StationNotDone"},
    {WriteOutcome::Interrupted, "interrupted", "StationInterrupted"},
    {WriteOutcome::MayHaveStored, "may have stored", "StationMayHaveStored"},
};
constexpr WordRow<ReadBack> kReadBacks[] = {
    {ReadBack::Same, "same", "StationSame"},
    {ReadBack::Different, "different", "StationDifferent"},
    {ReadBack::NotRead, "not read", "StationNotRead"},
    {ReadBack::NotVerified, "not verified", "StationNotVerified"},
};

// The row of `value` in `table`; none for a value the table leaves out.
template <typename Value, size_t N>
const WordRow<Value> *rowOf(const WordRow<Value> (&table)[N], Value value) {
    const auto row =
        std::find_if(std::begin(table), std::end(table),
                     [&](const WordRow<Value> &candidate) { return candidate.value == value; });
    // Callers must test for null: the text and word functions answer it with an empty string.
    return row == std::end(table) ? nullptr : row;
}

// The value whose log word is `text`; none for a word the table does not hold.
template <typename Value, size_t N>
std::optional<Value> valueOf(const WordRow<Value> (&table)[N], QStringView text) {
    const auto row =
        std::find_if(std::begin(table), std::end(table), [&](const WordRow<Value> &candidate) {
            // The match is exact, case included: "done" is found, "Done" is not.
            return text == QLatin1String(candidate.text);
        });
    return row == std::end(table) ? std::nullopt : std::optional(row->value);
}

// Each failure kind with the key of its clause. In a clause %1 is the instrument ("instrument
// KALDOR KESTA-9"), %2 the command, %3 the cell, %4 the kind itself, %5 the cells before that
// cell.
struct FailureRow {
    const QString &kind;
    const char *key;
};
// A kind missing here still gets a sentence, since FailureWords falls back to a general pattern.
const FailureRow kFailures[] = {
    {kFailureSilent, "FailureSilent"},
    {kFailureRefused, "FailureRefused"},
    {kFailureNotAccepted, "FailureNotAccepted"},
    {kFailureTooManyCells, "FailureTooManyCells"},
    {kFailureEndedInSilence, "FailureEndedInSilence"},
    {kFailureRemoved, "FailureRemoved"},
    {kFailureStopped, "FailureStopped"},
    {kFailureClosed, "FailureClosed"},
};

QString key(const char *name) {
    return QString::fromLatin1(name);
}

// `pattern` with each %N replaced by the N-th of `values`, in one pass (a value holding "%2"
// stays as it is, and a pattern that leaves out %2 still takes %3 from the third value).
QString filled(const QString &pattern, std::initializer_list<QString> values) {
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Only one digit is read, so "%12" is the first value followed by a 2. A "%0", or a "%" at
        // the very end, is copied as it stands.
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' &&
            pattern[i + 1] <= u'9') {
            const auto n = static_cast<size_t>(pattern[i + 1].unicode() - u'1');
            // A number beyond the values given stays in the text: with two values, "%3" is kept
            // literally.
            if (n < values.size()) {
                out += *(values.begin() + n);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
} // namespace

bool IsSignalFailure(const WriteFailure &failure) {
    return failure.kind.startsWith(u"SIG");
}

QString OutcomeText(WriteOutcome outcome) {
    const auto *row = rowOf(kOutcomes, outcome);
    return row ? QString::fromLatin1(row->text) : QString();
}

QString ReadBackText(ReadBack readBack) {
    const auto *row = rowOf(kReadBacks, readBack);
    return row ? QString::fromLatin1(row->text) : QString();
}

// Unlike the outcome and read-back texts this is never empty: a state not matched above also reads
// "unknown".
QString ClockText(Platform::ClockState state) {
    switch (state) {
    case Platform::ClockState::Synchronized:
        return QStringLiteral("synchronized");
    case Platform::ClockState::Unsynchronized:
        return QStringLiteral("unsynchronized");
    case Platform::ClockState::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

std::optional<WriteOutcome> OutcomeOfText(QStringView text) {
    return valueOf(kOutcomes, text);
}

std::optional<ReadBack> ReadBackOfText(QStringView text) {
    return valueOf(kReadBacks, text);
}

QString OutcomeWord(const LanguageTexts &texts, WriteOutcome outcome) {
    const auto *row = rowOf(kOutcomes, outcome);
    return row ? texts.control(key(row->key)) : QString();
}

QString ReadBackWord(const LanguageTexts &texts, ReadBack readBack) {
    const auto *row = rowOf(kReadBacks, readBack);
    return row ? texts.control(key(row->key)) : QString();
}

QString InstrumentNameOf(const QString &vendor, const QString &product) {
    // Trimming drops the joining space when either part is empty. With both empty the result is
    // empty, which FailureWords takes as an unnamed instrument.
    return (vendor + u' ' + product).trimmed();
}

QString FailureWords(const LanguageTexts &texts, const WriteFailure &failure,
                     const QString &instrument) {
    // The fallback is chosen first and the loop overrides it, so a kind listed in kFailures takes
    // its own clause whatever its prefix.
    const char *pattern = IsSignalFailure(failure) ? "FailureSignal" : "FailureOther";
    for (const FailureRow &row : kFailures) {
        if (row.kind == failure.kind)
            pattern = row.key;
    }
    const QString named =
        instrument.isEmpty()
            ? texts.control(QStringLiteral("FailureInstrumentUnnamed"))
            : filled(texts.control(QStringLiteral("FailureInstrument")), {instrument});
    // The order here fixes what %1 to %5 mean in every failure clause. A failure at cell 5 gives 5
    // for %3 and 4 for %5; at cell 0 the clamp gives 0 for %5 rather than -1.
    return filled(texts.control(key(pattern)),
                  {named, failure.command, QString::number(failure.cell), failure.kind,
                   QString::number(std::max(0, failure.cell - 1))});
}

QString WhyWords(const LanguageTexts &texts, const WriteResult &result, const QString &instrument) {
    // Only what is known is said: a line written before failures were kept says nothing of why.
    if (!result.failure)
        return QString();
    const QString cut = FailureWords(texts, *result.failure, instrument);
    // This test comes before the outcome switch, so a failure in the step before the write is
    // worded the same way whatever the outcome.
    if (result.failure->step == kStepBefore)
        return filled(texts.control(QStringLiteral("BeforeNotRead")), {cut});
    auto joined = [&](const char *clause) {
        return cut + QStringLiteral("; ") + texts.control(key(clause));
    };
    switch (result.outcome) {
    case WriteOutcome::MayHaveStored:
        return joined("WriteMayHaveStored");
    case WriteOutcome::NotDone:
    // The refused store is told apart by cell 0 in the write step. A refusal at cell 3 names a
    // cell and takes the general clause that nothing was stored.
    case WriteOutcome::Interrupted:
        // A store the instrument refused stored nothing either, and says so.
        if (result.failure && result.failure->step == kStepWrite &&
            result.failure->kind == kFailureRefused && result.failure->cell == 0)
            return joined("WriteStoreRefused");
        return joined("WriteNothingStored");
    case WriteOutcome::Done:
        break;
    }
    // Reached for a write that was done: its failure is mentioned only if the cells were not read
    // back. With any other read-back the answer is empty although a failure is set.
    if (result.readBack == ReadBack::NotRead)
        return filled(texts.control(QStringLiteral("ReadBackNotDone")), {cut});
    return QString();
}

QString ChainProblemWords(const LanguageTexts &texts, const LogChainProblem &problem) {
    // Damaged is the starting choice, so its case below only leaves the switch.
    const char *pattern = "ChainDamaged";
    switch (problem.kind) {
    case LogChainProblem::Kind::Break:
        pattern = "ChainBreak";
        break;
    case LogChainProblem::Kind::Unlinked:
        pattern = "ChainUnlinked";
        break;
    case LogChainProblem::Kind::CutAtEnd:
        pattern = "ChainCutAtEnd";
        break;
    case LogChainProblem::Kind::Damaged:
        break;
    }
    return filled(texts.control(key(pattern)), {QString::number(problem.line)});
}

QString NotChainedWords(const LanguageTexts &texts) {
    return texts.control(QStringLiteral("ChainNotChained"));
}

QStringList ChainProblemLines(const LanguageTexts &texts, const LogChainCheck &check) {
    QStringList lines;
    for (const LogChainProblem &problem : check.problems)
        lines << ChainProblemWords(texts, problem);
    // The count can exceed the problems kept in the list: with a count of 25 and 20 kept, 20 lines
    // are followed by one that says 5 more. The size is cast to a signed type so that the
    // difference can be compared with zero.
    const qint64 more = check.problemCount - static_cast<qint64>(check.problems.size());
    if (more > 0)
        lines << filled(texts.control(QStringLiteral("ChainMore")), {QString::number(more)});
    // Independent of the problems above: it adds its line even when the list is empty.
    if (check.notChained())
        lines << NotChainedWords(texts);
    return lines;
}

QString EntryChainWords(const LanguageTexts &texts, const EntryChain &chain) {
    switch (chain.verdict) {
    case EntryChain::Verdict::Whole:
        return texts.control(QStringLiteral("ReportChainWhole"));
    case EntryChain::Verdict::Broken:
        return filled(texts.control(QStringLiteral("ReportChainBroken")),
                      {ChainProblemWords(texts, chain.problem)});
    case EntryChain::Verdict::NotChained:
        return texts.control(QStringLiteral("ReportChainNone"));
    case EntryChain::Verdict::BeforeChain:
        return texts.control(QStringLiteral("ReportChainBefore"));
    case EntryChain::Verdict::Unchecked:
        // Shares the final return, so a verdict matched by no case is also reported as unchecked,
        // never as whole.
        break;
    }
    return texts.control(QStringLiteral("ReportChainUnchecked"));
}
