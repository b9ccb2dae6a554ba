#pragma once

// What the records on paper say of one write-log entry, in the words of the language file: the
// record of an entry and the trail of the log both take them from here, so that they say it
// alike. Every text from the log shows with its control characters escaped.

#include "files/language_texts.h"
#include "files/write_log.h"

#include <QString>
#include <QStringList>

#include <optional>

class PageFlow;

// "Write", "Restore" (a write that puts back what an older write found) or "Approval".
QString EntryKindWord(const LanguageTexts &texts, const WriteLogEntry &entry);

// The entry's time as the writer's clock showed it, with that clock's offset from UTC.
QString EntryTimeText(const WriteLogEntry &entry);

// Whether the writer's clock was kept synchronised; empty when that is not known.
QString EntryClockLine(const LanguageTexts &texts, const WriteLogEntry &entry);

// The instrument written into, and whether it was the simulated one; nothing for an approval.
QStringList EntryInstrumentLines(const LanguageTexts &texts, const WriteLogEntry &entry);

// What the entry did and why. A write: its station run, the entry whose cells it puts back, the
// reason given, the outcome and read-back, and why it did not end whole. An approval: what it
// says, who signed it and the hash of the cells it names, and the reason given.
QStringList EntryOutcomeLines(const LanguageTexts &texts, const WriteLogEntry &entry);

// What a write changed (`changes`: one line per field, cell added or cell cleared, as
// ChangeLine words them; nothing when what the instrument held before is not known) added to
// `flow` within `width` from `left`: a heading and the lines under it, or the sentence that says
// nothing changed, or that it is not known.
void AddEntryChanges(PageFlow &flow, const LanguageTexts &texts,
                     const std::optional<QStringList> &changes, double left, double width);
