#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

// The random draws of every mutation. The standard distributions and shuffle
// differ between libraries, so each draw is spelled out here over the raw
// 32-bit words of a Mersenne Twister, which the standard defines exactly.
namespace quenwick {

using MutationEngine = std::mt19937;

// A fresh engine over the seed words [seed, index low 32, index high 32, stream].
MutationEngine SeedMutationEngine(std::uint32_t seed, std::uint64_t iterationIndex, std::uint32_t stream);

// Uniform in [0, r]: one word times r + 1, redrawn while its low half falls
// in the biased remainder.
std::uint32_t DrawUniformUpTo(MutationEngine& engine, std::uint32_t r);

// Uniform in [0, n) for n >= 1; n of 2^32 or less takes DrawUniformUpTo, so
// even n = 1 consumes a word.
std::uint64_t DrawUniformBelow(MutationEngine& engine, std::uint64_t n);

// Uniform in [0, n) for the shuffle, by masked rejection; n = 1 draws nothing.
std::uint64_t DrawShuffleIndex(MutationEngine& engine, std::uint64_t n);

// Uniform between two 32-bit values (in either order): the smaller plus
// DrawUniformUpTo of the difference, in two's complement.
std::int32_t DrawBetween(MutationEngine& engine, std::int32_t a, std::int32_t b);

// Uniform in [lo, hi] over signed 64-bit values; the full range takes two
// words, high half first.
std::int64_t DrawInRange(MutationEngine& engine, std::int64_t lo, std::int64_t hi);

// The forward shuffle: for i from 1, the element i swaps with a draw in [0, i].
template <class T>
void ShuffleForMutation(MutationEngine& engine, std::vector<T>& values)
{
    for (std::size_t i = 1; i < values.size(); ++i) {
        const auto j = static_cast<std::size_t>(DrawShuffleIndex(engine, i + 1));
        if (j != i) {
            std::swap(values[i], values[j]);
        }
    }
}

}  // namespace quenwick
