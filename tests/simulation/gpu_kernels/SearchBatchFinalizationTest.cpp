/*
 * Runs FinalizeSearchBatch on plain host memory and checks what it writes to the batch summary and
 * to the stored incumbent. SimulatedBatch owns the arrays the parameters point at. A test first
 * shapes slots with SetList, Score and SetWords, then calls Finalize, which folds the incumbent
 * and the slots' samples into one winner and hands it over with those arrays. The incumbent's
 * fields are both input and output of that call, so its accessors show the starting incumbent
 * before Finalize and the outcome after it.
 */
#include "simulation/gpu_kernels/SearchBatchFinalization.h"

#include "simulation/gpu_kernels/CandidateEncodingFixtures.h"
#include "simulation/gpu_kernels/CandidateInputSource.h"
#include "simulation/gpu_kernels/CandidateScoring.h"
#include "simulation/gpu_kernels/SearchCandidateSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace search_batch_finalization_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;
using namespace candidate_encoding_fixtures;
using cuda_search_detail::DeviceBatchSummary;
using cuda_search_detail::DeviceCandidateStatus;
using cuda_search_detail::DeviceSample;
using cuda_search_detail::FinalizeSearchBatchParameters;

// The stride between slots' lists as well as their limit: slot 1's list starts at entry 8. The
// copies into these arrays are unchecked, so a test's list must not be longer than this.
constexpr u32 Capacity = 8;
// Slot n's candidate is expected to have the id FirstId + n, so slot 1 is 101, which cannot be
// mistaken for the starting incumbent's id of 7.
constexpr u64 FirstId = 100;
const EventList Window{{0, 4, 2, 100}, {20, 1, 1, 1}, {50, 4, 2, -100}};
// Fills the incumbent's storage beforehand, so that an entry past its length shows whether
// anything was written there.
const CudaSearchInputEvent Unwritten{-1, 99, 99, -1};

DeviceSample Scored(double score, u32 inputCount)
{
    DeviceSample sample;
    sample.valid = true;
    sample.score = score;
    sample.inputCount = inputCount;
    return sample;
}

// An incumbent as creation writes one from a known result.
DeviceSample Incumbent(double score)
{
    DeviceSample sample = Scored(score, static_cast<u32>(Window.size()));
    sample.candidateId = 7;
    sample.orderKey = 0;
    sample.slotIndex = ~u32{0};
    sample.mutation = true;
    return sample;
}

// One batch after simulation, on the general path: each slot's list
// materialised, its sample scored or not, its words and status.
class SimulatedBatch {
public:
    // There is one more sample than there are slots, because the incumbent has an entry of its
    // own. Every slot starts successful, flagged, unscored, with no mutations and with Window as
    // its list, so a test sets only what differs.
    explicit SimulatedBatch(u32 slots)
        : samples_(slots + 1), inputs_(slots * Capacity), wordsA_(slots), wordsB_(slots),
          statuses_(slots, static_cast<u32>(CudaSearchStatus::Success)), flags_(slots, 1),
          incumbentInputs_(Capacity, Unwritten), winnerState_(std::make_unique<CudaCandidateState>()),
          incumbentState_(std::make_unique<CudaCandidateState>())
    {
        for (u32 slot = 0; slot < slots; ++slot) {
            samples_[CandidateSampleIndex(slot)] = UnscoredSearchSample(FirstId, slot);
            SetList(slot, Window);
        }
        // The two cursors differ only to tell the states apart: after Finalize, 77 means the
        // winner's state was copied over the incumbent's, and 5 means it was not.
        winnerState_->controlCursor = 77;
        incumbentState_->controlCursor = 5;
        SetIncumbent(Incumbent(10.0), Window, 2);
    }

    // Entries past the new length keep their old contents. Setting an empty list after the
    // constructor leaves Window's three events in storage with a length of 0, which is why
    // IncumbentInputs stops at the length.
    void SetIncumbent(const DeviceSample& sample, const EventList& inputs, u32 mutationCount)
    {
        incumbent_ = sample;
        std::copy(inputs.begin(), inputs.end(), incumbentInputs_.begin());
        incumbentInputCount_ = static_cast<u32>(inputs.size());
        incumbentMutationCount_ = mutationCount;
    }

    // Sets the length word along with the events, but not the sample's inputCount, which Score
    // takes separately. The two may therefore disagree within a test.
    void SetList(u32 slot, const EventList& list)
    {
        std::copy(list.begin(), list.end(), inputs_.begin() + slot * Capacity);
        wordsA_[slot] = static_cast<u32>(list.size());
    }

    // The simulation's sample: the generation's identity with a score.
    void Score(u32 slot, double score, u32 inputCount)
    {
        DeviceSample& sample = samples_[CandidateSampleIndex(slot)];
        sample.valid = true;
        sample.score = score;
        sample.inputCount = inputCount;
        sample.mutation = true;
    }

    // Status and evaluator calls share one packed word. The flag says whether the slot was
    // simulated, and the evaluated count expected by the tests follows it.
    void SetWords(u32 slot, u32 status, u64 evaluatorCalls, u32 mutationCount, u8 flag)
    {
        statuses_[slot] = DeviceCandidateStatus::Of(status, evaluatorCalls).word;
        wordsB_[slot] = mutationCount;
        flags_[slot] = flag;
    }

    // The reduction's winner, then the finalisation.
    DeviceBatchSummary Finalize(bool maximise, bool captureBestState = true)
    {
        // The incumbent must be among the samples before the fold, as it competes with the
        // candidates there and stays the winner when none beats it.
        samples_[IncumbentSampleIndex] = incumbent_;
        DeviceSample winner;
        for (const DeviceSample& sample : samples_) {
            // The direction used here has to match p.maximise below, or the winner and the
            // finalisation would disagree on what is better.
            winner = cuda_search_detail::BetterSample{maximise}(winner, sample);
        }
        FinalizeSearchBatchParameters p;
        p.reductionOutput = &winner;
        p.winnerState = winnerState_.get();
        p.candidateSamples = samples_.data();
        p.windowInputs = Window.data();
        p.windowInputCount = static_cast<u32>(Window.size());
        p.candidateInputs = inputs_.data();
        p.flags = flags;
        p.sparseStorage = sparseStorage;
        p.candidateWordsA = wordsA_.data();
        p.candidateWordsB = wordsB_.data();
        p.candidateStatuses = statuses_.data();
        p.candidateFlags = flags_.data();
        p.candidateCount = static_cast<u32>(wordsA_.size());
        p.windowEventCapacity = Capacity;
        p.maximise = maximise;
        p.baseline = baseline;
        p.captureBestState = captureBestState;
        // These point at the members themselves, so an adopted winner replaces them in place.
        p.incumbentSample = &incumbent_;
        p.incumbentState = incumbentState_.get();
        p.incumbentInputs = incumbentInputs_.data();
        p.incumbentInputCount = &incumbentInputCount_;
        p.incumbentMutationCount = &incumbentMutationCount_;
        DeviceBatchSummary summary;
        // Values no test expects, so a status or id that the finalisation fails to write shows up,
        // even where the right answer is 0.
        summary.status = -1;
        summary.bestCandidateId = 12345;
        p.summary = &summary;
        FinalizeSearchBatch(p);
        return summary;
    }

    const DeviceSample& IncumbentSample() const { return incumbent_; }
    EventList IncumbentInputs() const
    {
        return EventList(incumbentInputs_.begin(), incumbentInputs_.begin() + incumbentInputCount_);
    }
    // The whole capacity, including entries past the length, for checking that nothing was written
    // there.
    const EventList& IncumbentStorage() const { return incumbentInputs_; }
    u32 IncumbentMutationCount() const { return incumbentMutationCount_; }
    const CudaCandidateState& IncumbentState() const { return *incumbentState_; }

    // Read by Finalize, so a test must set these three before calling it.
    bool baseline = false;
    cuda_search_detail::SearchInputFlags flags;
    cuda::sparse_candidate_events::Storage sparseStorage;

private:
    std::vector<DeviceSample> samples_;
    EventList inputs_;
    std::vector<u32> wordsA_;
    std::vector<u32> wordsB_;
    std::vector<u32> statuses_;
    std::vector<u8> flags_;
    DeviceSample incumbent_;
    EventList incumbentInputs_;
    u32 incumbentInputCount_ = 0;
    u32 incumbentMutationCount_ = 0;
    std::unique_ptr<CudaCandidateState> winnerState_;
    std::unique_ptr<CudaCandidateState> incumbentState_;
};

// Lower is better here. Against the incumbent's 10, slot 0's 12 loses, slot 1's 8 wins, and slot
// 2's 9 would beat the incumbent but not slot 1, so only one improvement counts. Slot 3 stays
// unscored.
TEST(SearchBatchFinalization, ACandidateThatBeatsTheIncumbentBecomesIt)
{
    const EventList winnerList{{0, 4, 2, 100}, {10, 3, 1, 1}, {20, 1, 1, 1}, {50, 4, 2, 900}};
    for (const bool capture : {true, false}) {
        SimulatedBatch batch(4);
        batch.Score(0, 12.0, 3);
        batch.Score(1, 8.0, 4);
        batch.SetList(1, winnerList);
        batch.SetWords(1, 0, 20, 5, 1);
        batch.Score(2, 9.0, 3);
        const DeviceBatchSummary summary = batch.Finalize(false, capture);

        const DeviceSample& incumbent = batch.IncumbentSample();
        EXPECT_TRUE(incumbent.valid);
        EXPECT_EQ(incumbent.score, 8.0);
        EXPECT_EQ(incumbent.candidateId, FirstId + 1);
        // An adopted candidate takes the same order key and slot index as an incumbent written at
        // creation, so neither refers back to a slot of this batch.
        EXPECT_EQ(incumbent.orderKey, 0u);
        EXPECT_EQ(incumbent.slotIndex, ~u32{0});
        EXPECT_EQ(incumbent.inputCount, 4u);
        EXPECT_TRUE(incumbent.mutation);
        EXPECT_EQ(batch.IncumbentInputs(), winnerList);
        EXPECT_EQ(batch.IncumbentMutationCount(), 5u);
        // Without capture only the state stays behind: the sample, inputs and mutation count are
        // replaced all the same.
        EXPECT_EQ(batch.IncumbentState().controlCursor, capture ? 77u : 5u);

        EXPECT_EQ(summary.status, 0);
        EXPECT_TRUE(summary.bestChanged);
        EXPECT_TRUE(summary.hasBest);
        EXPECT_EQ(summary.bestInputCount, 4u);
        EXPECT_TRUE(summary.bestMutation);
        EXPECT_EQ(summary.bestCandidateId, FirstId + 1);
        EXPECT_EQ(summary.bestMutationCount, 5u);
        EXPECT_EQ(summary.mutationImprovementCount, 1u);
    }
}

// Against an incumbent of score 10 with three inputs.
TEST(SearchBatchFinalization, AnEqualCandidateLeavesTheIncumbentInPlace)
{
    struct Case {
        const char* name;
        bool maximise;
        double score;
        u32 inputCount;
        bool wins;
    };
    // Score decides first and fewer inputs break a tie: 10.0 with 2 inputs beats 10.0 with 3, but
    // 11.0 with 2 loses and 9.5 with 5 wins. A tie on both keeps the incumbent.
    const Case cases[] = {
        {"tie", false, 10.0, 3, false},          {"fewer inputs", false, 10.0, 2, true},
        {"more inputs", false, 10.0, 4, false},  {"worse", false, 11.0, 2, false},
        {"better", false, 9.5, 5, true},         {"maximised tie", true, 10.0, 3, false},
        {"maximised higher", true, 10.5, 3, true},
    };
    for (const Case& c : cases) {
        SimulatedBatch batch(2);
        batch.Score(1, c.score, c.inputCount);
        // One event, unlike Window's three, shows whose list was kept. The adopted length follows
        // this list, not the case's inputCount: "better" claims 5 inputs yet leaves one event.
        batch.SetList(1, {Window[0]});
        const DeviceBatchSummary summary = batch.Finalize(c.maximise);
        EXPECT_EQ(summary.bestChanged, c.wins) << c.name;
        EXPECT_EQ(summary.mutationImprovementCount, c.wins ? 1u : 0u) << c.name;
        EXPECT_TRUE(summary.hasBest) << c.name;
        EXPECT_EQ(summary.bestCandidateId, c.wins ? FirstId + 1 : 7u) << c.name;
        // SetWords is not called for slot 1, so a winner brings the constructor's count of 0,
        // against the incumbent's 2.
        EXPECT_EQ(summary.bestMutationCount, c.wins ? 0u : 2u) << c.name;
        EXPECT_EQ(batch.IncumbentInputs(), c.wins ? EventList{Window[0]} : Window) << c.name;
        if (!c.wins) {
            EXPECT_EQ(batch.IncumbentSample().orderKey, 0u) << c.name;
            EXPECT_EQ(batch.IncumbentSample().candidateId, 7u) << c.name;
            EXPECT_EQ(batch.IncumbentState().controlCursor, 5u) << c.name;
            // Index 3 is the first entry past the incumbent's three events.
            EXPECT_EQ(batch.IncumbentStorage()[3], Unwritten) << c.name;
        }
    }
}

// An executor made without a known result starts from a zero-filled
// incumbent; its baseline, held as sparse edits, becomes the first one.
TEST(SearchBatchFinalization, TheBaselineBecomesTheFirstIncumbent)
{
    DeviceSample none;
    std::memset(static_cast<void*>(&none), 0, sizeof none);
    for (const bool scored : {true, false}) {
        SimulatedBatch batch(1);
        batch.SetIncumbent(none, {}, 0);
        batch.SetList(0, {});
        // With every anchor at the row's end there are no edits, so the expected list is Window
        // unchanged. The storage holds plain pointers to these vectors, which must outlive
        // Finalize.
        std::vector<u32> anchors(Capacity, SparseRowEnd);
        EventList edits(Capacity);
        batch.baseline = true;
        batch.flags.sparseEvents = true;
        batch.sparseStorage = {anchors.data(), nullptr, edits.data(), nullptr, 1, Capacity};
        if (scored) {
            batch.Score(0, 20.0, 3);
        }
        const DeviceBatchSummary summary = batch.Finalize(false);
        EXPECT_EQ(summary.bestChanged, scored);
        EXPECT_EQ(summary.hasBest, scored);
        // Counted even when unscored, since the slot's flag is still 1.
        EXPECT_EQ(summary.evaluatedCandidateCount, 1u);
        if (scored) {
            // Score marked the sample as a mutation, so finalising a baseline has to clear that
            // mark.
            EXPECT_FALSE(summary.bestMutation);
            EXPECT_FALSE(batch.IncumbentSample().mutation);
            EXPECT_EQ(summary.bestCandidateId, FirstId);
            EXPECT_EQ(summary.bestInputCount, 3u);
            EXPECT_EQ(batch.IncumbentInputs(), Window);
        } else {
            EXPECT_EQ(summary.bestInputCount, 0u);
            EXPECT_EQ(summary.bestCandidateId, 0u);
            EXPECT_FALSE(batch.IncumbentSample().valid);
            EXPECT_TRUE(batch.IncumbentInputs().empty());
        }
    }
}

// Slots 1 and 3 both fail, and the lower slot's status is reported. Slots 0 and 2 were simulated,
// giving 2 evaluated and 30 + 12 = 42 calls. Mutations also include the unsimulated slot 4: 3 +
// 0xFFFFFFFF + 4.
TEST(SearchBatchFinalization, TheSummaryNamesTheFirstFailedSlotAndCountsTheBatch)
{
    SimulatedBatch batch(5);
    const u32 success = static_cast<u32>(CudaSearchStatus::Success);
    batch.SetWords(0, success, 30, 3, 1);
    batch.SetWords(1, static_cast<u32>(CudaSearchStatus::CapacityExceeded), 0, 0, 0);
    // The largest 32-bit count, so the total is right only if it is summed in 64 bits.
    batch.SetWords(2, success, 12, 0xFFFFFFFFu, 1);
    batch.SetWords(3, static_cast<u32>(CudaSearchStatus::Cancelled), 0, 0, 0);
    // Generated, but the same as the baseline: not simulated.
    batch.SetWords(4, success, 0, 4, 0);
    const DeviceBatchSummary summary = batch.Finalize(false);
    EXPECT_EQ(summary.status, static_cast<s32>(CudaSearchStatus::CapacityExceeded));
    EXPECT_EQ(summary.evaluatedCandidateCount, 2u);
    EXPECT_EQ(summary.evaluatorCalls, 42u);
    EXPECT_EQ(summary.totalMutationCount, u64{0xFFFFFFFFu} + 7);
    EXPECT_FALSE(summary.bestChanged);
    EXPECT_TRUE(summary.hasBest);

    SimulatedBatch clean(2);
    EXPECT_EQ(clean.Finalize(false).status, 0);
}

// In slot order, each sample that beats the best so far counts, and the
// last of them is the batch's winner.
TEST(SearchBatchFinalization, ImprovementsCountInSlotOrder)
{
    struct Sample {
        double score;
        u32 inputCount;
    };
    struct Case {
        bool maximise;
        std::vector<Sample> samples;
        u64 improvements;
        u32 winner;
    };
    // In the first case, starting from 10 with 3 inputs, 9 counts, 11 does not, 7 with 4 inputs
    // counts, its repeat does not, and 7 with 2 inputs counts: three improvements, won by slot 4.
    // The second case mirrors this for maximising. In the third, slot 0 only ties, so the
    // incumbent's id 7 remains.
    const Case cases[] = {
        {false, {{9, 3}, {11, 3}, {7, 4}, {7, 4}, {7, 2}, {0, 0}}, 3, 4},
        {true, {{11, 3}, {9, 3}, {12, 4}, {12, 4}, {12, 3}, {0, 0}}, 3, 4},
        {false, {{10, 3}, {12, 1}}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto slots = static_cast<u32>(c.samples.size());
        SimulatedBatch batch(slots);
        // The last slot has no score.
        for (u32 slot = 0; slot + 1 < slots; ++slot) {
            // Each case's last entry only adds a slot and its values are not used. Were the 0 in
            // the first case scored, it would win.
            batch.Score(slot, c.samples[slot].score, c.samples[slot].inputCount);
        }
        const DeviceBatchSummary summary = batch.Finalize(c.maximise);
        EXPECT_EQ(summary.mutationImprovementCount, c.improvements) << c.maximise;
        EXPECT_EQ(summary.bestCandidateId, c.improvements > 0 ? FirstId + c.winner : 7u) << c.maximise;
    }
}

}  // namespace search_batch_finalization_test
