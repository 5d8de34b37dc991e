#include "simulation/gpu_kernels/SearchCandidateGeneration.h"

#include <gtest/gtest.h>

#include <vector>

namespace search_candidate_generation_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;
using cuda_search_detail::DeviceControlState;
using cuda_search_detail::DeviceSample;

constexpr u32 Tick = 10;
constexpr u32 Capacity = 16;

// A batch's buffers at capacity, filled with a pattern no generation writes.
struct Batch {
    explicit Batch(u32 slots, u32 compactCount)
        : compactValues(slots * compactCount, -99), samples(slots + 1), inputs(slots * Capacity),
          scratch(slots * Capacity), indices(slots * Capacity), wordsA(slots, 77), wordsB(slots, 77),
          statuses(slots, 77), flags(slots, 77)
    {
    }

    SearchGenerationOutputs Outputs()
    {
        return {compactValues.data(), samples.data(), inputs.data(),   scratch.data(), indices.data(),
                wordsA.data(),        wordsB.data(),  statuses.data(), flags.data()};
    }

    std::vector<s32> compactValues;
    std::vector<DeviceSample> samples;
    std::vector<CudaSearchInputEvent> inputs;
    std::vector<CudaSearchInputEvent> scratch;
    std::vector<u32> indices;
    std::vector<u32> wordsA;
    std::vector<u32> wordsB;
    std::vector<u32> statuses;
    std::vector<u8> flags;
};

// Steering at 0 and 50, accelerate pressed at 20.
const std::vector<CudaSearchInputEvent> Window{{0, 4, 2, 300}, {20, 1, 1, 1}, {50, 4, 2, -300}};
const u32 CompactIndices[] = {0, 2};

CudaSearchModifierConfiguration Modifier(CudaSearchModifierKind kind, s64 minimumMs, s64 maximumMs)
{
    CudaSearchModifierConfiguration modifier;
    modifier.kind = kind;
    modifier.window = {minimumMs, maximumMs, 1234};
    modifier.steering = {1, 0, 2, 0};
    return modifier;
}

SearchGenerationInputs Inputs(const std::vector<CudaSearchModifierConfiguration>& modifiers,
                              const DeviceControlState& controls, u32 slots)
{
    SearchGenerationInputs in;
    in.windowInputs = Window.data();
    in.windowInputCount = static_cast<u32>(Window.size());
    in.modifiers = modifiers.data();
    in.modifierCount = static_cast<u32>(modifiers.size());
    in.branchControls = &controls;
    in.tickDurationMs = Tick;
    in.firstCandidateId = 40;
    in.candidateCount = slots;
    in.windowEventCapacity = Capacity;
    in.compactIndices = CompactIndices;
    in.compactInputCount = 2;
    return in;
}

// The general path: each slot holds what the pipeline builds for its id,
// with its counts and an unscored sample naming it.
TEST(SearchCandidateGeneration, AGeneralSlotHoldsItsIdsPipelineCandidate)
{
    const std::vector<CudaSearchModifierConfiguration> modifiers{
        Modifier(CudaSearchModifierKind::RandomSteering, 0, 60),
        Modifier(CudaSearchModifierKind::InputDeletion, 0, 60)};
    const DeviceControlState controls;
    const SearchGenerationInputs in = Inputs(modifiers, controls, 6);
    Batch batch(6, 0);
    for (u32 slot = 0; slot < 6; ++slot) {
        GenerateSearchCandidate(in, batch.Outputs(), slot);
    }
    for (u32 slot = 0; slot < 6; ++slot) {
        std::vector<CudaSearchInputEvent> expected(Capacity);
        std::vector<CudaSearchInputEvent> scratch(Capacity);
        std::vector<u32> indices(Capacity);
        const CandidateMutationResult result = MutateCandidateInputs(
            {Window.data(), 3, modifiers.data(), 2, nullptr, &controls, Tick}, 40 + slot,
            {expected.data(), scratch.data(), indices.data(), Capacity});
        ASSERT_TRUE(result.built);
        EXPECT_EQ(batch.statuses[slot], static_cast<u32>(CudaSearchStatus::Success));
        EXPECT_EQ(batch.wordsA[slot], result.inputCount);
        EXPECT_EQ(batch.wordsB[slot], result.mutationCount);
        EXPECT_EQ(batch.flags[slot], result.mutationCount > 0 ? 1 : 0);
        for (u32 i = 0; i < result.inputCount; ++i) {
            EXPECT_TRUE(SameEvent(batch.inputs[slot * Capacity + i], expected[i])) << slot << " " << i;
        }
        const DeviceSample& sample = batch.samples[CandidateSampleIndex(slot)];
        EXPECT_FALSE(sample.valid);
        EXPECT_EQ(sample.candidateId, 40 + slot);
        EXPECT_EQ(sample.slotIndex, slot);
    }
}

TEST(SearchCandidateGeneration, TheBaselineIsTheWindowUnchangedAndSimulated)
{
    const std::vector<CudaSearchModifierConfiguration> modifiers{
        Modifier(CudaSearchModifierKind::RandomSteering, 0, 60)};
    const DeviceControlState controls;
    for (const bool compact : {false, true}) {
        SearchGenerationInputs in = Inputs(modifiers, controls, 1);
        in.baseline = true;
        in.firstCandidateId = 0;
        in.flags.compactSteering = compact;
        Batch batch(1, 2);
        GenerateSearchCandidate(in, batch.Outputs(), 0);
        EXPECT_EQ(batch.statuses[0], static_cast<u32>(CudaSearchStatus::Success));
        EXPECT_EQ(batch.flags[0], 1);
        EXPECT_EQ(batch.wordsA[0], 3u);
        EXPECT_EQ(batch.wordsB[0], 0u);
        if (compact) {
            EXPECT_EQ(batch.compactValues, (std::vector<s32>{300, -300}));
        } else {
            for (u32 i = 0; i < 3; ++i) {
                EXPECT_TRUE(SameEvent(batch.inputs[i], Window[i])) << i;
            }
        }
    }
}

TEST(SearchCandidateGeneration, ACompactSlotHoldsItsOwnSteeringValues)
{
    const std::vector<CudaSearchModifierConfiguration> modifiers{
        Modifier(CudaSearchModifierKind::RandomSteering, 0, 30)};
    const DeviceControlState controls;
    SearchGenerationInputs in = Inputs(modifiers, controls, 3);
    in.flags.compactSteering = true;
    Batch batch(3, 2);
    for (u32 slot = 0; slot < 3; ++slot) {
        GenerateSearchCandidate(in, batch.Outputs(), slot);
        s32 expected[2] = {};
        const u32 changed = GenerateCompactSteering(Window.data(), CompactIndices, 2, modifiers.data(), 1, 40 + slot,
                                                    expected);
        EXPECT_EQ(batch.compactValues[slot * 2], expected[0]);
        // Outside the window: the baseline's value.
        EXPECT_EQ(batch.compactValues[slot * 2 + 1], -300);
        EXPECT_EQ(batch.wordsB[slot], changed);
        EXPECT_EQ(batch.flags[slot], changed > 0 ? 1 : 0);
    }
}

// A slot whose candidate cannot be built says why and is not simulated.
TEST(SearchCandidateGeneration, ASlotThatCannotBeBuiltSaysWhy)
{
    const DeviceControlState controls;
    struct Case {
        const char* name;
        CudaSearchModifierConfiguration modifier;
        bool sparse;
        bool cancelled;
        CudaSearchStatus status;
    };
    CudaSearchModifierConfiguration smooth = Modifier(CudaSearchModifierKind::SmoothSteering, 0, 1000);
    smooth.minimumCount = 1;
    smooth.timeParameterMs = 500;
    CudaSearchModifierConfiguration unknown = Modifier(CudaSearchModifierKind::RandomSteering, 0, 60);
    unknown.kind = static_cast<CudaSearchModifierKind>(9);
    const Case cases[] = {
        {"outgrows", smooth, false, false, CudaSearchStatus::CapacityExceeded},
        {"unknown kind", unknown, false, false, CudaSearchStatus::UnsupportedConfiguration},
        {"sparse", Modifier(CudaSearchModifierKind::InputDeletion, 0, 60), true, false,
         CudaSearchStatus::UnsupportedConfiguration},
        {"cancelled", Modifier(CudaSearchModifierKind::InputDeletion, 0, 60), false, true,
         CudaSearchStatus::Cancelled},
    };
    const double weights[51] = {};
    for (const Case& c : cases) {
        const std::vector<CudaSearchModifierConfiguration> modifiers{c.modifier};
        SearchGenerationInputs in = Inputs(modifiers, controls, 1);
        in.smoothWeights = weights;
        in.flags.sparseEvents = c.sparse;
        const volatile u32 word = c.cancelled ? 1 : 0;
        in.cancellation = &word;
        Batch batch(1, 0);
        GenerateSearchCandidate(in, batch.Outputs(), 0);
        EXPECT_EQ(batch.statuses[0], static_cast<u32>(c.status)) << c.name;
        EXPECT_EQ(batch.flags[0], 0) << c.name;
    }
}

}  // namespace search_candidate_generation_test
