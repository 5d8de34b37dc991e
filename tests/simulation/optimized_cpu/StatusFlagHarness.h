#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <xmmintrin.h>

// Runs a computation with MXCSR set to a given value and reports the sticky
// status flags it left, so a native form can be held against the reference
// form on the same inputs: same result bits, same flags.
namespace optimized_cpu_test {

// Deterministic control state without and with inexact already raised.
inline constexpr unsigned kCleanMxcsr = 0x1F80u;
inline constexpr unsigned kInexactMxcsr = 0x1FA0u;
inline constexpr unsigned kPresetMxcsrs[] = {kCleanMxcsr, kInexactMxcsr};
inline constexpr unsigned kStatusFlags = 0x3Fu;

// Restores MXCSR on leaving a test.
class MxcsrGuard {
public:
    MxcsrGuard() : saved_(_mm_getcsr()) {}
    ~MxcsrGuard() { _mm_setcsr(saved_); }
    MxcsrGuard(const MxcsrGuard&) = delete;
    MxcsrGuard& operator=(const MxcsrGuard&) = delete;

private:
    unsigned saved_;
};

#if defined(__clang__)
#define OPTIMIZED_CPU_TEST_OPAQUE __attribute__((noinline, optnone))
#else
#define OPTIMIZED_CPU_TEST_OPAQUE __attribute__((noinline, noipa))
#endif

// The flags fn leaves when started at mxcsr. Opaque so the compiler cannot
// move fn's arithmetic across the register accesses.
template <typename Fn>
OPTIMIZED_CPU_TEST_OPAQUE unsigned FlagsLeftBy(unsigned mxcsr, Fn&& fn)
{
    _mm_setcsr(mxcsr);
    fn();
    const unsigned flags = _mm_getcsr() & kStatusFlags;
    _mm_setcsr(kCleanMxcsr);
    return flags;
}

// Awkward binary32 encodings: signed zeros, subnormals, the edges of the
// normal range and of the broad-phase range, infinities and NaNs.
inline std::vector<std::uint32_t> AdversarialFloatEncodings()
{
    std::vector<std::uint32_t> bits = {
        0x00000000u, 0x80000000u, 0x00000001u, 0x80000001u, 0x007FFFFFu, 0x807FFFFFu, 0x00800000u, 0x80800000u,
        0x3F800000u, 0xBF800000u, 0x3F800001u, 0x3F7FFFFFu, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x7F800000u, 0xFF800000u,
        0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFFA00000u, 0x21800000u, 0x217FFFFFu, 0x5E000000u, 0x5DFFFFFFu,
        0x40490FDBu, 0xC0490FDBu, 0x3727C5ACu, 0x49742400u, 0x49742401u, 0x4B000000u, 0x4B7FFFFFu,
    };
    return bits;
}

inline std::vector<std::uint32_t> RandomFloatEncodings(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint32_t> bits;
    bits.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        bits.push_back(static_cast<std::uint32_t>(random()));
    }
    return bits;
}

}  // namespace optimized_cpu_test
