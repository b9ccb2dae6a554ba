#pragma once

// How a logged write ended, in the words of the language file: the same in station mode, in the
// history of writes and on the records on paper.

#include "language_texts.h"
#include "write_log.h"

#include <optional>

QString OutcomeWord(const LanguageTexts &texts, WriteOutcome outcome);

// Whether the cells written were read back the same (`verified`), different, or not read back
// (nothing); empty for a write that is not done and so was not read back either.
QString ReadBackWord(const LanguageTexts &texts, std::optional<bool> verified,
                     WriteOutcome outcome);
