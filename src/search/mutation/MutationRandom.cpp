/*
 * Seeds an engine and draws unbiased integers from it by rejecting the few raw values that would
 * favour some results. Each draw advances the engine, and a rejection takes further words, so
 * adding, removing or reordering draws changes all later ones for the same seed.
 */
#include "search/mutation/MutationRandom.h"

#include <algorithm>
#include <limits>

namespace quenwick {

namespace mutation_random_detail {

__extension__ using Uint128 = unsigned __int128;

std::uint32_t NextWord(MutationEngine& engine)
{
    return static_cast<std::uint32_t>(engine());
}

std::uint64_t NextDoubleWord(MutationEngine& engine)
{
    // The high word is drawn in its own statement because the order of two calls within one
    // expression is not fixed.
    const std::uint64_t high = NextWord(engine);
    return (high << 32) | NextWord(engine);
}

}  // namespace mutation_random_detail

MutationEngine SeedMutationEngine(std::uint32_t seed, std::uint64_t iterationIndex, std::uint32_t stream)
{
    // A seed sequence keeps 32 bits per element, so the index is split to let its upper half
    // count.
    std::seed_seq words{seed, static_cast<std::uint32_t>(iterationIndex),
                        static_cast<std::uint32_t>(iterationIndex >> 32), stream};
    return MutationEngine(words);
}

std::uint32_t DrawUniformUpTo(MutationEngine& engine, std::uint32_t r)
{
    using namespace mutation_random_detail;
    if (r == std::numeric_limits<std::uint32_t>::max()) {
        return NextWord(engine);
    }
    const std::uint64_t n = std::uint64_t{r} + 1;
    // For r = 5, n is 6 and the threshold is 4. Word 0 gives a product of 0, whose low half is
    // below 4, so it is redrawn; word 1 gives 6 and is accepted as result 0.
    const std::uint64_t threshold = ((std::uint64_t{1} << 32) - n) % n;
    std::uint64_t m = std::uint64_t{NextWord(engine)} * n;
    while (static_cast<std::uint32_t>(m) < threshold) {
        m = std::uint64_t{NextWord(engine)} * n;
    }
    return static_cast<std::uint32_t>(m >> 32);
}

// n must be at least 1, since 0 would end in a division by zero. Even n = 1 uses up a word, unlike
// DrawShuffleIndex.
std::uint64_t DrawUniformBelow(MutationEngine& engine, std::uint64_t n)
{
    using namespace mutation_random_detail;
    if (n - 1 <= std::numeric_limits<std::uint32_t>::max()) {
        return DrawUniformUpTo(engine, static_cast<std::uint32_t>(n - 1));
    }
    const std::uint64_t threshold = (0 - n) % n;
    Uint128 m = Uint128{NextDoubleWord(engine)} * n;
    while (static_cast<std::uint64_t>(m) < threshold) {
        m = Uint128{NextDoubleWord(engine)} * n;
    }
    return static_cast<std::uint64_t>(m >> 64);
}

std::uint64_t DrawShuffleIndex(MutationEngine& engine, std::uint64_t n)
{
    using namespace mutation_random_detail;
    if (n == 1) {
        return 0;
    }
    for (;;) {
        std::uint64_t value = 0;
        std::uint64_t mask = 0;
        while (mask < n - 1) {
            value = (value << 32) + NextWord(engine);
            mask = (mask << 32) + 0xFFFFFFFFu;
        }
        // Rejects the incomplete last group of n values. For n = 3 the mask 4294967295 leaves
        // remainder 0, so only that top value is redrawn; for n = 4 the groups fit exactly and
        // every value passes.
        if (value / n < mask / n || mask % n == n - 1) {
            return value % n;
        }
    }
}

std::int32_t DrawBetween(MutationEngine& engine, std::int32_t a, std::int32_t b)
{
    const auto lo = static_cast<std::uint32_t>(std::min(a, b));
    const auto hi = static_cast<std::uint32_t>(std::max(a, b));
    // Unsigned wraparound handles negative bounds: -2 and 3 give a difference of 5, and adding 5
    // to -2 gives 3.
    return static_cast<std::int32_t>(lo + DrawUniformUpTo(engine, hi - lo));
}

std::int64_t DrawInRange(MutationEngine& engine, std::int64_t lo, std::int64_t hi)
{
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    const std::uint64_t offset =
        span == 0 ? mutation_random_detail::NextDoubleWord(engine) : DrawUniformBelow(engine, span);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + offset);
}

}  // namespace quenwick
