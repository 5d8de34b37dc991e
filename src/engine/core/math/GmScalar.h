#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/binary32/PortableRemainder.h"

#if !VANTOREL_DEVICE_PASS
#include "engine/core/binary32/ElementaryFunctions.h"
#endif

// The scalar operations the engine's vector math is built on, callable from
// the GPU kernels too.
namespace GmMath {

// CIsqrt on the CPU, where its native scope may serve it; its reference form
// in a kernel. Both give the same bits.
VANTOREL_HOST_DEVICE inline float Sqrt(float value)
{
#if VANTOREL_DEVICE_PASS
    return binary32_portable::Sqrt(value);
#else
    return CIsqrt(value);
#endif
}

// CIfmod on the CPU, kept out of line there so that its callers stay small;
// its inline form in a kernel. Both give the same bits.
VANTOREL_HOST_DEVICE inline float Fmod(float value, float period)
{
#if VANTOREL_DEVICE_PASS
    return binary32_portable::Fmod(value, period);
#else
    return CIfmod(value, period);
#endif
}

// value itself when strictly inside (minimum, maximum); otherwise value
// wrapped into [minimum, maximum) by the remainder of the period.
VANTOREL_HOST_DEVICE inline float WrapInto(float value, float minimum, float maximum)
{
    if (minimum < value && value < maximum) {
        return value;
    }
    const float period = maximum - minimum;
    float wrapped = Fmod(value - minimum, period);
    if (wrapped < 0.0f) {
        wrapped = wrapped + period;
    }
    return wrapped + minimum;
}

// The sign bit cleared, as fabs does, NaNs included.
VANTOREL_HOST_DEVICE inline float Abs(float value)
{
    return vantorel::BitCast<float>(vantorel::BitCast<u32>(value) & 0x7FFFFFFFu);
}

// value within |reference| * 1e-5 of reference, bounds included; NaN fails.
VANTOREL_HOST_DEVICE inline bool NearlyEqual(float value, float reference)
{
    const float tolerance = Abs(reference) * 1.0e-5f;
    return reference - tolerance <= value && value <= reference + tolerance;
}

}  // namespace GmMath
