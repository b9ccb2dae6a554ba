#pragma once

// The cells as the instrument is sent them: each text in the instrument's code page, where a
// letter the code page lacks travels as '?' (the instrument can hold nothing else). The write
// log, the read-back's comparison and the records hold the cells so; the operator is told of each
// text that changes on the way before the write.

#include "base/codepage.h"
#include "model/mlist.h"
#include "protocol/cell_compare.h"

#include <vector>

// `cells` with their texts as `page` carries them.
Measurand_list CellsAsSent(const Measurand_list &cells, const CodePage &page);

// Each text of `cells` that `page` cannot carry as it is: the field, the text as typed (a) and as
// the instrument will hold it (b).
std::vector<CellDifference> TextsChangedOnTheWay(const Measurand_list &cells, const CodePage &page);

// "cell 1 caption: 'Süße' will be stored as 'S??e' (windows-1251)".
QString TextChangedLine(const CellDifference &change, const CodePage &page);
