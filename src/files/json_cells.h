#pragma once

// Cells as JSON, written and read: the CLI's .json cell files (and '-' with --format json) and
// the cells of a write-log line.

#include "base/result.h"
#include "cell_reading.h"
#include "model/mlist.h"

#include <QByteArray>
#include <QString>

class JsonStream;
class JsonWriter;

// Cells as JSON: an array of objects with the keys coef (five numbers), menuCap, caption, minT,
// maxT, large (0/1), unit and prec. Numbers are written in the shortest form that reads back to
// the same single-precision value.
// A cell on each line of a file, or the whole array on one line (no line break at all, as a line
// of the write log takes it).
enum class JsonLayout { CellPerLine, OneLine };
QByteArray CellsToJson(const Measurand_list &cells, JsonLayout layout = JsonLayout::CellPerLine);
// One cell as an object, into `json` (a write-log line's cells).
void WriteJsonCell(JsonWriter &json, const Measurand &cell);

// Reads cells from JSON, our own format, strictly: a field that is present but of another kind
// than it should be, no number within single precision, not a whole number where one is meant
// (large, prec), or a coef that is not five numbers refuses the whole text, naming the cell and
// the field. A missing field takes a new cell's default; a member of another name is passed over.
// A value outside its field's limits is brought within them by the setter and noted in `notes`.
// Text that is not a JSON array of objects fails, with the reason.
Result<Measurand_list> CellsFromJson(const QByteArray &json, FieldNotes *notes = nullptr);
// The same for the array that comes next in `json` (a write-log entry's "cells"); on a failure
// the stream has failed, with the reason.
bool ReadJsonCells(JsonStream &json, Measurand_list &cells, FieldNotes *notes = nullptr);
