#pragma once

// The instrument's user-cell command lines, how a write's reply is judged, and the order of the
// lines a write of all cells sends. Pure text work: when the lines are sent is the worker's
// business, how they travel the report framing's.

#include "model/mlist.h"

#include <QString>

#include <cstdint>
#include <vector>

// ":00000000 USERDATA.<cell>.<field> RD\r"
QString ReadCommand(uint32_t cell, uint32_t field);
// ":00000000 USERDATA.<cell>.<field> WR <text>\r"
QString WriteCommand(uint32_t cell, uint32_t field, const QString &text);
// ":00000000 USERDATA.<cell>.8 WR\r"
QString ClearCommand(uint32_t cell);
// ":00000000 USERDATA ST\r"
QString StoreCommand();

// True when the reply to a write reads, trimmed, as exactly the integer 1.
bool IsWriteAccepted(const QString &reply);

// One step of a write of all cells.
struct WriteStep {
    enum class Kind {
        Field,  // a field of a cell; its reply must read as 1
        Clear,  // a cell number above the list is cleared; any reply will do
        Store,  // the cells are stored; any reply will do
        Beyond, // a cell the instrument cannot hold: nothing is sent, the write fails here
    };
    Kind kind;
    QString line;      // the command line; empty for Beyond
    uint32_t cell = 0; // the cell it is about (1-based); 0 for the store
};

// The steps of a write of `cells` into an instrument that holds `maxCells` cells, in order: the
// seven field lines of each cell (a cell beyond `maxCells` ends the cells with a Beyond step),
// a clear line for every cell number above the list up to `maxCells`, then the store line. A
// write that succeeds sends exactly these lines.
std::vector<WriteStep> WriteSteps(const Measurand_list &cells, uint32_t maxCells);
