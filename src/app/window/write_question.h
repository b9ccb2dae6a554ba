#pragma once

// What the window asks before cells go into instruments (Write, and a station run), and the
// table of the differences a compare or a write's read-back found, with the fields named as the
// editor names them.

#include "app/dialogs/window_dialogs.h"
#include "base/codepage.h"
#include "files/language_texts.h"
#include "model/mlist.h"
#include "protocol/cell_compare.h"

#include <vector>

class CellEditor;

// The question before `cells` are written, `where` naming the instruments they go to, with what
// the write will do below it: which of the instrument's `maxCells` cells are cleared, and each
// text that changes on the way because `page` lacks a letter of it.
QString WriteQuestion(const LanguageTexts &texts, const CellEditor &editor,
                      const Measurand_list &cells, uint32_t maxCells, const CodePage &page,
                      const QString &where);

// The differences of a list (the working one, or the one written) from the instrument's: a row
// per field that differs, a cell on one side only said in words.
WindowDialogs::Table DifferencesTable(const LanguageTexts &texts, const CellEditor &editor,
                                      const std::vector<CellDifference> &differences);
