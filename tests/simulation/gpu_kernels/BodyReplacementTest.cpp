/*
 * Checks how the candidate merges its queued collision replacements and moves the body by the
 * result. Each random queue goes both into a CHmsDyna, by restoring a clone, and into a
 * CudaCandidateState, through CandidateReplacements::Add. The merged vector and the final position
 * must then match in their bits. Two smaller tests cover a queue filled to its capacity and an
 * empty one.
 */
#include "simulation/gpu_kernels/BodyReplacement.h"

#include "engine/physics/dynamics/CHmsDyna.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace body_replacement_test {

using gpu_kernels_test::SameBits;

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;

// Pushes out of the scene as contacts make them: along a few shared
// directions (so that merging matters), opposite ones, short and tiny ones.
std::vector<GmVec3> RandomReplacements(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> length(0.0f, 0.08f);
    // The first two directions have unit length (0.36 + 0.64 = 1). The third is random and not
    // normalised, but stays the same for the whole queue, so entries can share it.
    const GmVec3 directions[3] = {{0.0f, 1.0f, 0.0f}, {0.6f, 0.8f, 0.0f}, {unit(random), unit(random), unit(random)}};
    std::vector<GmVec3> out(std::uniform_int_distribution<std::size_t>(0, 40)(random));
    for (GmVec3& r : out) {
        // Kinds 0 to 2 follow the shared directions, 3 opposes the first one, 4 points anywhere
        // and 5 does the same with a length scale of 1.0e-6.
        const u32 kind = std::uniform_int_distribution<u32>(0, 5)(random);
        const float l = kind == 5 ? 1.0e-6f : length(random);
        if (kind < 3) {
            r = {directions[kind].x * l, directions[kind].y * l, directions[kind].z * l};
        } else if (kind == 3) {
            r = {-directions[0].x * l, -directions[0].y * l, -directions[0].z * l};
        } else {
            r = {unit(random) * l, unit(random) * l, unit(random) * l};
        }
    }
    return out;
}

TEST(BodyReplacement, TheMergedReplacementAndTheMovedBodyEqualTheReference)
{
    std::mt19937 random(59);
    std::uniform_real_distribution<float> place(-500.0f, 500.0f);
    auto state = std::make_unique<CudaCandidateState>();
    int applied = 0;
    for (int i = 0; i < 3000; ++i) {
        CHmsDyna::RuntimeClone body;
        body.currentState.position = {place(random), place(random), place(random)};
        body.pendingCollisionReplacements = RandomReplacements(random);
        CHmsDyna dyna;
        ASSERT_TRUE(dyna.PrepareRuntimeCloneRestore(body));
        dyna.RestoreRuntimeClone(body);
        // The merged vector is read before the post-collision step, while the restored queue is
        // still as it was drawn.
        GmVec3 expected;
        dyna.ComputeSynthetizedReplacement(expected);
        dyna.DoPostCollisionDynamic();

        *state = CudaCandidateState{};
        state->body.current = body.currentState;
        // The queue works on the record itself, so it is made after the record has been reset;
        // otherwise entries of the previous round would still count.
        CandidateReplacements queue{*state};
        for (const GmVec3& r : body.pendingCollisionReplacements) {
            // Up to 40 entries must fit. A refused one would leave the two sides merging different
            // queues.
            ASSERT_TRUE(queue.Add(r));
        }
        ASSERT_TRUE(SameBits(SynthesizedBodyReplacement(queue), expected)) << "queue " << i;
        BodyPostCollisionStep(*state);
        ASSERT_TRUE(SameBits(state->body.current.position, dyna.CurrentState().position)) << "queue " << i;
        // Any component other than zero counts as a move. Empty queues, about one in 41 or some 73
        // of the 3000, are sure to merge to nothing, which keeps the count below 3000.
        applied += expected.x != 0.0f || expected.y != 0.0f || expected.z != 0.0f ? 1 : 0;
    }
    // Most queues move the body; the rest merge to nothing.
    EXPECT_GT(applied, 1500);
    EXPECT_LT(applied, 3000);
}

TEST(BodyReplacement, TheQueueKeepsItsOrderAcrossTheInlineAndOverflowArraysAndRefusesPastThem)
{
    auto state = std::make_unique<CudaCandidateState>();
    CandidateReplacements queue{*state};
    const u32 capacity = CudaCollisionReplacementCapacity;
    for (u32 i = 0; i < capacity; ++i) {
        // Each entry carries its index in x, so a misplaced one can be recognised when read back.
        ASSERT_TRUE(queue.Add({static_cast<float>(i), 0.0f, 0.0f}));
    }
    EXPECT_EQ(state->body.dynamicActive, 1u);
    // The inline array fills first and its count stops at its own capacity; what follows goes to
    // the overflow array, while At hides the seam.
    EXPECT_EQ(state->body.collisionReplacements.count, CudaCollisionReplacementInlineCapacity);
    // A refused entry must change nothing. Its x of -1 equals no stored index, so the loop below
    // would catch it overwriting one.
    EXPECT_FALSE(queue.Add({-1.0f, 0.0f, 0.0f}));
    ASSERT_EQ(queue.Count(), capacity);
    for (u32 i = 0; i < capacity; ++i) {
        EXPECT_EQ(queue.At(i).x, static_cast<float>(i));
    }
}

TEST(BodyReplacement, AnEmptyQueueLeavesTheBodyWhereItIs)
{
    // A new record has no queued replacements, and the step must then leave the position's bits
    // alone.
    auto state = std::make_unique<CudaCandidateState>();
    state->body.current.position = {1.0f, -2.0f, 3.0f};
    BodyPostCollisionStep(*state);
    EXPECT_TRUE(SameBits(state->body.current.position, {1.0f, -2.0f, 3.0f}));
}

}  // namespace body_replacement_test
