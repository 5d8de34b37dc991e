#pragma once

#include <cfenv>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace binary32_test {

// The flags the tests look at; FE_ALL_EXCEPT also holds the denormal flag
// on some targets.
inline constexpr int kWatchedFlags = FE_INEXACT | FE_UNDERFLOW | FE_OVERFLOW | FE_INVALID;

// Restores the rounding mode and clears the flags when a test leaves.
class RoundingModeGuard {
public:
    explicit RoundingModeGuard(int mode) : saved_(std::fegetround()) { std::fesetround(mode); }
    ~RoundingModeGuard() {
        std::fesetround(saved_);
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    RoundingModeGuard(const RoundingModeGuard&) = delete;
    RoundingModeGuard& operator=(const RoundingModeGuard&) = delete;

private:
    int saved_;
};

// Runs fn with the flags cleared first and returns the flags it left.
template <typename Fn>
int FlagsRaisedBy(Fn&& fn) {
    std::feclearexcept(FE_ALL_EXCEPT);
    fn();
    return std::fetestexcept(kWatchedFlags);
}

#if defined(__clang__)
#define BINARY32_TEST_OPAQUE __attribute__((noinline, optnone))
#else
#define BINARY32_TEST_OPAQUE __attribute__((noinline, noipa))
#endif

#if defined(__SSE2__)
// The processor's own narrowing and square root, used as an oracle. Opaque
// to the optimiser, so it cannot move them across the flag calls.
BINARY32_TEST_OPAQUE inline float HardwareNarrow(double value) {
    return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(value)));
}

BINARY32_TEST_OPAQUE inline float HardwareSqrt(float value) {
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(value)));
}
#endif

}  // namespace binary32_test
