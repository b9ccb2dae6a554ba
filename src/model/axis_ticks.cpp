#include "axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// A span smaller than this share of its values is below what a double tells apart at them.
constexpr double kFlatShare = 1e-12;
// However a range comes, the axis never gets more ticks than this.
constexpr size_t kMostTicks = 1000;
// How near an end, in steps, a tick counts as on it.
constexpr double kOnTheEnd = 1e-9;

// The round step: 1, 2 or 5 times 10^exponent.
struct Step {
    int mantissa = 1;
    int exponent = 0;

    double value() const { return scaled(mantissa); }
    // `count` whole units of 10^exponent as the decimal number they stand for, read as a decimal
    // text so that 3 units of 10^-1 give the double nearest 0.3 (3 × 0.1 does not), and huge
    // powers of ten stay exact too.
    double scaled(double count) const {
        const QByteArray text =
            QByteArray::number(count, 'f', 0) + 'e' + QByteArray::number(exponent);
        return std::strtod(text.constData(), nullptr);
    }
};

// The round step nearest to `raw` from above or below, by its leading digit.
Step roundStep(double raw) {
    const int exponent = static_cast<int>(std::floor(std::log10(raw)));
    const double leading = raw / std::pow(10.0, exponent);
    if (leading < 1.5)
        return {1, exponent};
    if (leading < 3.0)
        return {2, exponent};
    if (leading < 7.0)
        return {5, exponent};
    return {1, exponent + 1};
}

AxisTicks ticksOf(double from, double to, int wanted, TickFit fit) {
    const Step step = roundStep(to / wanted - from / wanted);
    const double unit = step.value();
    // The ticks counted in units of the step's power of ten: whole numbers, exact in a double. A
    // tick a rounding error beyond an end counts as on it.
    const double low = from / unit;
    const double high = to / unit;
    const double first =
        (fit == TickFit::Extend ? std::floor(low + kOnTheEnd) : std::ceil(low - kOnTheEnd)) *
        step.mantissa;
    const double last =
        (fit == TickFit::Extend ? std::ceil(high - kOnTheEnd) : std::floor(high + kOnTheEnd)) *
        step.mantissa;
    AxisTicks ticks;
    ticks.step = unit;
    ticks.decimals = std::max(0, -step.exponent);
    ticks.exponent = step.exponent;
    for (double count = first; count <= last && ticks.values.size() < kMostTicks;
         count += step.mantissa)
        ticks.values.push_back(step.scaled(count) + 0.0); // + 0.0: no tick at -0
    ticks.low = fit == TickFit::Extend && !ticks.values.empty() ? ticks.values.front() : from;
    ticks.high = fit == TickFit::Extend && !ticks.values.empty() ? ticks.values.back() : to;
    return ticks;
}
} // namespace

AxisTicks NiceTicks(double from, double to, int wanted, TickFit fit) {
    if (!std::isfinite(from) || !std::isfinite(to))
        return ticksOf(0.0, 1.0, std::max(wanted, 2), fit);
    if (from > to)
        std::swap(from, to);
    const double size = std::max(std::abs(from), std::abs(to));
    if (to / 2 - from / 2 <= size * kFlatShare / 2) {
        // A single value: a range around it, a tenth of it either way (one either way at zero).
        const double centre = from / 2 + to / 2;
        const double spread = centre == 0.0 ? 1.0 : std::abs(centre) * 0.1;
        from = centre - spread;
        to = centre + spread;
    }
    AxisTicks ticks = ticksOf(from, to, std::max(wanted, 2), fit);
    // Widened beyond the largest double: the range as it was, with the ticks inside it.
    if (!std::isfinite(ticks.low) || !std::isfinite(ticks.high) ||
        (!ticks.values.empty() && !std::isfinite(ticks.values.back())))
        ticks = ticksOf(from, to, std::max(wanted, 2), TickFit::Within);
    return ticks;
}

QString TickLabel(double value, int decimals) {
    QString text = QString::number(value, 'f', std::max(decimals, 0));
    // A value that rounds to zero at these decimals is zero, never "-0.0".
    const bool zero = std::all_of(text.begin(), text.end(),
                                  [](QChar c) { return c == u'-' || c == u'0' || c == u'.'; });
    if (zero && text.startsWith(u'-'))
        text.remove(0, 1);
    return text;
}

namespace {
// `value` in the E form with `decimals` decimals of its mantissa ("2.5E+30"), zero as "0".
QString exponential(double value, int decimals) {
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'E', std::clamp(decimals, 0, 15));
}
} // namespace

QString AxisLabel(double value, const AxisTicks &ticks) {
    const double reach = std::max(std::abs(ticks.low), std::abs(ticks.high));
    if (ticks.exponent > -5 && reach < 1e7)
        return TickLabel(value, ticks.decimals);
    if (value == 0.0 || !std::isfinite(value))
        return exponential(value, 0);
    // As many decimals as tell this tick from its neighbours, a step apart.
    const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value))));
    return exponential(value, magnitude - ticks.exponent);
}

QString NumberLabel(double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0.0)
        return QStringLiteral("0");
    auto trimmed = [](QString text) {
        // Trailing zeros of the fraction, and a point left alone, go; an exponent stays.
        const qsizetype e = text.indexOf(u'E');
        QString exponent = e >= 0 ? text.mid(e) : QString();
        QString number = e >= 0 ? text.left(e) : text;
        if (number.contains(u'.')) {
            while (number.endsWith(u'0'))
                number.chop(1);
            if (number.endsWith(u'.'))
                number.chop(1);
        }
        return number + exponent;
    };
    const double size = std::abs(value);
    if (size >= 1e-4 && size < 1e7) {
        const int magnitude = static_cast<int>(std::floor(std::log10(size)));
        return trimmed(QString::number(value, 'f', std::clamp(6 - magnitude, 0, 10)));
    }
    return trimmed(QString::number(value, 'E', 6));
}
