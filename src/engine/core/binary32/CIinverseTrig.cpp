#include "engine/core/binary32/ElementaryFunctions.h"

#include "engine/core/binary32/ArctangentKernels.h"
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/FloatStatusFlags.h"

#include <bit>

namespace ci_inverse_trig_detail {

constexpr u32 kInverseTrigDomainNaN = 0x7FC00000u;

bool InverseTrigIsNaN(float value) {
    return (std::bit_cast<u32>(value) & 0x7FFFFFFFu) > 0x7F800000u;
}

// NaN in: the same NaN made quiet. Outside [-1, 1]: invalid.
float InverseTrigOutsideDomain(float value) {
    if (InverseTrigIsNaN(value)) {
        return Binary32::FromDouble(static_cast<double>(value));
    }
    binary32_flags::RaiseInvalid();
    return std::bit_cast<float>(kInverseTrigDomainNaN);
}

bool IsInsideUnitInterval(float value) {
    return value >= -1.0f && value <= 1.0f;
}

// sqrt(1 - v^2) formed as the engine does, in binary32.
float UnitRadical(float value) {
    const float plus = 1.0f + value;
    const float minus = 1.0f - value;
    return CIsqrt(plus * minus);
}

}  // namespace ci_inverse_trig_detail

float CIasin(float value) {
    if (ci_inverse_trig_detail::InverseTrigIsNaN(value) || !ci_inverse_trig_detail::IsInsideUnitInterval(value)) {
        return ci_inverse_trig_detail::InverseTrigOutsideDomain(value);
    }
    const float radical = ci_inverse_trig_detail::UnitRadical(value);
    return Binary32::FromDouble(
        binary32_detail::AtanTwo(static_cast<double>(value), static_cast<double>(radical)));
}

float CIacos(float value) {
    if (ci_inverse_trig_detail::InverseTrigIsNaN(value) || !ci_inverse_trig_detail::IsInsideUnitInterval(value)) {
        return ci_inverse_trig_detail::InverseTrigOutsideDomain(value);
    }
    const float radical = ci_inverse_trig_detail::UnitRadical(value);
    return Binary32::FromDouble(
        binary32_detail::AtanTwo(static_cast<double>(radical), static_cast<double>(value)));
}

float CIatan2(float y, float x) {
    if (ci_inverse_trig_detail::InverseTrigIsNaN(y)) {
        return Binary32::FromDouble(static_cast<double>(y));
    }
    if (ci_inverse_trig_detail::InverseTrigIsNaN(x)) {
        return Binary32::FromDouble(static_cast<double>(x));
    }
    return Binary32::FromDouble(
        binary32_detail::AtanTwo(static_cast<double>(y), static_cast<double>(x)));
}
