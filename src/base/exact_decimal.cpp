/*
 * Expands a double into all its decimal digits with integer arithmetic, then rounds on those
 * digits. The bits are split into mantissa and power of two, a small big-integer class multiplies
 * them out, and the decimal point is placed by count. Both the expansion and the rounding end by
 * stripping trailing zeros, which keeps the digit string in the one form the other functions
 * expect.
 */
#include "exact_decimal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
constexpr uint32_t kLimbBase = 1000000000; // nine decimal digits per limb

// An unsigned integer in base 1e9, least significant limb first.
class BigDecimal {
public:
    // Runs at least once, so even zero has a limb and text() can read the last one.
    explicit BigDecimal(uint64_t value) {
        do {
            limbs.push_back(static_cast<uint32_t>(value % kLimbBase));
            value /= kLimbBase;
        } while (value != 0);
    }

    void multiply(uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t &limb : limbs) {
            const uint64_t product = static_cast<uint64_t>(limb) * factor + carry;
            limb = static_cast<uint32_t>(product % kLimbBase);
            carry = product / kLimbBase;
        }
        // A carry can reach nearly 2^32, more than one limb holds, so this may append two.
        while (carry != 0) {
            limbs.push_back(static_cast<uint32_t>(carry % kLimbBase));
            carry /= kLimbBase;
        }
    }

    // Multiplies by base^count, in steps of base^step that fit in 32 bits.
    void multiplyPower(uint32_t base, uint32_t stepFactor, int step, int count) {
        // What remains is below `step`, so `rest` is smaller than stepFactor and fits 32 bits too.
        while (count >= step) {
            multiply(stepFactor);
            count -= step;
        }
        uint32_t rest = 1;
        while (count-- > 0)
            rest *= base;
        if (rest != 1)
            multiply(rest);
    }

    std::string text() const {
        std::string result = std::to_string(limbs.back());
        for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
            const std::string part = std::to_string(*it);
            // Lower limbs need their leading zeros: limbs {5, 1} read "1000000005", not "15".
            result.append(9 - part.size(), '0');
            result += part;
        }
        return result;
    }

private:
    std::vector<uint32_t> limbs;
};

void stripTrailingZeros(DecimalDigits &value) {
    const auto last = value.digits.find_last_not_of('0');
    value.digits.resize(last == std::string::npos ? 0 : last + 1);
    if (value.digits.empty())
        value.pointPos = 0;
}
} // namespace

char DecimalDigits::digitAt(int power) const {
    // For 1.25 (digits "125", pointPos 1), power -2 gives index 2, the '5'.
    const long index = static_cast<long>(pointPos) - 1 - power;
    if (index < 0 || index >= static_cast<long>(digits.size()))
        return '0';
    return digits[static_cast<size_t>(index)];
}

DecimalDigits ExactDecimal(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    DecimalDigits result;
    result.negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    // Subnormals have no implicit leading bit and share this fixed exponent.
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    if (mantissa == 0)
        return result;
    // Dropping factors of two keeps the multiplication short. 0.75 becomes 3 * 2^-2, then 3 * 25 =
    // "75" with pointPos 2 - 2 = 0.
    while ((mantissa & 1) == 0) {
        mantissa >>= 1;
        ++exponent;
    }
    // value = mantissa * 2^exponent; for a negative exponent that is mantissa * 5^-exponent
    // divided by 10^-exponent.
    BigDecimal number(mantissa);
    if (exponent > 0)
        number.multiplyPower(2, uint32_t{1} << 31, 31, exponent);
    else if (exponent < 0)
        number.multiplyPower(5, 1220703125u /* 5^13 */, 13, -exponent);
    result.digits = number.text();
    result.pointPos = static_cast<int>(result.digits.size()) + std::min(exponent, 0);
    // Must follow the pointPos computation, which counts the zeros still in the text.
    stripTrailingZeros(result);
    return result;
}

void RoundHalfAway(DecimalDigits &value, int keep) {
    const int count = static_cast<int>(value.digits.size());
    if (keep >= count)
        return;
    if (keep < 0) {
        value.digits.clear();
        value.pointPos = 0;
        return;
    }
    const bool up = value.digits[static_cast<size_t>(keep)] >= '5';
    value.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // Carries through nines: 9.996 kept to 3 digits turns "999" into "000", gains a leading
        // '1' and pointPos 2, so it reads 10. With keep = 0 the loop is skipped and 0.7 becomes 1.
        int i = keep - 1;
        while (i >= 0 && value.digits[static_cast<size_t>(i)] == '9')
            value.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++value.digits[static_cast<size_t>(i)];
        } else {
            value.digits.insert(value.digits.begin(), '1');
            ++value.pointPos;
        }
    }
    stripTrailingZeros(value);
}
