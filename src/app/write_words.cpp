/*
 * Words and colours the end of a write for the operator; a history entry's verification comes from
 * VerificationOf and is worded by VerificationWord.
 */
#include "write_words.h"

QString VerificationWord(const LanguageTexts &texts, Verification verification) {
    switch (verification) {
    case Verification::Same:
        return ReadBackWord(texts, true, WriteOutcome::Done);
    case Verification::Different:
        return ReadBackWord(texts, false, WriteOutcome::Done);
    case Verification::NotRead:
        return ReadBackWord(texts, std::nullopt, WriteOutcome::Done);
    case Verification::NotAsked:
        break;
    }
    return QString();
}

Verification VerificationOf(const HistoryEntry &entry) {
    // Tests that a verdict exists, not its value: a stored false gives Different, while none gives
    // NotRead after a done write, else NotAsked, which has no words.
    if (entry.verified)
        return *entry.verified ? Verification::Same : Verification::Different;
    return entry.outcome == WriteOutcome::Done ? Verification::NotRead : Verification::NotAsked;
}

QColor VerdictColour(StationVerdict verdict) {
    switch (verdict) {
    case StationVerdict::Same:
        return QColor(0xc6, 0xef, 0xc6);
    case StationVerdict::Unverified:
        return QColor(0xff, 0xe4, 0x9c);
    case StationVerdict::Failed:
        break;
    }
    // Failed, like a value outside the enum, ends here in red.
    return QColor(0xf6, 0xb8, 0xb8);
}

QString AboutInstrument(const QString &words, const QString &serial) {
    return serial.isEmpty() ? words : words + QStringLiteral(" (") + serial + u')';
}
