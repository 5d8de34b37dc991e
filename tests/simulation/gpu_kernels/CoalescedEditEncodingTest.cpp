/*
 * Checks that a candidate's input list, stored as edits against the shared window, reads back
 * event for event. A batch is first generated as full lists, then the encoder turns each slot into
 * edits, and a reader that knows only the window and the edit storage rebuilds the list.
 * Generation has to come first, since the encoder takes its lists, counts, index scratch, statuses
 * and flags from it. Hand-made lists cover the limit on edits per slot and slots the encoder must
 * leave alone.
 */
#include "simulation/gpu_kernels/CoalescedEditEncoding.h"

#include "simulation/gpu_kernels/CandidateEncodingFixtures.h"
#include "simulation/gpu_kernels/CandidateInputSource.h"
#include "simulation/gpu_kernels/SearchCandidateGeneration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace coalesced_edit_encoding_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;
using namespace candidate_encoding_fixtures;
using cuda_search_detail::DeviceControlState;
using cuda_search_detail::DeviceSample;
using cuda_search_detail::EncodeSearchCandidateEditsParameters;

constexpr u32 Tick = 10;
// The stride of a slot in the input arrays as well as its limit: slot 3 starts at event 72.
constexpr u32 Capacity = 24;
constexpr u32 EditCapacity = 16;
constexpr u32 Success = static_cast<u32>(CudaSearchStatus::Success);
constexpr u32 CapacityExceeded = static_cast<u32>(CudaSearchStatus::CapacityExceeded);

// Not canonical: accelerate twice at 20, and steering beyond full scale.
const EventList Window{{0, 4, 2, 300}, {20, 1, 1, 1}, {20, 1, 1, 0}, {50, 4, 2, 70000}, {50, 3, 1, 1}};
// Travels beside Window.data() as the length, so it must change whenever the list above does.
constexpr auto WindowCount = 5u;

// The modifiers share counts, value ranges and time shift, and differ only in kind and time
// window.
CudaSearchModifierConfiguration Modifier(CudaSearchModifierKind kind, s64 minimumMs, s64 maximumMs)
{
    CudaSearchModifierConfiguration modifier;
    modifier.kind = kind;
    modifier.window = {minimumMs, maximumMs, 99};
    modifier.minimumCount = 1;
    modifier.maximumCount = 2;
    modifier.timeParameterMs = 20;
    modifier.analogMinimum = -3000;
    modifier.analogMaximum = 3000;
    modifier.steering = {1, 0, 2, 0};
    return modifier;
}

// All five windows overlap from 10 to 30 ms, so several modifiers can work on the same events of
// one candidate.
const std::vector<CudaSearchModifierConfiguration> Pipeline{
    Modifier(CudaSearchModifierKind::ExistingEvent, 0, 60), Modifier(CudaSearchModifierKind::InputInsertion, 0, 60),
    Modifier(CudaSearchModifierKind::InputDeletion, 0, 60), Modifier(CudaSearchModifierKind::SmoothSteering, 10, 40),
    Modifier(CudaSearchModifierKind::RandomSteering, 0, 30)};
const double SmoothWeights[] = {1.0, 0.5, 0.0};

// The general generation's materialised candidates of a batch, over input
// scratch large enough to hold the edit storage at its start.
struct GeneratedBatch {
    explicit GeneratedBatch(u32 slots, bool baseline)
        : samples(slots + 1), inputs(slots * Capacity), scratch(slots * Capacity), indices(slots * Capacity),
          wordsA(slots), wordsB(slots), statuses(slots), flags(slots)
    {
        // Generation reads it through a pointer, and the loop that does so ends inside this
        // constructor, so a local is enough.
        const DeviceControlState controls;
        SearchGenerationInputs in;
        in.windowInputs = Window.data();
        in.windowInputCount = WindowCount;
        in.modifiers = Pipeline.data();
        in.modifierCount = static_cast<u32>(Pipeline.size());
        in.smoothWeights = SmoothWeights;
        in.branchControls = &controls;
        in.tickDurationMs = Tick;
        // The baseline is candidate 0; the varied batches start at 500, away from it.
        in.firstCandidateId = baseline ? 0 : 500;
        in.candidateCount = slots;
        in.baseline = baseline;
        in.flags.coalescedEdits = true;
        in.windowEventCapacity = Capacity;
        SearchGenerationOutputs out;
        out.candidateSamples = samples.data();
        out.candidateInputs = inputs.data();
        out.inputScratch = scratch.data();
        // Not just scratch for the generation: Parameters passes the same array on to the encoder.
        out.editIndexScratch = indices.data();
        out.candidateWordsA = wordsA.data();
        out.candidateWordsB = wordsB.data();
        out.candidateStatuses = statuses.data();
        out.candidateFlags = flags.data();
        for (u32 slot = 0; slot < slots; ++slot) {
            GenerateSearchCandidate(in, out, slot);
        }
    }

    // Hands out raw pointers into this batch, so the batch must outlive the encoding. Statuses and
    // flags are updated in place, which is how a slot that does not fit is reported.
    EncodeSearchCandidateEditsParameters Parameters(const cuda::candidate_events::CoalescedEditStorage& storage)
    {
        return {Window.data(),     WindowCount, inputs.data(),   Capacity,     wordsA.data(),
                indices.data(),    storage,     statuses.data(), flags.data(), static_cast<u32>(wordsA.size())};
    }

    EventList Materialised(u32 slot) const
    {
        // The count in wordsA ends the list; what lies behind it in the slot's 24 places is not
        // part of the candidate.
        return ReadAll(CandidateInputList(inputs.data() + slot * Capacity, wordsA[slot]));
    }

    std::vector<DeviceSample> samples;
    std::vector<CudaSearchInputEvent> inputs;
    std::vector<CudaSearchInputEvent> scratch;
    std::vector<u32> indices;
    std::vector<u32> wordsA;
    std::vector<u32> wordsB;
    std::vector<u32> statuses;
    std::vector<u8> flags;
};

// The encoding gets no pointer to the full lists, so a match can only come from the window and the
// edits. The lambda is generic because the reader's type depends on the encoding.
EventList ReadCoalesced(const cuda::candidate_events::CoalescedEditStorage& storage, u32 slot)
{
    CandidateInputEncoding encoding;
    encoding.windowInputs = Window.data();
    encoding.windowInputCount = WindowCount;
    encoding.flags.coalescedEdits = true;
    encoding.editStorage = storage;
    return VisitCandidateInputs(encoding, slot, [](auto reader) { return ReadAll(reader); });
}

// Wide and narrow, in storage of its own or over the generation's input
// scratch: each generated slot reads back as its materialised inputs.
TEST(CoalescedEditEncoding, AnEncodedSlotReadsBackAsItsMaterialisedInputs)
{
    constexpr u32 slots = 40;
    for (const bool narrow : {false, true}) {
        for (const bool overScratch : {false, true}) {
            SCOPED_TRACE(testing::Message() << (narrow ? "narrow" : "wide") << (overScratch ? ", over scratch" : ""));
            // Generated anew for each combination, because encoding changes statuses and flags and
            // may write over the scratch.
            GeneratedBatch batch(slots, false);
            EditStorageBlock own(slots, EditCapacity, WindowCount, narrow);
            // The scratch is free for reuse once generation is done. The full lists live in a
            // separate array and survive for the comparison.
            const cuda::candidate_events::CoalescedEditStorage storage =
                overScratch ? DivideCoalescedEditStorage(batch.scratch.data(), slots, EditCapacity, WindowCount, narrow)
                            : own.Storage();
            // Taken before encoding, to show that a slot which fits keeps the flag the generation
            // gave it.
            const std::vector<u8> generatedFlags = batch.flags;
            for (u32 slot = 0; slot < slots; ++slot) {
                EncodeSearchCandidateEdits(batch.Parameters(storage), slot);
            }
            u32 simulated = 0;
            for (u32 slot = 0; slot < slots; ++slot) {
                ASSERT_EQ(batch.statuses[slot], Success) << slot;
                EXPECT_EQ(batch.flags[slot], generatedFlags[slot]) << slot;
                EXPECT_EQ(ReadCoalesced(storage, slot), batch.Materialised(slot)) << slot;
                simulated += batch.flags[slot];
            }
            // More than 20 of the 40 slots must be flagged, or the equalities above would say
            // little.
            EXPECT_GT(simulated, slots / 2);
        }
    }
}

TEST(CoalescedEditEncoding, TheBaselineIsTheWindowWithoutEdits)
{
    for (const bool narrow : {false, true}) {
        GeneratedBatch batch(1, true);
        EditStorageBlock block(1, EditCapacity, WindowCount, narrow);
        EncodeSearchCandidateEdits(batch.Parameters(block.Storage()), 0);
        EXPECT_EQ(batch.statuses[0], Success);
        EXPECT_EQ(batch.flags[0], 1);
        // The slot's first word stays zero when its list equals the window.
        EXPECT_EQ(static_cast<const u32*>(block.Storage().slots[0])[0], 0u);
        // The repeated accelerate and the oversized steering value come back untouched: reading
        // does not tidy the window.
        EXPECT_EQ(ReadCoalesced(block.Storage(), 0), Window);
    }
}

// Hand-made slots against an edit capacity of one: deletions take no room,
// a second carried event does not fit, and a slot the generation did not
// build is left as it was.
TEST(CoalescedEditEncoding, ASlotWhoseEditsExceedTheCapacitySaysSo)
{
    const CudaSearchInputEvent changed{0, 4, 2, -300};
    // Against the window, slot 0 has no edit, slot 1 one changed event, slot 2 two (the first
    // event and the steering at 50), and slot 3 three deletions. Slot 4 would fit too, but is
    // marked below as not built.
    const std::vector<EventList> lists{
        Window,
        {changed, Window[1], Window[2], Window[3], Window[4]},
        {changed, Window[1], Window[2], {50, 4, 2, 65536}, Window[4]},
        {Window[0], Window[4]},
        {changed},
    };
    const auto slots = static_cast<u32>(lists.size());
    for (const bool narrow : {false, true}) {
        std::vector<CudaSearchInputEvent> inputs(slots * Capacity);
        std::vector<u32> wordsA(slots);
        std::vector<u32> indices(slots * Capacity);
        std::vector<u32> statuses(slots, Success);
        std::vector<u8> flags(slots, 1);
        for (u32 slot = 0; slot < slots; ++slot) {
            std::copy(lists[slot].begin(), lists[slot].end(), inputs.begin() + slot * Capacity);
            wordsA[slot] = static_cast<u32>(lists[slot].size());
        }
        // Set before encoding: this status and the cleared flag mark the slot as one to pass over.
        statuses[4] = static_cast<u32>(CudaSearchStatus::Cancelled);
        flags[4] = 0;
        EditStorageBlock block(slots, 1, WindowCount, narrow);
        const EncodeSearchCandidateEditsParameters parameters{
            Window.data(), WindowCount, inputs.data(), Capacity,    wordsA.data(),
            indices.data(), block.Storage(), statuses.data(), flags.data(), slots};
        for (u32 slot = 0; slot < slots; ++slot) {
            EncodeSearchCandidateEdits(parameters, slot);
        }
        EXPECT_EQ(statuses, (std::vector<u32>{Success, Success, CapacityExceeded, Success,
                                              static_cast<u32>(CudaSearchStatus::Cancelled)}))
            << narrow;
        // Slot 2 loses its flag along with its status, while slot 4 keeps both as given.
        EXPECT_EQ(flags, (std::vector<u8>{1, 1, 0, 1, 0})) << narrow;
        // Slots 2 and 4 have no complete edits to read, so they are left out.
        for (const u32 slot : {0u, 1u, 3u}) {
            EXPECT_EQ(ReadCoalesced(block.Storage(), slot), lists[slot]) << narrow << " " << slot;
        }
        // Element 4 is the first word of slot 4, still holding the block's initial fill, so the
        // encoder wrote nothing there.
        EXPECT_EQ(static_cast<const u32*>(block.Storage().slots[0])[4], 0xA5A5A5A5u) << narrow;
    }
}

}  // namespace coalesced_edit_encoding_test
