/*
 * Erases a cell only after a bounds test, since erasing at end() is undefined.
 */
#include "mlist.h"

void Measurand_list::removeAt(size_t index) {
    if (index < cells.size())
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(index));
}
