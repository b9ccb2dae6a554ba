/*
 * Builds the status sentence piece by piece: outcome, serial, reason, log error. The verdict
 * colour is a separate mapping that shares no state with it.
 */
#include "write_words.h"

#include "model/message_texts.h"

QString AboutInstrument(const QString &words, const QString &serial) {
    return serial.isEmpty() ? words : words + QStringLiteral(" (") + serial + u')';
}

QString WriteStatusText(const LanguageTexts &texts, const LoggedWriteEnd &end) {
    const WriteResult &result = end.entry.result;
    // Stands for every outcome other than Done; only a finished write goes on to be told by its
    // read-back.
    QString status = Messages().rsUserDataWriteNo;
    if (result.outcome == WriteOutcome::Done) {
        switch (result.readBack) {
        case ReadBack::Different:
            status = Messages().rsWriteDiffers;
            break;
        case ReadBack::NotRead:
            status = Messages().rsReadBackNo;
            break;
        case ReadBack::Same:
        case ReadBack::NotVerified:
            status = Messages().rsUserDataWriteYes;
            break;
        }
    }
    // The serial goes in before the reason is appended, so that the parentheses follow the status
    // words and not the whole sentence.
    status = AboutInstrument(status, end.result.serial);
    // Why, in the words every face uses; for a read-back the status says already that it is not
    // done, so only what cut it short follows.
    const QString instrument = InstrumentNameOf(end.entry.vendor, end.entry.product);
    const QString why =
        result.outcome == WriteOutcome::Done
            ? (result.failure ? FailureWords(texts, *result.failure, instrument) : QString())
            : WhyWords(texts, result, instrument);
    if (!why.isEmpty())
        status += QStringLiteral(": ") + why;
    // Independent of the outcome: a write that is done can still have a log error to tell.
    if (!end.logError.isEmpty())
        status += QStringLiteral(". ") + Messages().rsLogNo + end.logError;
    return status;
}

QColor VerdictColour(StationVerdict verdict) {
    switch (verdict) {
    case StationVerdict::Same:
        return QColor(0xc6, 0xef, 0xc6);
    case StationVerdict::Unverified:
        return QColor(0xff, 0xe4, 0x9c);
    case StationVerdict::Failed:
        // Leaves the switch for the red below, which also serves a value outside the enumerators.
        break;
    }
    return QColor(0xf6, 0xb8, 0xb8);
}
