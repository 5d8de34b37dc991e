#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"

// The reference form of CIexp, inline for the host and the GPU kernels alike.
namespace binary32_portable {

namespace exp_detail {

inline constexpr double InvLn2 = 1.4426950408889634;      // 0x3FF71547652B82FE
inline constexpr double Ln2High = 0.6931471803691238;     // ln 2 to 32 bits, 0x3FE62E42FEE00000
inline constexpr double Ln2Low = 1.9082149292705877e-10;  // the rest, 0x3DEA39EF35793C76

// e^r for |r| <= ln2 / 2: Taylor polynomial to 1/17!, Horner from the top.
VANTOREL_HOST_DEVICE inline double ExpPolynomial(double r)
{
    constexpr double inverseFactorials[] = {
        1.0 / 355687428096000.0, 1.0 / 20922789888000.0, 1.0 / 1307674368000.0,
        1.0 / 87178291200.0,     1.0 / 6227020800.0,     1.0 / 479001600.0,
        1.0 / 39916800.0,        1.0 / 3628800.0,        1.0 / 362880.0,
        1.0 / 40320.0,           1.0 / 5040.0,           1.0 / 720.0,
        1.0 / 120.0,             1.0 / 24.0,             1.0 / 6.0,
        0.5,                     1.0,                    1.0,
    };
    double sum = 0.0;
    for (const double coefficient : inverseFactorials) {
        sum = coefficient + r * sum;
    }
    return sum;
}

}  // namespace exp_detail

VANTOREL_HOST_DEVICE inline float Exp(float value)
{
    namespace d = exp_detail;
    const u32 bits = vantorel::BitCast<u32>(value);
    if ((bits & 0x7FFFFFFFu) > 0x7F800000u) {
        return Binary32::NarrowDouble(static_cast<double>(value));  // NaN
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
        return Binary32::NarrowDouble(0x1p200);
    }
    if (value < -200.0f) {
        return bits == 0xFF800000u ? 0.0f : Binary32::NarrowDouble(0x1p-200);
    }
    const double x = static_cast<double>(value);
    const double scaled = x * d::InvLn2;
    const s64 n = scaled >= 0.0 ? static_cast<s64>(scaled + 0.5) : static_cast<s64>(scaled - 0.5);
    const double c = static_cast<double>(n);
    const double r = (x - c * d::Ln2High) - c * d::Ln2Low;
    const double scale = vantorel::BitCast<double>(static_cast<u64>(n + 1023) << 52);
    return Binary32::NarrowDouble(d::ExpPolynomial(r) * scale);
}

}  // namespace binary32_portable
