#include "cells_hash.h"

#include "base/sha256.h"
#include "commands.h"

QString CellsHash(const Measurand_list &cells, const CodePage &page) {
    Sha256 hash;
    // As many cells as the list holds: no cell beyond it is cleared, none is too many.
    for (const WriteStep &step : WriteSteps(cells, cells.count())) {
        if (step.kind == WriteStep::Kind::Field)
            hash.add(page.fromUnicode(step.line) + '\n');
    }
    return Sha256::hex(hash.digest());
}
