#include "number_column.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace {
// The most digits a row of fixed notation may take before the column goes scientific.
constexpr int kFixedDigits = 10;

// A value rounded to its significant digits: how many it needs (trailing zeros dropped) and the
// power of ten of its first digit.
struct Needed {
    int digits = 1;
    int exponent = 0;
};

Needed needed(double value, int significant) {
    // Scientific form at the significant digits, "-d.ddddde-XX", tells both after the rounding
    // (9.999999 rounds to 1.00000e+01).
    const QByteArray text = QByteArray::number(value, 'e', significant - 1);
    const qsizetype e = text.indexOf('e');
    QByteArray mantissa = text.left(e);
    mantissa.replace('-', QByteArray()).replace('.', QByteArray());
    while (mantissa.size() > 1 && mantissa.endsWith('0'))
        mantissa.chop(1);
    return {static_cast<int>(mantissa.size()), text.mid(e + 1).toInt()};
}

QString nonFinite(double value) {
    if (std::isnan(value))
        return QStringLiteral("nan");
    return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
}
} // namespace

QStringList ColumnNumbers(const std::vector<double> &values, int significant) {
    significant = std::clamp(significant, 1, 17);
    int decimals = 0;   // fixed: the most decimals a value needs
    int whole = 1;      // fixed: the most digits before the point
    int mostDigits = 1; // scientific: the most significant digits a value needs
    for (double value : values) {
        if (!std::isfinite(value) || value == 0.0)
            continue;
        const Needed need = needed(value, significant);
        decimals = std::max(decimals, need.digits - 1 - need.exponent);
        whole = std::max(whole, need.exponent + 1);
        mostDigits = std::max(mostDigits, need.digits);
    }
    const bool fixed = whole + decimals <= kFixedDigits;
    QStringList texts;
    for (double value : values) {
        if (!std::isfinite(value))
            texts << nonFinite(value);
        else if (fixed)
            texts << QString::number(value + 0.0, 'f', decimals); // + 0.0: no "-0"
        else
            texts << QString::number(value + 0.0, 'e', mostDigits - 1);
    }
    return texts;
}
