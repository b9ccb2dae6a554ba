#pragma once

#include <string>

// The exact decimal expansion of a binary floating-point value, and rounding on its decimal
// digits. Every number text of the program is built from it, so that roundings are made on the
// decimal digits of the value itself (halves away from zero), never on an approximation.
struct DecimalDigits {
    bool negative = false;
    // Significant digits without leading or trailing zeros; empty for zero.
    std::string digits;
    // value = 0.d1d2d3... x 10^pointPos
    int pointPos = 0;

    bool isZero() const { return digits.empty(); }
    // The power of ten of the first significant digit.
    int exponent() const { return pointPos - 1; }
    // The digit standing for 10^power, '0' outside the significant digits.
    char digitAt(int power) const;
};

// The exact expansion of a finite double (a float widens to double exactly).
DecimalDigits ExactDecimal(double value);

// Keeps the first `keep` significant digits, rounding half away from zero on the digits dropped.
// keep <= 0 may round to zero or up to one unit of the first dropped position's next power.
void RoundHalfAway(DecimalDigits &value, int keep);
