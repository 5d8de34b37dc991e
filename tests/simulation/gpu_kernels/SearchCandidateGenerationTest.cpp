/*
 * Checks GenerateSearchCandidate, which fills one slot of a batch, on its general, compact and
 * sparse paths. Inputs points the call at a three-event window and a modifier pipeline, and Batch
 * lends it the buffers. A slot is then judged against a direct call of the mutation code, against
 * the known window, or against the same slot from another path. Candidate ids are firstCandidateId
 * plus the slot, so a test can rebuild what a slot should hold. Several tests also count the
 * outcomes they met, and fail if the candidates never reached the case they are about.
 */
#include "simulation/gpu_kernels/SearchCandidateGeneration.h"

#include "simulation/gpu_kernels/CandidateEncodingFixtures.h"
#include "simulation/gpu_kernels/CandidateInputSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace search_candidate_generation_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;
using cuda_search_detail::DeviceControlState;
using cuda_search_detail::DeviceSample;
using candidate_encoding_fixtures::EventList;
using candidate_encoding_fixtures::ReadAll;

// In milliseconds. The event times and modifier window bounds in these tests are multiples of it.
constexpr u32 Tick = 10;
// Events per slot row. The inputs' windowEventCapacity and the Batch must agree on it, since a
// slot's row starts at slot * capacity: slot 2 begins at element 32.
constexpr u32 Capacity = 16;

// A batch's buffers at capacity, filled with a pattern no generation writes.
struct Batch {
    // Words, statuses and flags start at 77 and compact values at -99, so an expected 0 or 1 can
    // only come from a write. There is one sample more than there are slots, so a candidate's
    // sample is looked up through CandidateSampleIndex and not by its slot number.
    explicit Batch(u32 slotCount, u32 compactCount, u32 rowCapacity = Capacity)
        : slots(slotCount), capacity(rowCapacity), compactValues(slotCount * compactCount, -99),
          samples(slotCount + 1), inputs(slotCount * rowCapacity), scratch(slotCount * rowCapacity),
          indices(slotCount * rowCapacity), sparseCountsA(slotCount * rowCapacity),
          sparseCountsB(slotCount * rowCapacity), sparseEventsA(slotCount * rowCapacity),
          sparseEventsB(slotCount * rowCapacity), wordsA(slotCount, 77), wordsB(slotCount, 77),
          statuses(slotCount, 77), flags(slotCount, 77)
    {
    }

    SearchGenerationOutputs Outputs()
    {
        // These are raw pointers into the vectors: the Batch has to outlive them, and no vector
        // may be resized while they are in use.
        SearchGenerationOutputs out;
        out.compactValues = compactValues.data();
        out.candidateSamples = samples.data();
        out.candidateInputs = inputs.data();
        out.inputScratch = scratch.data();
        out.editIndexScratch = indices.data();
        out.candidateWordsA = wordsA.data();
        out.candidateWordsB = wordsB.data();
        out.candidateStatuses = statuses.data();
        out.candidateFlags = flags.data();
        // The A and B halves are separate tables of slots by capacity. Read looks at the A half.
        out.sparseStorage = {sparseCountsA.data(), sparseCountsB.data(), sparseEventsA.data(), sparseEventsB.data(),
                             slots, capacity};
        return out;
    }

    // As the executor sizes them, the sparse path has no materialised inputs
    // and no input scratch; the general path has no sparse rows.
    SearchGenerationOutputs SparseOutputs()
    {
        // Starts from the full set and takes buffers away, so a sparse generation that still
        // leaned on materialised inputs or scratch would meet a null pointer here instead of
        // passing unnoticed.
        SearchGenerationOutputs out = Outputs();
        out.candidateInputs = nullptr;
        out.inputScratch = nullptr;
        out.editIndexScratch = nullptr;
        return out;
    }
    SearchGenerationOutputs GeneralOutputs()
    {
        SearchGenerationOutputs out = Outputs();
        out.sparseStorage = {};
        return out;
    }

    // The slot's window inputs as the simulation reads them.
    EventList Read(const SearchGenerationInputs& in, u32 slot)
    {
        // The flags must be those the slot was generated with, because the same batch layout is
        // read either as a full list or as edits applied to windowInputs. wordsA supplies the
        // slot's input count. The B tables are left null, as nothing on this side is generated
        // into them for comparison.
        CandidateInputEncoding encoding;
        encoding.windowInputs = in.windowInputs;
        encoding.windowInputCount = in.windowInputCount;
        encoding.candidateInputs = inputs.data();
        encoding.flags = in.flags;
        encoding.sparseStorage = {sparseCountsA.data(), nullptr, sparseEventsA.data(), nullptr, slots, capacity};
        encoding.windowEventCapacity = capacity;
        encoding.candidateWordsA = wordsA.data();
        return VisitCandidateInputs(encoding, slot, [](auto reader) { return ReadAll(reader); });
    }

    u32 slots;
    u32 capacity;
    std::vector<s32> compactValues;
    std::vector<DeviceSample> samples;
    std::vector<CudaSearchInputEvent> inputs;
    std::vector<CudaSearchInputEvent> scratch;
    std::vector<u32> indices;
    std::vector<u32> sparseCountsA;
    std::vector<u32> sparseCountsB;
    std::vector<CudaSearchInputEvent> sparseEventsA;
    std::vector<CudaSearchInputEvent> sparseEventsB;
    std::vector<u32> wordsA;
    std::vector<u32> wordsB;
    std::vector<u32> statuses;
    std::vector<u8> flags;
};

// Steering at 0 and 50, accelerate pressed at 20.
const std::vector<CudaSearchInputEvent> Window{{0, 4, 2, 300}, {20, 1, 1, 1}, {50, 4, 2, -300}};
// Positions of the steering events in Window. The accelerate event at position 1 is skipped, so a
// compact slot holds two values, 300 and -300 when nothing is changed.
const u32 CompactIndices[] = {0, 2};

// Gives all modifiers the same steering settings and the same third window value. Tests adjust
// further fields on the returned copy.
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
    // Slot n therefore generates candidate 40 + n, and the tests pass that same sum to the
    // mutation code when they build the expected result.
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
    // All slots are generated before the first is checked, so a slot that wrote into a neighbour's
    // row would be caught below.
    for (u32 slot = 0; slot < 6; ++slot) {
        GenerateSearchCandidate(in, batch.Outputs(), slot);
    }
    for (u32 slot = 0; slot < 6; ++slot) {
        std::vector<CudaSearchInputEvent> expected(Capacity);
        std::vector<CudaSearchInputEvent> scratch(Capacity);
        std::vector<u32> indices(Capacity);
        // The expected candidate comes from the mutation code itself, run on buffers of its own
        // with the same window, modifiers, controls and tick.
        const CandidateMutationResult result = MutateCandidateInputs(
            {Window.data(), 3, modifiers.data(), 2, nullptr, BoundaryControlsOf(&controls), Tick}, 40 + slot,
            {expected.data(), scratch.data(), indices.data(), Capacity});
        ASSERT_TRUE(result.built);
        EXPECT_EQ(batch.statuses[slot], static_cast<u32>(CudaSearchStatus::Success));
        EXPECT_EQ(batch.wordsA[slot], result.inputCount);
        EXPECT_EQ(batch.wordsB[slot], result.mutationCount);
        // A candidate that no modifier changed equals the baseline window, so it is flagged 0 and
        // not simulated, although its status is still Success.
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

// The CPU counts a candidate's changes over its whole list: a window that
// grows or shrinks moves every input after it, and each of them counts.
TEST(SearchCandidateGeneration, AWindowThatChangesItsLengthCountsEveryInputAfterIt)
{
    const std::vector<CudaSearchModifierConfiguration> modifiers{
        Modifier(CudaSearchModifierKind::RandomSteering, 0, 60),
        Modifier(CudaSearchModifierKind::InputDeletion, 0, 60)};
    const DeviceControlState controls;
    // Ids 40 to 51, enough to meet both a candidate of changed length and a changed one of the
    // same length, as the last check of the loop demands.
    constexpr u32 slots = 12;
    constexpr u32 after = 5;
    for (const bool sparse : {false, true}) {
        SearchGenerationInputs in = Inputs(modifiers, controls, slots);
        // Five inputs follow the window. They are given only as a count, as the generation needs
        // no more than that to add them to the change count.
        in.tailInputCount = after;
        in.flags.sparseEvents = sparse;
        Batch batch(slots, 0);
        bool moved = false;
        bool kept = false;
        for (u32 slot = 0; slot < slots; ++slot) {
            GenerateSearchCandidate(in, sparse ? batch.SparseOutputs() : batch.GeneralOutputs(), slot);
            std::vector<CudaSearchInputEvent> expected(Capacity);
            std::vector<CudaSearchInputEvent> scratch(Capacity);
            std::vector<u32> indices(Capacity);
            const CandidateMutationResult result = MutateCandidateInputs(
                {Window.data(), 3, modifiers.data(), 2, nullptr, BoundaryControlsOf(&controls), Tick}, 40 + slot,
                {expected.data(), scratch.data(), indices.data(), Capacity});
            // The window holds three inputs, so any other count means that the inputs after it
            // move.
            const bool lengthChanged = result.inputCount != Window.size();
            moved |= lengthChanged;
            kept |= !lengthChanged && result.mutationCount > 0;
            // With one input deleted and one mutation counted, the slot reports 1 + 5 = 6 changes.
            // With the same mutation count and an unchanged length it reports just 1.
            EXPECT_EQ(batch.wordsB[slot], result.mutationCount + (lengthChanged ? after : 0)) << sparse << " " << slot;
            // The flag follows the mutations inside the window, and the inputs after it play no
            // part.
            EXPECT_EQ(batch.flags[slot], result.mutationCount > 0 ? 1 : 0) << sparse << " " << slot;
        }
        // Both kinds of candidate must have occurred, otherwise one arm of the expected count
        // above would have gone untested.
        EXPECT_TRUE(moved && kept) << sparse;
    }
}

TEST(SearchCandidateGeneration, TheBaselineIsTheWindowUnchangedAndSimulated)
{
    const std::vector<CudaSearchModifierConfiguration> modifiers{
        Modifier(CudaSearchModifierKind::RandomSteering, 0, 60)};
    const DeviceControlState controls;
    enum Path { General, Compact, Sparse };
    for (const Path path : {General, Compact, Sparse}) {
        SearchGenerationInputs in = Inputs(modifiers, controls, 1);
        in.baseline = true;
        // The baseline is generated as candidate 0 in a batch of a single slot.
        in.firstCandidateId = 0;
        in.flags.compactSteering = path == Compact;
        in.flags.sparseEvents = path == Sparse;
        // Two compact values are allocated for each path, though only the compact one fills them.
        Batch batch(1, 2);
        GenerateSearchCandidate(in, path == Sparse ? batch.SparseOutputs() : batch.Outputs(), 0);
        EXPECT_EQ(batch.statuses[0], static_cast<u32>(CudaSearchStatus::Success)) << path;
        // Unlike a candidate without changes, the baseline is flagged for simulation even though
        // its change count is 0.
        EXPECT_EQ(batch.flags[0], 1) << path;
        EXPECT_EQ(batch.wordsA[0], 3u) << path;
        EXPECT_EQ(batch.wordsB[0], 0u) << path;
        // The compact path stores steering values and no event list, so the values are compared
        // directly: those of Window positions 0 and 2.
        if (path == Compact) {
            EXPECT_EQ(batch.compactValues, (std::vector<s32>{300, -300}));
        } else {
            EXPECT_EQ(batch.Read(in, 0), Window) << path;
        }
        if (path == Sparse) {
            // The end marker in the very first entry means a row without edits, which is why
            // reading it back yields the window itself.
            EXPECT_EQ(batch.sparseCountsA[0], SparseRowEnd);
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
        // Each slot owns two neighbouring values: slot 2 has elements 4 and 5.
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
        // Defaulted so that only the case that takes the sparse rows away has to mention it.
        bool sparseRows = true;
    };
    // One second at 10 ms ticks spans about a hundred ticks against a row of 16 events, so the
    // smoothed steering cannot fit.
    CudaSearchModifierConfiguration smooth = Modifier(CudaSearchModifierKind::SmoothSteering, 0, 1000);
    smooth.minimumCount = 1;
    smooth.timeParameterMs = 500;
    CudaSearchModifierConfiguration unknown = Modifier(CudaSearchModifierKind::RandomSteering, 0, 60);
    // Cast from a number so that the pipeline holds a kind the generation does not support. The
    // rest of the modifier stays an ordinary random steering one.
    unknown.kind = static_cast<CudaSearchModifierKind>(9);
    const Case cases[] = {
        {"outgrows", smooth, false, false, CudaSearchStatus::CapacityExceeded},
        {"unknown kind", unknown, false, false, CudaSearchStatus::UnsupportedConfiguration},
        {"outgrows sparse", smooth, true, false, CudaSearchStatus::CapacityExceeded},
        {"unknown kind sparse", unknown, true, false, CudaSearchStatus::UnsupportedConfiguration},
        {"sparse without rows", Modifier(CudaSearchModifierKind::InputDeletion, 0, 60), true, false,
         CudaSearchStatus::UnsupportedConfiguration, false},
        {"cancelled", Modifier(CudaSearchModifierKind::InputDeletion, 0, 60), false, true,
         CudaSearchStatus::Cancelled},
    };
    // The length is timeParameterMs / Tick + 1, here 500 / 10 + 1 = 51. The values do not matter,
    // because the smoothing cases end in a status and no candidate is read.
    const double weights[51] = {};
    for (const Case& c : cases) {
        const std::vector<CudaSearchModifierConfiguration> modifiers{c.modifier};
        SearchGenerationInputs in = Inputs(modifiers, controls, 1);
        in.smoothWeights = weights;
        in.flags.sparseEvents = c.sparse;
        // The generation reads this word through a pointer, so it must stay in scope until the
        // call returns. Any case but the cancelled one passes 0 through the same pointer.
        const volatile u32 word = c.cancelled ? 1 : 0;
        in.cancellation = &word;
        Batch batch(1, 0);
        SearchGenerationOutputs out = c.sparse ? batch.SparseOutputs() : batch.Outputs();
        // The sparse flag stays on while the rows go away, which must be reported as an
        // unsupported configuration and not as a full row.
        if (!c.sparseRows) {
            out.sparseStorage = {};
        }
        GenerateSearchCandidate(in, out, 0);
        EXPECT_EQ(batch.statuses[0], static_cast<u32>(c.status)) << c.name;
        // The flag buffer began at 77, so a 0 shows that the failing slot was written and not
        // merely skipped.
        EXPECT_EQ(batch.flags[0], 0) << c.name;
    }
}

// Pipelines of each mutator on its own and of all five.
std::vector<std::vector<CudaSearchModifierConfiguration>> Pipelines()
{
    CudaSearchModifierConfiguration existing = Modifier(CudaSearchModifierKind::ExistingEvent, 0, 60);
    existing.minimumCount = 1;
    existing.maximumCount = 2;
    existing.timeParameterMs = 30;
    existing.analogMinimum = -2000;
    existing.analogMaximum = 2000;
    existing.optionFlags = 2;
    CudaSearchModifierConfiguration insertion = Modifier(CudaSearchModifierKind::InputInsertion, 0, 60);
    insertion.analogMinimum = -5000;
    insertion.analogMaximum = 5000;
    insertion.accelerate = {1, 0, 1, 20};
    insertion.brake = {1, 1, 1, 0};
    const CudaSearchModifierConfiguration deletion = Modifier(CudaSearchModifierKind::InputDeletion, 0, 60);
    CudaSearchModifierConfiguration smooth = Modifier(CudaSearchModifierKind::SmoothSteering, 10, 50);
    smooth.minimumCount = 1;
    smooth.timeParameterMs = 20;
    smooth.analogMinimum = -800;
    smooth.analogMaximum = 800;
    const CudaSearchModifierConfiguration random = Modifier(CudaSearchModifierKind::RandomSteering, 0, 30);
    // Four pipelines of one modifier each, then the combined one, which is where random steering
    // takes part.
    return {{existing}, {insertion}, {deletion}, {smooth}, {existing, insertion, deletion, smooth, random}};
}

// Three weights for the 20 ms time parameter of the smoothing pipeline: 20 / 10 + 1. The array has
// static lifetime because the inputs only point at it.
const double SmoothWeights[] = {1.0, 0.5, 0.0};

// The sparse path builds the same candidate as the general path and keeps
// it as edits of the window, without materialised inputs or input scratch.
TEST(SearchCandidateGeneration, ASparseSlotReadsBackAsTheGeneralPathsCandidate)
{
    const DeviceControlState controls;
    constexpr u32 slots = 24;
    for (const auto& modifiers : Pipelines()) {
        SearchGenerationInputs in = Inputs(modifiers, controls, slots);
        in.smoothWeights = SmoothWeights;
        Batch general(slots, 0);
        Batch sparse(slots, 0);
        // A copy that differs in the sparse flag alone, so any difference between the two slots
        // comes from the path and not from the inputs.
        SearchGenerationInputs sparseIn = in;
        sparseIn.flags.sparseEvents = true;
        u32 simulated = 0;
        for (u32 slot = 0; slot < slots; ++slot) {
            GenerateSearchCandidate(in, general.GeneralOutputs(), slot);
            GenerateSearchCandidate(sparseIn, sparse.SparseOutputs(), slot);
            SCOPED_TRACE(testing::Message() << "pipeline of " << modifiers.size() << ", first kind "
                                            << static_cast<u32>(modifiers[0].kind) << ", slot " << slot);
            // Must hold before the rest is compared, since a list is read back only for slots that
            // succeeded.
            ASSERT_EQ(sparse.statuses[slot], general.statuses[slot]);
            EXPECT_EQ(sparse.wordsA[slot], general.wordsA[slot]);
            EXPECT_EQ(sparse.wordsB[slot], general.wordsB[slot]);
            EXPECT_EQ(sparse.flags[slot], general.flags[slot]);
            if (general.statuses[slot] == static_cast<u32>(CudaSearchStatus::Success)) {
                EXPECT_EQ(sparse.Read(sparseIn, slot), general.Read(in, slot));
                simulated += general.flags[slot];
            }
        }
        // At least 13 of the 24 slots must be simulated. Without this, a pipeline that rarely
        // changed anything would pass by comparing untouched windows.
        EXPECT_GT(simulated, slots / 2);
    }
}

// Steering at 0 and 10 that a deletion may remove, a brake at 20 that stays,
// and up to two accelerate events inserted after it: with both deletions and
// both insertions the list fills a row of three, but its edits are four.
TEST(SearchCandidateGeneration, ASparseSlotWhoseEditsOutgrowTheRowSaysSo)
{
    const std::vector<CudaSearchInputEvent> window{{0, 4, 2, 100}, {10, 4, 2, 200}, {20, 3, 1, 1}};
    CudaSearchModifierConfiguration deletion = Modifier(CudaSearchModifierKind::InputDeletion, 0, 10);
    CudaSearchModifierConfiguration insertion = Modifier(CudaSearchModifierKind::InputInsertion, 30, 40);
    // Steering insertion is switched off, leaving accelerate events as the only ones inserted.
    insertion.steering = {};
    insertion.accelerate = {1, 2, 2, 0};
    const std::vector<CudaSearchModifierConfiguration> modifiers{deletion, insertion};
    const DeviceControlState controls;
    constexpr u32 slots = 64;
    SearchGenerationInputs in = Inputs(modifiers, controls, slots);
    // windowInputCount keeps the 3 set from Window, which is right only because this window also
    // has three events.
    in.windowInputs = window.data();
    // Has to match the row capacity given to both batches below, which Read uses to find and bound
    // a row.
    in.windowEventCapacity = 3;
    Batch general(slots, 0, 3);
    Batch sparse(slots, 0, 3);
    SearchGenerationInputs sparseIn = in;
    sparseIn.flags.sparseEvents = true;
    u32 outgrown = 0;
    u32 fitted = 0;
    for (u32 slot = 0; slot < slots; ++slot) {
        GenerateSearchCandidate(in, general.GeneralOutputs(), slot);
        GenerateSearchCandidate(sparseIn, sparse.SparseOutputs(), slot);
        // An insertion without a deletion makes 3 + 1 = 4 events, too many for either path, so
        // both must report the same status.
        if (general.statuses[slot] != static_cast<u32>(CudaSearchStatus::Success)) {
            EXPECT_EQ(sparse.statuses[slot], general.statuses[slot]) << slot;
            continue;
        }
        // Both deletions and both insertions leave 3 - 2 + 2 = 3 events, which fit the general
        // row, but need 2 + 2 = 4 sparse edits, which do not. The general list is then checked to
        // be exactly that candidate: the brake, then events at 30 and 40.
        if (sparse.statuses[slot] == static_cast<u32>(CudaSearchStatus::CapacityExceeded)) {
            ++outgrown;
            EXPECT_EQ(sparse.flags[slot], 0) << slot;
            const EventList list = general.Read(in, slot);
            ASSERT_EQ(list.size(), 3u) << slot;
            EXPECT_EQ(list[0], window[2]) << slot;
            EXPECT_EQ(list[1].timeMs, 30) << slot;
            EXPECT_EQ(list[2].timeMs, 40) << slot;
        } else {
            // One deletion with one insertion, for example, leaves three events and needs two
            // edits, so both paths succeed and must agree.
            ++fitted;
            ASSERT_EQ(sparse.statuses[slot], static_cast<u32>(CudaSearchStatus::Success)) << slot;
            EXPECT_EQ(sparse.Read(sparseIn, slot), general.Read(in, slot)) << slot;
        }
    }
    // Both outcomes must have come up among the 64 candidates, or one of the branches above proved
    // nothing.
    EXPECT_GT(outgrown, 0u);
    EXPECT_GT(fitted, 0u);
}

}  // namespace search_candidate_generation_test
