/*
 * Tests closeness relative to the reference, so a zero reference accepts only zero.
 */
#include "engine/core/math/GmMath.h"

#include <cmath>

bool GmMath::NearlyEqual(float value, float reference)
{
    const float tolerance = std::fabs(reference) * 1.0e-5f;
    return reference - tolerance <= value && value <= reference + tolerance;
}
