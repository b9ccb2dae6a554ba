#pragma once

// How a write ended, in the operator's words and colours: the window's status, station mode and
// the history of writes. The words themselves come from the one table (files/write_log_words.h).

#include "files/language_texts.h"
#include "files/write_log_words.h"
#include "jobs/logged_write.h"
#include "jobs/station.h"

#include <QColor>

// The status words of a job's outcome with the serial of the instrument it was about after them,
// in parentheses ("Writing is done (00417)"); as they are when the serial is not known.
QString AboutInstrument(const QString &words, const QString &serial);

// The window's status after a write: how it ended, about its instrument, and why when it did not
// end done and whole ("Writing is not done (00417): instrument KALDOR KESTA-9 refused '…';
// nothing was stored"); a log that could not take its line is told after it.
QString WriteStatusText(const LanguageTexts &texts, const LoggedWriteEnd &end);

// A light background under dark text, readable in any theme; the words say the same.
QColor VerdictColour(StationVerdict verdict);
