/*
 * Takes square roots with the processor instruction when the thread's switch and the input allow
 * it, otherwise in portable code.
 */
#include "engine/core/binary32/ElementaryFunctions.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"

#include <bit>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

float CIsqrt(float value) {
#if defined(__SSE2__)
    if (Binary32::NativeSqrtScope::IsActive()) {
        // As unsigned bits, negatives and NaNs sort above +infinity; -0 needs its own test.
        const u32 bits = std::bit_cast<u32>(value);
        // Only where the single-precision instruction matches the reference.
        if (bits <= 0x7F800000u || bits == 0x80000000u) {
            return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(value)));
        }
    }
#endif
    return binary32_portable::Sqrt(value);
}
