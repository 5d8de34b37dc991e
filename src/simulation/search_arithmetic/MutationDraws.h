#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"

// The random draws of every mutation, for the CPU mutators and the GPU's
// candidate generation alike. The standard distributions differ between
// libraries, so each draw is spelled out over the raw 32-bit words of a
// Mersenne Twister (MT19937) seeded through the standard's seed sequence
// algorithm; both are written here because the device has neither.
namespace vantorel::simulation::gpu_kernels {

class MutationTwister {
public:
    static constexpr u32 StateWords = 624;

    // The standard's seed_seq over the four words, then its MT19937 seeding.
    VANTOREL_HOST_DEVICE MutationTwister(u32 word0, u32 word1, u32 word2, u32 word3)
    {
        const u32 input[4] = {word0, word1, word2, word3};
        SeedFromSequence(input, 4);
    }

    VANTOREL_HOST_DEVICE u32 operator()()
    {
        if (next_ >= StateWords) {
            Twist();
        }
        u32 z = words_[next_++];
        z ^= z >> 11;
        z ^= (z << 7) & 0x9D2C5680u;
        z ^= (z << 15) & 0xEFC60000u;
        return z ^ (z >> 18);
    }

    // Engines are equal when they draw the same words from here on: the low
    // 31 bits of the first word are dead once it has been drawn (the twist
    // reads only its top bit), and every engine is past that point.
    VANTOREL_HOST_DEVICE friend bool operator==(const MutationTwister& a, const MutationTwister& b)
    {
        if (a.next_ != b.next_ || ((a.words_[0] ^ b.words_[0]) & UpperBit) != 0) {
            return false;
        }
        for (u32 i = 1; i < StateWords; ++i) {
            if (a.words_[i] != b.words_[i]) {
                return false;
            }
        }
        return true;
    }

    // The engine as one record of StateWords words, word i at record[i *
    // stride] so that a batch's records interleave: the draw index (1 to 624,
    // never 0 outside a draw) takes the dead low bits of the first word.
    VANTOREL_HOST_DEVICE void Store(u32* record, u32 stride) const
    {
        record[0] = (words_[0] & UpperBit) | next_;
        for (u32 i = 1; i < StateWords; ++i) {
            record[i * stride] = words_[i];
        }
    }

    // False, leaving the engine alone, when the record holds no draw index.
    VANTOREL_HOST_DEVICE bool Load(const u32* record, u32 stride)
    {
        const u32 next = record[0] & ~UpperBit;
        if (next == 0 || next > StateWords) {
            return false;
        }
        for (u32 i = 1; i < StateWords; ++i) {
            words_[i] = record[i * stride];
        }
        words_[0] = record[0] & UpperBit;
        next_ = next;
        return true;
    }

private:
    static constexpr u32 ShiftSize = 397;
    static constexpr u32 UpperBit = 0x80000000u;

    VANTOREL_HOST_DEVICE static u32 Scramble(u32 x) { return x ^ (x >> 27); }

    VANTOREL_HOST_DEVICE void SeedFromSequence(const u32* input, u32 inputCount)
    {
        constexpr u32 n = StateWords;
        constexpr u32 t = 11;
        constexpr u32 p = (n - t) / 2;
        constexpr u32 q = p + t;
        u32* x = words_;
        for (u32 i = 0; i < n; ++i) {
            x[i] = 0x8B8B8B8Bu;
        }
        const u32 m = inputCount + 1 > n ? inputCount + 1 : n;
        for (u32 k = 0; k < m; ++k) {
            const u32 r1 = 1664525u * Scramble(x[k % n] ^ x[(k + p) % n] ^ x[(k + n - 1) % n]);
            const u32 r2 = r1 + (k == 0 ? inputCount : (k <= inputCount ? k % n + input[k - 1] : k % n));
            x[(k + p) % n] += r1;
            x[(k + q) % n] += r2;
            x[k % n] = r2;
        }
        for (u32 k = m; k < m + n; ++k) {
            const u32 r3 = 1566083941u * Scramble(x[k % n] + x[(k + p) % n] + x[(k + n - 1) % n]);
            const u32 r4 = r3 - k % n;
            x[(k + p) % n] ^= r3;
            x[(k + q) % n] ^= r4;
            x[k % n] = r4;
        }
        // A state of zeros but for the top bit's place would stay zero.
        bool zero = (x[0] & UpperBit) == 0;
        for (u32 i = 1; zero && i < n; ++i) {
            zero = x[i] == 0;
        }
        if (zero) {
            x[0] = UpperBit;
        }
        next_ = n;
    }

    VANTOREL_HOST_DEVICE static u32 Mix(u32 upper, u32 lower, u32 shifted)
    {
        const u32 y = (upper & UpperBit) | (lower & ~UpperBit);
        return shifted ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908B0DFu : 0u);
    }

    // The three ranges of the recurrence, so that no index wraps.
    VANTOREL_HOST_DEVICE void Twist()
    {
        constexpr u32 n = StateWords;
        constexpr u32 m = ShiftSize;
        u32 i = 0;
        for (; i < n - m; ++i) {
            words_[i] = Mix(words_[i], words_[i + 1], words_[i + m]);
        }
        for (; i < n - 1; ++i) {
            words_[i] = Mix(words_[i], words_[i + 1], words_[i + m - n]);
        }
        words_[n - 1] = Mix(words_[n - 1], words_[0], words_[m - 1]);
        next_ = 0;
    }

    u32 words_[StateWords];
    u32 next_ = StateWords;
};

// A fresh engine over the seed words [seed, index low 32, index high 32, stream].
VANTOREL_HOST_DEVICE inline MutationTwister SeedMutationTwister(u32 seed, u64 iterationIndex, u32 stream)
{
    return MutationTwister(seed, static_cast<u32>(iterationIndex), static_cast<u32>(iterationIndex >> 32), stream);
}

namespace mutation_draws_detail {

VANTOREL_HOST_DEVICE inline u64 NextDoubleWord(MutationTwister& engine)
{
    const u64 high = engine();
    return (high << 32) | engine();
}

// The high 64 bits of a × b; the low ones are a × b modulo 2^64.
VANTOREL_HOST_DEVICE inline u64 HighProduct(u64 a, u64 b)
{
#if VANTOREL_DEVICE_PASS
    return __umul64hi(a, b);
#else
    __extension__ using Uint128 = unsigned __int128;
    return static_cast<u64>((Uint128{a} * b) >> 64);
#endif
}

}  // namespace mutation_draws_detail

// Uniform in [0, r]: one word times r + 1, redrawn while its low half falls
// in the biased remainder.
VANTOREL_HOST_DEVICE inline u32 DrawUniformUpTo(MutationTwister& engine, u32 r)
{
    if (r == 0xFFFFFFFFu) {
        return engine();
    }
    const u64 n = u64{r} + 1;
    const u64 threshold = ((u64{1} << 32) - n) % n;
    u64 m = u64{engine()} * n;
    while (static_cast<u32>(m) < threshold) {
        m = u64{engine()} * n;
    }
    return static_cast<u32>(m >> 32);
}

// Uniform in [0, n) for n >= 1; n of 2^32 or less takes DrawUniformUpTo, so
// even n = 1 consumes a word.
VANTOREL_HOST_DEVICE inline u64 DrawUniformBelow(MutationTwister& engine, u64 n)
{
    using namespace mutation_draws_detail;
    if (n - 1 <= 0xFFFFFFFFu) {
        return DrawUniformUpTo(engine, static_cast<u32>(n - 1));
    }
    const u64 threshold = (0 - n) % n;
    u64 word = NextDoubleWord(engine);
    while (word * n < threshold) {
        word = NextDoubleWord(engine);
    }
    return HighProduct(word, n);
}

// Uniform in [0, n) for the shuffle, by masked rejection; n = 1 draws nothing.
VANTOREL_HOST_DEVICE inline u64 DrawShuffleIndex(MutationTwister& engine, u64 n)
{
    if (n == 1) {
        return 0;
    }
    for (;;) {
        u64 value = 0;
        u64 mask = 0;
        while (mask < n - 1) {
            value = (value << 32) + engine();
            mask = (mask << 32) + 0xFFFFFFFFu;
        }
        if (value / n < mask / n || mask % n == n - 1) {
            return value % n;
        }
    }
}

// Uniform between two 32-bit values (in either order): the smaller plus
// DrawUniformUpTo of the difference, in two's complement.
VANTOREL_HOST_DEVICE inline s32 DrawBetween(MutationTwister& engine, s32 a, s32 b)
{
    const auto lo = static_cast<u32>(a < b ? a : b);
    const auto hi = static_cast<u32>(a < b ? b : a);
    return static_cast<s32>(lo + DrawUniformUpTo(engine, hi - lo));
}

// Uniform in [lo, hi] over signed 64-bit values; the full range takes two
// words, high half first.
VANTOREL_HOST_DEVICE inline s64 DrawInRange(MutationTwister& engine, s64 lo, s64 hi)
{
    const u64 span = static_cast<u64>(hi) - static_cast<u64>(lo) + 1;
    const u64 offset = span == 0 ? mutation_draws_detail::NextDoubleWord(engine) : DrawUniformBelow(engine, span);
    return static_cast<s64>(static_cast<u64>(lo) + offset);
}

inline constexpr s32 MaximumSteeringValue = 65536;
inline constexpr s32 MinimumSteeringValue = -65536;

// A random steering value in [-65536, 65536] that always differs from the
// old one: a draw equal to it moves to the far end of the range.
VANTOREL_HOST_DEVICE inline s32 DrawNewSteeringValue(MutationTwister& engine, s32 old)
{
    const s32 value = static_cast<s32>(DrawUniformUpTo(engine, 131072)) - MaximumSteeringValue;
    if (value != old) {
        return value;
    }
    return value == MaximumSteeringValue ? MinimumSteeringValue : MaximumSteeringValue;
}

// The forward shuffle: for i from 1, the element i swaps with a draw in [0, i].
template <class T>
VANTOREL_HOST_DEVICE void ShuffleForward(MutationTwister& engine, T* values, u64 count)
{
    for (u64 i = 1; i < count; ++i) {
        const u64 j = DrawShuffleIndex(engine, i + 1);
        if (j != i) {
            const T swapped = values[i];
            values[i] = values[j];
            values[j] = swapped;
        }
    }
}

}  // namespace vantorel::simulation::gpu_kernels
