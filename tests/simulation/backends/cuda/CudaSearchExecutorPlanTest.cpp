/*
 * Exercises the host-side planning that comes before a CUDA search: checking a configuration,
 * splitting its inputs around the mutable boundary, sizing the buffers and laying out the kernel
 * arguments. A test usually builds a fresh ExecutorFixture, changes a few fields, fills a
 * CudaSearchExecutorPlan and reads the result back. Both the check and the planner report success
 * as a null pointer and failure as a message. The buffer tests feed the finished plan onward, so
 * the configuration has to be changed before planning, not after. The expected numbers are worked
 * out by hand from the fixture's times and counts.
 */
#include "simulation/backends/cuda/CudaSearchExecutorBuffers.h"
#include "simulation/backends/cuda/CudaSearchExecutorPlan.h"
#include "simulation/backends/cuda/CudaSimulationKernelArguments.h"

#include "simulation/backends/cuda/CudaSearchExecutorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace cuda_search_executor_plan_test {

using namespace vantorel::simulation;
using cudatest::Event;
using cudatest::ExecutorFixture;

// Turns the null that means acceptance into an empty string, so accepted and refused cases share
// one table and compare by text rather than by pointer.
std::string Refusal(const CudaSearchExecutorConfiguration& configuration)
{
    const char* refusal = CheckCudaSearchExecutorConfiguration(configuration);
    return refusal != nullptr ? refusal : "";
}

TEST(CudaSearchExecutorPlan, TheConfigurationCheckRefusesWhatNoBatchCouldRun)
{
    const std::string invalid = "invalid CUDA search executor configuration";
    // Each row breaks one thing in an otherwise valid fixture. The limits sit one step apart: four
    // events cannot hold the five baseline inputs, 1009 is one millisecond under the 1010
    // boundary, and with ten baseline ticks an incumbent at index 9 is accepted while index 10 is
    // refused.
    const struct {
        const char* name;
        std::function<void(CudaSearchExecutorConfiguration&)> change;
        std::string refusal;
    } cases[] = {
        {"as made", [](auto&) {}, ""},
        {"no modifier", [](auto& c) { c.modifiers.clear(); }, invalid},
        {"no tick", [](auto& c) { c.baselineTicks.clear(); }, invalid},
        {"no batch", [](auto& c) { c.maximumBatchSize = 0; }, invalid},
        {"zero tick", [](auto& c) { c.tickDurationMs = 0; }, invalid},
        {"no scene", [](auto& c) { c.deviceScene = nullptr; }, invalid},
        {"fewer events than inputs", [](auto& c) { c.maximumEventCount = 4; }, invalid},
        {"evaluation one ms early", [](auto& c) { c.evaluationStartTimeMs = 1009; }, invalid},
        {"evaluation ends before it starts", [](auto& c) { c.evaluationEndTimeMs = 1000; }, invalid},
        {"incumbent at the last tick", [](auto& c) { c.incumbent = CudaSearchIncumbent{false, 0, 0, 9}; }, ""},
        {"incumbent past the last tick", [](auto& c) { c.incumbent = CudaSearchIncumbent{false, 0, 0, 10}; }, invalid},
        {"negative branch", [](auto& c) { c.branchTimeMs = -10; }, invalid},
    };
    for (const auto& testCase : cases) {
        // Built anew for each row, so one row's change cannot hide or cause the refusal of the
        // next.
        ExecutorFixture fixture;
        testCase.change(*fixture.configuration);
        EXPECT_EQ(Refusal(*fixture.configuration), testCase.refusal) << testCase.name;
    }
}

TEST(CudaSearchExecutorPlan, InputsSplitAtTheBoundaryAndTheHorizon)
{
    ExecutorFixture fixture;
    CudaSearchExecutorPlan plan;
    // An assertion rather than an expectation, because the element accesses below mean nothing if
    // planning was refused.
    ASSERT_EQ(PlanCudaSearchExecutor(*fixture.configuration, fixture.header, plan), nullptr);
    // The branch at 1000 plus one tick of 10 ms.
    EXPECT_EQ(plan.mutableBoundaryMs, 1010);
    // The prefix holds what happens before 1010, here the events at 0 and 500, and keeps their
    // absolute times. Window and tail events are instead rebased to the boundary.
    ASSERT_EQ(plan.prefixInputs.size(), 2u);
    EXPECT_EQ(plan.prefixInputs[1].timeMs, 500);
    // The event at the boundary is the window's first, at relative time 0.
    ASSERT_EQ(plan.windowInputs.size(), 2u);
    EXPECT_EQ(plan.windowInputs[0].timeMs, 0);
    // 1050 less the boundary of 1010.
    EXPECT_EQ(plan.windowInputs[1].timeMs, 40);
    // The brake at 5000 lies past the evaluation end and the modifier window, both 1100, so it
    // goes to the tail as 5000 - 1010 = 3990.
    ASSERT_EQ(plan.tailInputs.size(), 1u);
    EXPECT_EQ(plan.tailInputs[0].timeMs, 3990);
    // 16 events less two before the boundary and one after the horizon.
    EXPECT_EQ(plan.windowEventCapacity, 13u);
    // The controls at the branch come from replaying the prefix: accelerate was set at 0 and the
    // last steer before the boundary was 100 at 500. The steer of 200 at 1010 must not show here,
    // since it belongs to the window.
    EXPECT_EQ(plan.branchControls.accelerate, 1);
    EXPECT_EQ(plan.branchControls.steerValue, 100);
    EXPECT_EQ(plan.branchControls.steerEventTimeMs, 500);
    // Modifier windows move to the same relative clock as the window inputs: 1010 to 1100 becomes
    // 0 to 90.
    EXPECT_EQ(plan.modifiers[0].window.minimumTimeMs, 0);
    EXPECT_EQ(plan.modifiers[0].window.maximumTimeMs, 90);
    // The ticks 1010, 1020 and so on up to 1100, with both ends counted.
    EXPECT_EQ(plan.evaluationTickCount, 10u);
    EXPECT_TRUE(plan.plainTicks);
    EXPECT_TRUE(plan.compactSteering);
    EXPECT_FALSE(plan.sparseEvents || plan.coalescedEdits || plan.materializedInputs || plan.editIndexScratch);
    // Both window inputs are steers inside the modifier's window, so both are kept in compact
    // form. The offsets give each window input its slot among the compact values.
    EXPECT_EQ(plan.compactInputIndices, (std::vector<u32>{0, 1}));
    EXPECT_EQ(plan.compactInputOffsets, (std::vector<s32>{0, 1}));
}

TEST(CudaSearchExecutorPlan, AnEventOneMillisecondBeforeTheBoundarySetsTheBranchControls)
{
    ExecutorFixture fixture;
    // The release at 1009 comes after the branch at 1000 but before the boundary at 1010, which
    // shows that the boundary, not the branch time, divides the inputs.
    fixture.configuration->baselineInputs = {Event(400, 5, 1, 1), Event(1009, 5, 1, 0), Event(1010, 6, 1, 1)};
    CudaSearchExecutorPlan plan;
    ASSERT_EQ(PlanCudaSearchExecutor(*fixture.configuration, fixture.header, plan), nullptr);
    EXPECT_EQ(plan.prefixInputs.size(), 2u);
    // The release at 1009 overrides the press at 400.
    EXPECT_EQ(plan.branchControls.steerLeft, 0);
    // The 32-bit copy is on the input clock, which starts the race at 100000.
    EXPECT_EQ(plan.branchControls.steerLeftTimeMs, 101009u);
    EXPECT_EQ(plan.branchControls.steerLeftEventTimeMs, 1009);
    // The press at 1010 is on the boundary, so it is left to the window and does not reach the
    // branch controls.
    EXPECT_EQ(plan.branchControls.steerRight, 0);
    ASSERT_EQ(plan.windowInputs.size(), 1u);
    EXPECT_EQ(plan.windowInputs[0].timeMs, 0);
}

TEST(CudaSearchExecutorPlan, RefusalsNameTheStepThatFailed)
{
    // The first two rows spoil the header and the others the configuration. Moving the third input
    // to 400 puts it before its neighbour at 500, which breaks the time order that partitioning
    // relies on. A window ending at 1009 stops one millisecond short of the mutable part.
    const struct {
        const char* name;
        std::function<void(CudaSearchExecutorConfiguration&, CudaPackedStaticConfigurationHeader&)> change;
        std::string refusal;
    } cases[] = {
        {"foreign header", [](auto&, auto& h) { h.magic = 1; }, "invalid CUDA static configuration header"},
        {"old schema", [](auto&, auto& h) { h.schemaVersion = 1; }, "invalid CUDA static configuration header"},
        {"out of order", [](auto& c, auto&) { c.baselineInputs[2].timeMs = 400; },
         "CUDA search inputs cannot be partitioned at the mutable boundary"},
        {"analog too large", [](auto& c, auto&) { c.baselineInputs[1].value = 65537; },
         "CUDA search inputs cannot be partitioned at the mutable boundary"},
        {"switch of 2", [](auto& c, auto&) { c.baselineInputs[0].value = 2; },
         "CUDA search inputs cannot be partitioned at the mutable boundary"},
        {"window before the boundary", [](auto& c, auto&) { c.modifiers[0].window.maximumTimeMs = 1009; },
         "CUDA modifier window does not intersect the mutable suffix"},
    };
    for (const auto& testCase : cases) {
        ExecutorFixture fixture;
        testCase.change(*fixture.configuration, fixture.header);
        CudaSearchExecutorPlan plan;
        const char* refusal = PlanCudaSearchExecutor(*fixture.configuration, fixture.header, plan);
        // The expected side is a std::string, so the messages are compared by content.
        EXPECT_EQ(refusal != nullptr ? refusal : "", testCase.refusal) << testCase.name;
    }
    // Inputs past both the evaluation and every window wait at the tail
    // and take their room from the window.
    ExecutorFixture fixture;
    // With these two there are seven inputs, and the limit below is seven as well. Two fall in the
    // prefix and three in the tail (5000, 6000, 7000), which leaves 7 - 2 - 3 = 2 places, just
    // enough for the window inputs at 1010 and 1050.
    fixture.configuration->baselineInputs.push_back(Event(6000, 3, 1, 0));
    fixture.configuration->baselineInputs.push_back(Event(7000, 3, 1, 1));
    fixture.configuration->maximumEventCount = 7;
    CudaSearchExecutorPlan plan;
    ASSERT_EQ(PlanCudaSearchExecutor(*fixture.configuration, fixture.header, plan), nullptr);
    EXPECT_EQ(plan.tailInputs.size(), 3u);
    EXPECT_EQ(plan.windowEventCapacity, 2u);
}

TEST(CudaSearchExecutorPlan, AWindowEndingAtTheBoundaryBecomesTheFirstMillisecond)
{
    ExecutorFixture fixture;
    // Relative to 1010 the start would be -110, so it is clamped to 0, and the end becomes 0. The
    // window still holds one usable millisecond, whereas an end of 1009 is refused.
    fixture.configuration->modifiers[0].window = {900, 1010, 1};
    CudaSearchExecutorPlan plan;
    ASSERT_EQ(PlanCudaSearchExecutor(*fixture.configuration, fixture.header, plan), nullptr);
    EXPECT_EQ(plan.modifiers[0].window.minimumTimeMs, 0);
    EXPECT_EQ(plan.modifiers[0].window.maximumTimeMs, 0);
    // Only the steer at the boundary lies inside it.
    EXPECT_EQ(plan.compactInputOffsets, (std::vector<s32>{0, -1}));
}

TEST(CudaSearchExecutorPlan, EditingModifiersOfCanonicalInputsListTheEventsTheyMayEdit)
{
    ExecutorFixture fixture;
    CudaSearchExecutorConfiguration& c = *fixture.configuration;
    // Inserted between the steers at 1010 and 1050, which keeps the list in time order as the
    // planner requires.
    c.baselineInputs.insert(c.baselineInputs.begin() + 3, {Event(1020, 1, 1, 0), Event(1030, 3, 1, 1)});
    CudaSearchModifierConfiguration existing;
    existing.kind = CudaSearchModifierKind::ExistingEvent;
    existing.window = {1010, 1100, 1};
    existing.optionFlags = 2;  // accelerate and gas, not brake
    c.modifiers = {existing};
    CudaSearchExecutorPlan plan;
    ASSERT_EQ(PlanCudaSearchExecutor(c, fixture.header, plan), nullptr);
    // Canonical inputs with an editing modifier take the sparse form instead of the compact
    // steering one, and need scratch room for the indices of the edited events.
    EXPECT_TRUE(plan.sparseEvents);
    EXPECT_TRUE(plan.editIndexScratch);
    EXPECT_FALSE(plan.compactSteering);
    // Window inputs: steer 0, accelerate 10, brake 20, steer 40.
    EXPECT_EQ(plan.sharedEligibleIndices, (std::vector<u32>{0, 1, 3}));
}

TEST(CudaSearchExecutorPlan, NonCanonicalInputsAreCoalescedEditsSizedByHand)
{
    ExecutorFixture fixture;
    CudaSearchExecutorConfiguration& c = *fixture.configuration;
    // Two steers at one time make the inputs non-canonical.
    c.baselineInputs.insert(c.baselineInputs.begin() + 3, Event(1010, 4, 2, 5));
    CudaSearchModifierConfiguration smooth;
    smooth.kind = CudaSearchModifierKind::SmoothSteering;
    smooth.window = {1010, 1100, 1};
    smooth.timeParameterMs = 20;
    smooth.minimumCount = 2;
    c.modifiers.push_back(smooth);
    CudaSearchExecutorPlan plan;
    ASSERT_EQ(PlanCudaSearchExecutor(c, fixture.header, plan), nullptr);
    // The duplicate time rules out the canonical paths, so the plan falls back to coalesced edits
    // over materialised inputs.
    EXPECT_FALSE(plan.canonicalInputs);
    EXPECT_TRUE(plan.coalescedEdits && plan.materializedInputs && plan.editIndexScratch && plan.narrowEdits);
    // Three steers under random steering, and (min(40 / 10, 90 / 10) + 1) x 2 smooth edits.
    EXPECT_EQ(plan.editCapacity, 3u + 10u);
    // The window inputs are the two steers at 1010 and the one at 1050.
    EXPECT_EQ(plan.coalescedInputCount, 3u);
    // Narrow: 2 x 4 x 3 + (12 x 52 + 8 x 4 + 52), already even.
    EXPECT_EQ(CudaCoalescedEditStorageBytes(plan, 4), 24u + 624u + 32u + 52u);
    // Overridden by hand to size the wide form with otherwise equal counts: 4 x (260 + 8 + 12) =
    // 1120 bytes.
    plan.narrowEdits = false;
    EXPECT_EQ(CudaCoalescedEditStorageBytes(plan, 4), 4u * (20u * 13u + 8u + 12u));
    // Input scratch A holds 16 x 4 x 13 bytes, enough for the narrow edits.
    plan.narrowEdits = true;
    EXPECT_TRUE(CudaEditsShareScratch(plan, 4, CudaCoalescedEditStorageBytes(plan, 4)));
    // The scratch holds 832 bytes. The narrow edits need 732 and fit, while a request of 833 is
    // one byte too many.
    EXPECT_FALSE(CudaEditsShareScratch(plan, 4, 16 * 4 * 13 + 1));
}

TEST(CudaSearchExecutorPlan, TheHandlingModelAndWaterPickTheSpecialisation)
{
    // Water changes the outcome for model 5, which has a dry and a wet specialisation. Models 0
    // and 1 are legacy with or without water in these rows, and model 3 falls through to the
    // generic one.
    const struct {
        u32 model;
        bool water;
        CudaHandlingSpecialization expected;
    } cases[] = {
        {0, false, CudaHandlingSpecialization::Legacy},
        {1, true, CudaHandlingSpecialization::Legacy},
        {5, false, CudaHandlingSpecialization::GearedDriveDry},
        {5, true, CudaHandlingSpecialization::GearedDriveWater},
        {3, true, CudaHandlingSpecialization::Generic},
    };
    for (const auto& testCase : cases) {
        ExecutorFixture fixture;
        fixture.header.tuning.handlingModel = testCase.model;
        fixture.header.water.present = testCase.water ? 1 : 0;
        // Set on the header to show that the plan takes its shape count from there rather than
        // from the configuration.
        fixture.header.collisionShapes.count = 3;
        CudaSearchExecutorPlan plan;
        ASSERT_EQ(PlanCudaSearchExecutor(*fixture.configuration, fixture.header, plan), nullptr);
        EXPECT_EQ(plan.handlingSpecialization, testCase.expected) << testCase.model;
        EXPECT_EQ(plan.collisionShapeCount, 3u);
    }
}

TEST(CudaSearchExecutorBuffers, CapacityBuffersFollowTheCandidateCount)
{
    ExecutorFixture fixture;
    fixture.header.collisionShapes.count = 3;
    CudaSearchExecutorPlan plan;
    ASSERT_EQ(PlanCudaSearchExecutor(*fixture.configuration, fixture.header, plan), nullptr);
    using B = CudaSearchCapacityBuffer;
    // 33 is one more than a block of 32 threads, so a count rounded up to whole blocks would
    // differ from an exact count per candidate. The last argument says whether finish times are
    // searched.
    const CudaSearchCapacitySizes sizes = CudaSearchCapacityBufferSizes(plan, 33, false);
    // One more than the number of candidates.
    EXPECT_EQ(At(sizes, B::CandidateSamples).count, 34u);
    EXPECT_EQ(At(sizes, B::FinishRefinements).count, 0u);
    EXPECT_EQ(At(sizes, B::MutationRecords).count, 624u * 33u);
    // The fixture's plan does not materialise inputs, so this buffer stays empty.
    EXPECT_EQ(At(sizes, B::CandidateInputs).count, 0u);
    // Two compact steering inputs for each of the 33 candidates.
    EXPECT_EQ(At(sizes, B::CompactValues).count, 66u);
    EXPECT_EQ(At(sizes, B::CollisionTilesA).count, 1024u);
    EXPECT_EQ(At(sizes, B::CollisionTilesB).count, 512u);
    // Three collision shapes for each of the 33 candidates.
    EXPECT_EQ(At(sizes, B::ShapePoses).count, 99u);
    EXPECT_EQ(At(sizes, B::CollisionWords).count, 1024u * 33u);
    EXPECT_EQ(At(sizes, B::CandidateFlags).elementSize, 1u);
    const CudaSearchCapacitySizes finish = CudaSearchCapacityBufferSizes(plan, 33, true);
    // Refinement records exist when finish times are searched, one per candidate. The same buffer
    // had a count of 0 above.
    EXPECT_EQ(At(finish, B::FinishRefinements).count, 33u);
    EXPECT_EQ(At(finish, B::FinishRefinements).elementSize, 32u);
    EXPECT_EQ(At(finish, B::RefinementStates).count, 33u);
    EXPECT_EQ(At(sizes, B::CandidateStunts).count, 0u);

    // A branch under the stunt rules gives each candidate its own stunt
    // records, unless the target is the finish time, which does not read them.
    fixture.configuration->branchState.stuntsEnabled = 1;
    for (const auto& [kind, records] : {std::pair{CudaSearchEvaluatorKind::StuntPoints, 33u},
                                        std::pair{CudaSearchEvaluatorKind::Velocity, 33u},
                                        std::pair{CudaSearchEvaluatorKind::FinishTime, 0u}}) {
        fixture.configuration->evaluator.kind = kind;
        // The sizes are read from the plan, so it has to be filled again after each change of
        // evaluator.
        ASSERT_EQ(PlanCudaSearchExecutor(*fixture.configuration, fixture.header, plan), nullptr);
        const CudaSearchCapacitySizes stunts =
            CudaSearchCapacityBufferSizes(plan, 33, kind == CudaSearchEvaluatorKind::FinishTime);
        EXPECT_EQ(At(stunts, B::CandidateStunts).count, records) << static_cast<u32>(kind);
        EXPECT_EQ(At(stunts, B::CandidateStunts).elementSize, 2292u);
    }
}

}  // namespace cuda_search_executor_plan_test

namespace cuda_search_executor_plan_test {

// Byte distance of a slot from the start of the storage. The slot must not lie before the base,
// since a negative distance would wrap in the unsigned result.
u64 Offset(const void* base, const void* slot)
{
    return static_cast<u64>(static_cast<const u8*>(slot) - static_cast<const u8*>(base));
}

TEST(CudaSimulationKernelArguments, EditSlotsDivideTheStorageToItsLastByte)
{
    // Four candidates, 13 edits each, three window inputs: the narrow form
    // ends at 708 + 24 = 732 bytes and the wide one at 1072 + 48 = 1120, the
    // sizes the plan computes for them.
    alignas(16) static u8 storage[1120];
    const cuda::candidate_events::CoalescedEditStorage narrow = CudaCoalescedEditStorageFor(storage, 4, 13, 3, true);
    // Slot numbers count from 1, hence the subtraction below. With 4 x 13 = 52 edits, the
    // four-byte arrays take 208 bytes (32 to 240, 240 to 448, 500 to 708) and the one-byte array
    // takes 52 (448 to 500). The last slot, at 708, needs 2 x 4 x 3 = 24 bytes.
    const std::pair<std::size_t, u64> narrowSlots[] = {{1, 0}, {2, 16}, {9, 32}, {4, 240}, {10, 448}, {7, 500}, {11, 708}};
    for (const auto& [slot, offset] : narrowSlots) {
        EXPECT_EQ(Offset(storage, narrow.slots[slot - 1]), offset) << slot;
    }
    // The narrow form leaves these slots null, so a reader must know which form it was given.
    for (std::size_t slot : {3, 5, 6, 8}) {
        EXPECT_EQ(narrow.slots[slot - 1], nullptr) << slot;
    }
    const cuda::candidate_events::CoalescedEditStorage wide = CudaCoalescedEditStorageFor(storage, 4, 13, 3, false);
    // Here the index counts from 0. Five arrays of 208 bytes follow the first 32 bytes and end at
    // 32 + 5 x 208 = 1072, where the input array of 4 x 3 x 4 = 48 bytes begins.
    for (std::size_t array = 0; array < 5; ++array) {
        EXPECT_EQ(Offset(storage, wide.slots[2 + array]), 32 + 208 * array);
    }
    EXPECT_EQ(Offset(storage, wide.slots[7]), 1072u);
    // This is slot 9 counted from 1, which the narrow form places at 32 and the wide form does not
    // use.
    EXPECT_EQ(wide.slots[8], nullptr);
    EXPECT_EQ(wide.candidateCount, 4u);
    EXPECT_EQ(wide.editCapacity, 13u);
    EXPECT_EQ(wide.coalescedInputCount, 3u);
    EXPECT_EQ(CudaCoalescedEditStorageFor(nullptr, 4, 13, 3, true).slots[0], nullptr);
}

TEST(CudaSimulationKernelArguments, ParametersAreTheFieldsInTheKernelsOrder)
{
    CudaSimulationKernelArguments arguments;
    // A CUDA launch takes its arguments as an array of pointers matched to the kernel's parameters
    // by position, so a swapped pair would compile and pass wrong data. Sampled positions up to
    // the last catch a shift. The pointers lead into the arguments object, which has to outlive
    // them.
    const std::array<void*, CudaSimulationKernelParameterCount> parameters = CudaSimulationKernelParameters(arguments);
    EXPECT_EQ(parameters[0], &arguments.deviceScene);
    EXPECT_EQ(parameters[5], &arguments.baselineTickCount);
    EXPECT_EQ(parameters[11], &arguments.currentTimeSeconds);
    EXPECT_EQ(parameters[20], &arguments.baseline);
    EXPECT_EQ(parameters[31], &arguments.flags);
    EXPECT_EQ(parameters[32], &arguments.editStorage);
    EXPECT_EQ(parameters[37], &arguments.collision);
    EXPECT_EQ(parameters[38], &arguments.cancellation);
}

}  // namespace cuda_search_executor_plan_test
