/*
 * Narrows doubles to binary32 by one of two routes with matching results, and reinterprets floats
 * as raw bits and back. A thread-local switch, set and restored by NativeNarrowingScope, picks the
 * route, so opening a scope on one thread leaves the others on software. Integers go through
 * FromDouble too and so follow the same switch.
 */
#include "engine/core/binary32/Binary32.h"

#include "engine/core/binary32/Binary32Narrowing.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Binary32 {

namespace native_narrowing_detail {

thread_local bool t_nativeNarrowingActive = false;

// The largest binary32 magnitude as a double, and the largest subnormal
// double: the instruction would raise the denormal-operand flag on the latter.
constexpr u64 kMaximumFloatAsDoubleBits = 0x47EFFFFFE0000000ull;
constexpr u64 kLargestSubnormalDoubleBits = 0x000FFFFFFFFFFFFFull;
constexpr u64 kDoubleSignMask = 0x8000000000000000ull;

}  // namespace native_narrowing_detail

float FromDouble(double value) {
#if defined(__SSE2__)
    namespace d = native_narrowing_detail;
    if (d::t_nativeNarrowingActive) {
        const u64 magnitude = std::bit_cast<u64>(value) & ~d::kDoubleSignMask;
        // Subtracting 1 makes one compare do two jobs: zero wraps to the largest u64 and passes,
        // the smallest normal lands exactly on the limit and passes, and subnormals fall below it.
        // NaN and infinity already fail the first compare.
        if (magnitude <= d::kMaximumFloatAsDoubleBits && magnitude - 1u >= d::kLargestSubnormalDoubleBits) {
            return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(value)));
        }
    }
#endif
    return NarrowDouble(value);
}

NativeNarrowingScope::NativeNarrowingScope() : previous_(native_narrowing_detail::t_nativeNarrowingActive) {
    native_narrowing_detail::t_nativeNarrowingActive = true;
}

NativeNarrowingScope::~NativeNarrowingScope() {
    native_narrowing_detail::t_nativeNarrowingActive = previous_;
}

bool NativeNarrowingScope::IsActive() {
    return native_narrowing_detail::t_nativeNarrowingActive;
}

float FromUnsignedInteger(u32 value) {
    return FromDouble(static_cast<double>(value));
}

bool HaveSameEncoding(float a, float b) {
    return Encoding(a) == Encoding(b);
}

u32 Encoding(float value) {
    return std::bit_cast<u32>(value);
}

float FromEncoding(u32 encoding) {
    return std::bit_cast<float>(encoding);
}

}  // namespace Binary32
