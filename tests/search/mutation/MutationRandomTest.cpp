/*
 * Pins the random numbers behind the mutations to exact values, from the seeding of the engine
 * through the bounded draws to the shuffle. A candidate can only be reproduced from its seed,
 * index and stream if each draw keeps both its arithmetic and the number of engine words it takes.
 * A change that alters a value here alters the candidates too.
 */
#include "search/mutation/MutationRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quenwick {
namespace mutation_random_test {

// The expected words come from an implementation of the seed sequence and the
// Mersenne Twister written apart from the standard library's.
TEST(MutationRandom, TheEngineIsSeededFromTheFourWordsInOrder)
{
    MutationEngine engine = SeedMutationEngine(1179926867, 0, 0);
    EXPECT_EQ(engine(), 3034079505u);
    EXPECT_EQ(engine(), 3421790251u);
    EXPECT_EQ(engine(), 3571273088u);
    EXPECT_EQ(engine(), 4223809114u);

    // Index 0x1'00000002: low word 2, high word 1.
    MutationEngine wide = SeedMutationEngine(1179926867, 0x100000002ULL, 7);
    EXPECT_EQ(wide(), 295280222u);
    EXPECT_EQ(wide(), 1565516499u);
    EXPECT_EQ(wide(), 534125294u);
}

TEST(MutationRandom, DrawsFollowTheirExactArithmetic)
{
    MutationEngine steering = SeedMutationEngine(1179926867, 0, 0);
    for (const std::uint32_t expected : {92593u, 104425u, 108987u, 128901u, 1767u}) {
        // The bound is inclusive and the result is the high half of word times (bound + 1): the
        // first word 3034079505 times 131073, divided by 2^32, gives 92593.
        EXPECT_EQ(DrawUniformUpTo(steering, 131072), expected);
    }
    MutationEngine wide = SeedMutationEngine(42, 5, 1);
    for (const std::uint64_t expected : {1012895824064ULL, 324173609226ULL, 124075608702ULL}) {
        // This bound no longer fits in 32 bits, so one engine word could not reach every result.
        EXPECT_EQ(DrawUniformBelow(wide, (1ULL << 40) + 3), expected);
    }
    MutationEngine shuffle = SeedMutationEngine(42, 5, 1);
    for (const std::uint64_t expected : {2u, 5u, 1u, 5u, 6u}) {
        EXPECT_EQ(DrawShuffleIndex(shuffle, 10), expected);
    }
    MutationEngine wideShuffle = SeedMutationEngine(42, 5, 1);
    for (const std::uint64_t expected : {1202965989ULL, 3823019691ULL, 1879891346ULL}) {
        EXPECT_EQ(DrawShuffleIndex(wideShuffle, (1ULL << 33) + 1), expected);
    }
}

// How many raw words a draw takes decides every later draw of a mutation.
TEST(MutationRandom, DrawsConsumeTheWordsTheyShould)
{
    // Steps an untouched copy until its state equals that of the used engine, and counts the
    // steps.
    const auto wordsTaken = [](auto draw) {
        MutationEngine engine = SeedMutationEngine(9, 9, 9);
        MutationEngine reference = engine;
        draw(engine);
        int words = 0;
        while (reference != engine) {
            reference();
            ++words;
        }
        return words;
    };
    // Only 0 is possible, yet a word is taken; the shuffle draw on the next line takes none for
    // the same bound. The two are not interchangeable.
    EXPECT_EQ(wordsTaken([](MutationEngine& e) { EXPECT_EQ(DrawUniformBelow(e, 1), 0u); }), 1);
    EXPECT_EQ(wordsTaken([](MutationEngine& e) { EXPECT_EQ(DrawShuffleIndex(e, 1), 0u); }), 0);
    EXPECT_EQ(wordsTaken([](MutationEngine& e) { DrawUniformUpTo(e, 0xFFFFFFFFu); }), 1);
    // The full range has 2^64 values, a size that wraps to 0 in 64 bits, so it needs a case of its
    // own.
    EXPECT_EQ(wordsTaken([](MutationEngine& e) { DrawInRange(e, INT64_MIN, INT64_MAX); }), 2);
    EXPECT_EQ(wordsTaken([](MutationEngine& e) { DrawInRange(e, 5, 5); }), 1);
}

TEST(MutationRandom, RangesStayInsideTheirBounds)
{
    MutationEngine engine = SeedMutationEngine(1, 2, 3);
    for (int i = 0; i < 2000; ++i) {
        // The limits are given high first: DrawBetween accepts them in either order.
        const std::int32_t between = DrawBetween(engine, 9830, -9830);
        EXPECT_GE(between, -9830);
        EXPECT_LE(between, 9830);
        const std::int64_t ranged = DrawInRange(engine, -3, 4);
        EXPECT_GE(ranged, -3);
        EXPECT_LE(ranged, 4);
        // A bound just above 2^63 shows up any signed arithmetic in the draw.
        EXPECT_LT(DrawUniformBelow(engine, (1ULL << 63) + 5), (1ULL << 63) + 5);
    }
    EXPECT_EQ(DrawBetween(engine, INT32_MIN, INT32_MIN), INT32_MIN);
}

TEST(MutationRandom, TheShuffleIsAForwardSwapWalk)
{
    MutationEngine engine = SeedMutationEngine(42, 5, 1);
    std::vector<int> values{0, 1, 2, 3, 4, 5, 6, 7};
    ShuffleForMutation(engine, values);
    EXPECT_EQ(values, (std::vector<int>{6, 3, 7, 2, 1, 4, 5, 0}));
}

}  // namespace mutation_random_test
}  // namespace quenwick
