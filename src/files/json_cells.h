#pragma once

#include "base/result.h"
#include "model/mlist.h"

#include <QByteArray>
#include <QString>

// Cells as JSON: an array of objects with the keys coef (five numbers), menuCap, caption, minT,
// maxT, large (0/1), unit and prec. Numbers are written in the shortest form that reads back to
// the same single-precision value.
// A cell on each line of a file, or the whole array on one line (no line break at all, as a line
// of the write log takes it).
enum class JsonLayout { CellPerLine, OneLine };
QByteArray CellsToJson(const Measurand_list &cells, JsonLayout layout = JsonLayout::CellPerLine);

struct JsonValue;

// Reads cells from JSON. Every value goes through its field's setter; a value of the wrong kind
// takes the field's fallback as a malformed .ucd line would. Text that is not a JSON array of
// objects fails, with the reason.
Result<Measurand_list> CellsFromJson(const QByteArray &json);
// The cells of an array already read (a write-log entry's "cells"): each element a cell, through
// the setters; an element that is no object is a cell of default values.
Measurand_list CellsOfJsonArray(const JsonValue &array);
