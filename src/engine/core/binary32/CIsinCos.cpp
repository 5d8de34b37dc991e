#include "engine/core/binary32/ElementaryFunctions.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/FloatStatusFlags.h"
#include "engine/core/binary32/TrigKernels.h"

#include <bit>

namespace ci_sin_cos_detail {

constexpr u32 kSinCosDomainNaN = 0x7FC00000u;

bool SinCosIsNonFinite(float value) {
    return (std::bit_cast<u32>(value) & 0x7F800000u) == 0x7F800000u;
}

// NaN stays NaN (quiet, sign kept); an infinity has no sine: invalid.
float SinCosOfNonFinite(float angle) {
    if ((std::bit_cast<u32>(angle) & 0x007FFFFFu) != 0) {
        return Binary32::FromDouble(static_cast<double>(angle));
    }
    binary32_flags::RaiseInvalid();
    return std::bit_cast<float>(kSinCosDomainNaN);
}

}  // namespace ci_sin_cos_detail

float CIsin(float angle) {
    if (ci_sin_cos_detail::SinCosIsNonFinite(angle)) {
        return ci_sin_cos_detail::SinCosOfNonFinite(angle);
    }
    if (angle == 0.0f) {
        return angle;  // the polynomial would turn -0 into +0
    }
    const binary32_detail::ReducedAngle reduced = binary32_detail::ReduceAngle(angle);
    double result = 0.0;
    switch (reduced.quadrant) {
    case 0: result = binary32_detail::SinPolynomial(reduced.value); break;
    case 1: result = binary32_detail::CosPolynomial(reduced.value); break;
    case 2: result = -binary32_detail::SinPolynomial(reduced.value); break;
    default: result = -binary32_detail::CosPolynomial(reduced.value); break;
    }
    return Binary32::FromDouble(result);
}

float CIcos(float angle) {
    if (ci_sin_cos_detail::SinCosIsNonFinite(angle)) {
        return ci_sin_cos_detail::SinCosOfNonFinite(angle);
    }
    const binary32_detail::ReducedAngle reduced = binary32_detail::ReduceAngle(angle);
    double result = 0.0;
    switch (reduced.quadrant) {
    case 0: result = binary32_detail::CosPolynomial(reduced.value); break;
    case 1: result = -binary32_detail::SinPolynomial(reduced.value); break;
    case 2: result = -binary32_detail::CosPolynomial(reduced.value); break;
    default: result = binary32_detail::SinPolynomial(reduced.value); break;
    }
    return Binary32::FromDouble(result);
}

float CIsinQuarterPi() {
    binary32_flags::RaiseInexact();
    return std::bit_cast<float>(0x3F3504F3u);
}
