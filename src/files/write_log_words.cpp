#include "write_log_words.h"

QString OutcomeWord(const LanguageTexts &texts, WriteOutcome outcome) {
    switch (outcome) {
    case WriteOutcome::Done:
        return texts.control(QStringLiteral("StationDone"));
    case WriteOutcome::Interrupted:
        return texts.control(QStringLiteral("StationInterrupted"));
    case WriteOutcome::NotDone:
        break;
    }
    return texts.control(QStringLiteral("StationNotDone"));
}

QString ReadBackWord(const LanguageTexts &texts, std::optional<bool> verified,
                     WriteOutcome outcome) {
    if (verified)
        return texts.control(*verified ? QStringLiteral("StationSame")
                                       : QStringLiteral("StationDifferent"));
    return outcome == WriteOutcome::Done ? texts.control(QStringLiteral("StationNotRead"))
                                         : QString();
}
