#include "simulation/gpu_kernels/MutationDraws.h"

#include <gtest/gtest.h>

#include <random>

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

TEST(MutationDraws, EnginesCompareByTheirWholeState)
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

}  // namespace mutation_draws_test
