#include "engine/core/binary32/ElementaryFunctions.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/TrigKernels.h"

#include <bit>

float CIsin(float angle) {
    if (binary32_detail::IsNonFiniteAngle(angle)) {
        return binary32_detail::TrigOfNonFiniteAngle(angle);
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
    if (binary32_detail::IsNonFiniteAngle(angle)) {
        return binary32_detail::TrigOfNonFiniteAngle(angle);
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
