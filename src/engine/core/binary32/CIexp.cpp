#include "engine/core/binary32/ElementaryFunctions.h"

#include "engine/core/binary32/Binary32.h"

#include <bit>

namespace ci_exp_detail {

constexpr double kInvLn2 = 1.4426950408889634;         // 0x3FF71547652B82FE
constexpr double kLn2High = 0.6931471803691238;        // ln 2 to 32 bits, 0x3FE62E42FEE00000
constexpr double kLn2Low = 1.9082149292705877e-10;     // the rest, 0x3DEA39EF35793C76

// e^r for |r| <= ln2 / 2: Taylor polynomial to 1/17!, Horner from the top.
double ExpPolynomial(double r) {
    constexpr double kInverseFactorials[] = {
        1.0 / 355687428096000.0, 1.0 / 20922789888000.0, 1.0 / 1307674368000.0,
        1.0 / 87178291200.0,     1.0 / 6227020800.0,     1.0 / 479001600.0,
        1.0 / 39916800.0,        1.0 / 3628800.0,        1.0 / 362880.0,
        1.0 / 40320.0,           1.0 / 5040.0,           1.0 / 720.0,
        1.0 / 120.0,             1.0 / 24.0,             1.0 / 6.0,
        0.5,                     1.0,                    1.0,
    };
    double sum = 0.0;
    for (const double coefficient : kInverseFactorials) {
        sum = coefficient + r * sum;
    }
    return sum;
}

}  // namespace ci_exp_detail

float CIexp(float value) {
    const u32 bits = std::bit_cast<u32>(value);
    if ((bits & 0x7FFFFFFFu) > 0x7F800000u) {
        return Binary32::FromDouble(static_cast<double>(value));  // NaN
    }
    // Past these bounds the binary32 result is certainly infinite or zero;
    // narrowing a far-out double raises overflow or underflow as it should.
    if ((bits & 0x7FFFFFFFu) == 0) {
        return 1.0f;  // the only exact case; the reduction's rounding would flag it
    }
    if (bits == 0x7F800000u) {
        return value;
    }
    if (value > 200.0f) {
        return Binary32::FromDouble(0x1p200);
    }
    if (value < -200.0f) {
        return bits == 0xFF800000u ? 0.0f : Binary32::FromDouble(0x1p-200);
    }
    const double x = static_cast<double>(value);
    const double scaled = x * ci_exp_detail::kInvLn2;
    const s64 n = scaled >= 0.0 ? static_cast<s64>(scaled + 0.5) : static_cast<s64>(scaled - 0.5);
    const double c = static_cast<double>(n);
    const double r = (x - c * ci_exp_detail::kLn2High) - c * ci_exp_detail::kLn2Low;
    const double scale = std::bit_cast<double>(static_cast<u64>(n + 1023) << 52);
    return Binary32::FromDouble(ci_exp_detail::ExpPolynomial(r) * scale);
}
