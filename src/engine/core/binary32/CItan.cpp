#include "engine/core/binary32/ElementaryFunctions.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/TrigKernels.h"

// The quotient of the double sine and cosine kernels, narrowed once: the C
// library's single-precision tangent differs between machines (and is not
// always correctly rounded), lens slopes must not.
float CItan(float angle) {
    if (binary32_detail::IsNonFiniteAngle(angle)) {
        return binary32_detail::TrigOfNonFiniteAngle(angle);
    }
    if (angle == 0.0f) {
        return angle;  // keeps the sign of zero
    }
    const binary32_detail::ReducedAngle reduced = binary32_detail::ReduceAngle(angle);
    const double sine = binary32_detail::SinPolynomial(reduced.value);
    const double cosine = binary32_detail::CosPolynomial(reduced.value);
    // tan(v + k pi/2) is tan(v) for even k and -1 / tan(v) for odd k.
    const double tangent = (reduced.quadrant & 1u) == 0 ? sine / cosine : -cosine / sine;
    return Binary32::FromDouble(tangent);
}
