/*
 * Checks the random generator's state: resetting, capturing and restoring it, and the draws that
 * follow from it. The state belongs to the calling thread, so a sequence depends on the starting
 * state and the number of draws, not on what other threads do. A caller can also install a state
 * of its own for a while, and the draws then advance that one and leave the thread's alone.
 */
#include "engine/core/func/GameRandomState.h"
#include "engine/core/func/GmFunc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace game_random_state_test {

// Puts the thread's state back so tests do not leak into each other.
class GameRandomStateTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = dodo::simulation::CaptureGameRandomState(); }
    void TearDown() override { dodo::simulation::RestoreGameRandomState(saved_); }

private:
    std::uint32_t saved_ = 0;
};

TEST_F(GameRandomStateTest, ResetStartsAtOneAndRestoreSetsTheState)
{
    dodo::simulation::RestoreGameRandomState(0xDEADBEEFu);
    EXPECT_EQ(dodo::simulation::CaptureGameRandomState(), 0xDEADBEEFu);
    dodo::simulation::ResetGameRandomSequence();
    EXPECT_EQ(dodo::simulation::CaptureGameRandomState(), 1u);
}

TEST_F(GameRandomStateTest, SequenceRepeatsFromACapturedState)
{
    dodo::simulation::ResetGameRandomSequence();
    // One draw first, so that the captured state is not simply the seed.
    GmFunc::RandNat(10u);
    const std::uint32_t captured = dodo::simulation::CaptureGameRandomState();
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 16; ++i) {
        first.push_back(GmFunc::RandNat(1000u));
    }
    dodo::simulation::RestoreGameRandomState(captured);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(GmFunc::RandNat(1000u), first[static_cast<std::size_t>(i)]) << i;
    }
}

TEST_F(GameRandomStateTest, RandNatFollowsTheGeneratorAndStaysInRange)
{
    // A draw over 2^31 must return half the new state, 507784374, while the state itself keeps the
    // full 1015568748.
    dodo::simulation::ResetGameRandomSequence();
    // From state 1: 1 * 1664525 + 1013904223 = 1015568748.
    EXPECT_EQ(GmFunc::RandNat(0x80000000u), 1015568748u >> 1);
    EXPECT_EQ(dodo::simulation::CaptureGameRandomState(), 1015568748u);
    // An empty range gives 0.
    EXPECT_EQ(GmFunc::RandNat(0u), 0u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LT(GmFunc::RandNat(7u), 7u);
    }
}

// Resets the calling thread's sequence and leaves it advanced by count draws, so callers that need
// the old state must set it again.
std::vector<std::uint32_t> DrawFromTheSeed(int count)
{
    dodo::simulation::ResetGameRandomSequence();
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(GmFunc::RandNat(1u << 20));
    }
    return draws;
}

TEST_F(GameRandomStateTest, EachThreadDrawsFromItsOwnState)
{
    const std::vector<std::uint32_t> expected = DrawFromTheSeed(2000);
    // Parks this thread on a recognisable value, so draws by the others that reached its state
    // would show at the end.
    dodo::simulation::RestoreGameRandomState(0xDEADBEEFu);

    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> second;
    std::uint32_t freshThreadState = 0;
    std::thread a([&] {
        // Has to be read before DrawFromTheSeed resets the state.
        freshThreadState = dodo::simulation::CaptureGameRandomState();
        first = DrawFromTheSeed(2000);
    });
    std::thread b([&] { second = DrawFromTheSeed(2000); });
    a.join();
    b.join();

    EXPECT_EQ(freshThreadState, dodo::simulation::GameRandomInitialState);
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
    EXPECT_EQ(dodo::simulation::CaptureGameRandomState(), 0xDEADBEEFu);
}

}  // namespace game_random_state_test

namespace game_random_state_test {

TEST_F(GameRandomStateTest, AnInstalledStateTakesTheDrawsAndLeavesTheThreadsOwnAlone)
{
    // Starts at 1, the state a reset gives, so the draws can be compared with those from the seed.
    std::uint32_t owned = 1;
    std::vector<std::uint32_t> expected = DrawFromTheSeed(6);
    dodo::simulation::RestoreGameRandomState(0xDEADBEEFu);
    std::vector<std::uint32_t> draws;
    // Two calls of the owner's, as a run's calls on one thread or two.
    for (int call = 0; call < 2; ++call) {
        // Draws advance owned itself, so the second pass continues with the fourth number instead
        // of starting over.
        const dodo::simulation::InstalledGameRandomState installed(owned);
        for (int i = 0; i < 3; ++i) {
            draws.push_back(GmFunc::RandNat(1u << 20));
        }
    }
    EXPECT_EQ(draws, expected);
    EXPECT_EQ(dodo::simulation::CaptureGameRandomState(), 0xDEADBEEFu);
    // Six draws on the thread's own state give the value that owned must have reached.
    dodo::simulation::ResetGameRandomSequence();
    for (int i = 0; i < 6; ++i) {
        GmFunc::RandNat(1u << 20);
    }
    EXPECT_EQ(owned, dodo::simulation::CaptureGameRandomState());
}

}  // namespace game_random_state_test
