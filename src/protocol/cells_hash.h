#pragma once

// What identifies a list of cells to an approval: the SHA-256 of the command lines a write of the
// cells sends for the cells themselves, byte for byte as `lines` prints them (each line with its
// CR, then a line feed), without the lines that clear later cells and the store command. The same
// cells from a .ucd or a .json file give the same hash, a file renamed keeps it, and one field
// changed as the instrument would hold it does not.

#include "base/codepage.h"
#include "model/mlist.h"

#include <QString>

// The hash in lower-case hex, the texts in `page`.
QString CellsHash(const Measurand_list &cells, const CodePage &page);
