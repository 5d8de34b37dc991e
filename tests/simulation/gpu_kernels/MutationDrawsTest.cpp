#include "simulation/search_arithmetic/MutationDraws.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

namespace mutation_draws_test {

using namespace vantorel::simulation::gpu_kernels;

// The device's engine is the standard's: seed_seq over the four words, then
// MT19937, word for word past several twists.
TEST(MutationDraws, TheTwisterIsTheStandardsEngine)
{
    std::mt19937 seeds(59);
    for (int run = 0; run < 2000; ++run) {
        const u32 words[4] = {static_cast<u32>(seeds()), static_cast<u32>(seeds()), static_cast<u32>(seeds()),
                              run % 7 == 0 ? 0u : static_cast<u32>(seeds())};
        std::seed_seq sequence{words[0], words[1], words[2], words[3]};
        std::mt19937 standard(sequence);
        MutationTwister twister(words[0], words[1], words[2], words[3]);
        const int count = run < 20 ? 5000 : 700;
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(twister(), static_cast<u32>(standard())) << "run " << run << " word " << i;
        }
    }
}

TEST(MutationDraws, EnginesCompareByTheStateTheyDrawFrom)
{
    MutationTwister a = SeedMutationTwister(1, 2, 3);
    MutationTwister b = a;
    EXPECT_TRUE(a == b);
    a();
    EXPECT_FALSE(a == b);
    b();
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(SeedMutationTwister(1, 2, 3) == SeedMutationTwister(1, 2, 4));
}

// The standard engine's state as its stream gives it: 624 words, then the
// draw index.
std::vector<u32> StandardState(const std::mt19937& engine)
{
    std::stringstream text;
    text << engine;
    std::vector<u32> state(MutationTwister::StateWords + 1);
    for (u32& word : state) {
        text >> word;
    }
    return state;
}

// A batch's records interleave; each engine is stored at some point of its
// draws (fresh, mid-block, at a block's end), loaded elsewhere and compared
// with the standard engine drawn as far: the record holds the standard's
// state word for word but for the first word's dead low bits, which carry
// the index.
TEST(MutationDraws, RecordsRoundTripTheStandardEngineState)
{
    constexpr u32 Batch = 7;
    std::mt19937 seeds(625);
    std::vector<u32> records(MutationTwister::StateWords * Batch, 0xDEADBEEFu);
    for (int run = 0; run < 300; ++run) {
        const u32 slot = static_cast<u32>(run) % Batch;
        const u32 words[4] = {static_cast<u32>(seeds()), static_cast<u32>(seeds()), static_cast<u32>(seeds()),
                              static_cast<u32>(run)};
        std::seed_seq sequence{words[0], words[1], words[2], words[3]};
        std::mt19937 standard(sequence);
        MutationTwister twister(words[0], words[1], words[2], words[3]);
        const u32 draws[] = {0, 1, 2, 623, 624, 625, 1247, 1248, static_cast<u32>(seeds() % 3000)};
        const u32 drawn = draws[run % 9];
        for (u32 i = 0; i < drawn; ++i) {
            twister();
            standard();
        }
        twister.Store(records.data() + slot, Batch);

        const std::vector<u32> state = StandardState(standard);
        const u32 index = state[MutationTwister::StateWords];
        ASSERT_EQ(records[slot], (state[0] & 0x80000000u) | index) << "run " << run;
        for (u32 i = 1; i < MutationTwister::StateWords; ++i) {
            ASSERT_EQ(records[slot + i * Batch], state[i]) << "run " << run << " word " << i;
        }

        MutationTwister loaded(0, 0, 0, 0);
        ASSERT_TRUE(loaded.Load(records.data() + slot, Batch));
        EXPECT_TRUE(loaded == twister);
        for (int i = 0; i < 1500; ++i) {
            ASSERT_EQ(loaded(), static_cast<u32>(standard())) << "run " << run << " word " << i;
        }
    }
}

TEST(MutationDraws, ARecordWithoutADrawIndexIsRefused)
{
    const MutationTwister original = SeedMutationTwister(4, 5, 6);
    for (const u32 first : {0u, 0x80000000u, 625u, 0x7FFFFFFFu}) {
        std::vector<u32> record(MutationTwister::StateWords, 1u);
        record[0] = first;
        MutationTwister engine = original;
        EXPECT_FALSE(engine.Load(record.data(), 1)) << first;
        EXPECT_TRUE(engine == original);
    }
}

// Only the top bit of a drawn first word is live: engines differing in its
// low bits draw alike and compare equal.
TEST(MutationDraws, EqualityIgnoresTheFirstWordsDeadBits)
{
    MutationTwister a = SeedMutationTwister(7, 8, 9);
    a();
    std::vector<u32> record(MutationTwister::StateWords);
    a.Store(record.data(), 1);
    MutationTwister b(0, 0, 0, 0);
    ASSERT_TRUE(b.Load(record.data(), 1));
    EXPECT_TRUE(a == b);
    record[1] ^= 1u;
    ASSERT_TRUE(b.Load(record.data(), 1));
    EXPECT_FALSE(a == b);
}

}  // namespace mutation_draws_test
