#pragma once

// How a write ended, in the operator's words and colours: the same in station mode and in the
// history of writes.

#include "files/language_texts.h"
#include "files/write_log_words.h"
#include "jobs/station.h"
#include "jobs/write_history.h"

#include <QColor>

// Empty for a write that was not read back because it is not done.
QString VerificationWord(const LanguageTexts &texts, Verification verification);
// How a logged write's cells were read back: a done write without a verification was not read.
Verification VerificationOf(const HistoryEntry &entry);
// The status words of a job's outcome with the serial of the instrument it was about after them,
// in parentheses ("Writing is done (00417)"); as they are when the serial is not known.
QString AboutInstrument(const QString &words, const QString &serial);

// A light background under dark text, readable in any theme; the words say the same.
QColor VerdictColour(StationVerdict verdict);
