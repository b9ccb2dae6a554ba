#pragma once

// The numbers of one table column in one notation, so that a reader compares them row by row.

#include <QStringList>

#include <vector>

// The texts of `values`, one per value, all in one notation with one count of digits: each value
// keeps its first `significant` significant digits (trailing zeros of those dropped), and the
// column takes the most decimals any value needs. Fixed notation ("-0.0125", "1.2500") unless
// that would take more than ten digits in a row (values of widely different size, or very small
// or large ones): then scientific with the most significant digits any value needs
// ("-3.76603e-05", "2.50000e-01"). Zero is shown in the column's notation; a value that is not
// finite as "inf", "-inf" or "nan".
QStringList ColumnNumbers(const std::vector<double> &values, int significant = 6);
