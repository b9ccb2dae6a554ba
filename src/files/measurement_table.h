#pragma once

// A table of measurements, as typed, pasted from a spreadsheet or read from a text or CSV file:
// one point per line, its density and its value.

#include "base/result.h"
#include "model/polynomial_fit.h"

#include <QString>

#include <optional>
#include <vector>

// Reads the points of `text`. On each line, `#` starts a comment and a line left empty is passed
// over. The two numbers are separated by a tab or `;` (then a decimal comma is read as a point),
// by blanks (also with decimal commas, when no number holds a point), or by a comma (then with
// decimal points). Any other line is an error naming its number.
Result<std::vector<FitPoint>> ParseMeasurements(const QString &text);

// One number of such a table: a decimal point or a decimal comma, blanks around it.
std::optional<double> ParseMeasurement(QString text);
