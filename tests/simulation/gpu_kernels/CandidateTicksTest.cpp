/*
 * Checks that the kernels' decoder yields the same control ticks as the reference plan builder.
 * The reference lays a run of input events out as a baseline, and the run is split at a cursor
 * into the controls so far and a window of later events. The decoder gets the baseline, those
 * controls and the window, often edited, in one of several input forms. Its ticks must match the
 * reference plan of the whole edited list. Fixed rows cover ties and thresholds, seeded random
 * runs cover each input form, and two small tests check the storage layout and the branch
 * controls.
 */
#include "simulation/gpu_kernels/CandidateTicks.h"

#include "simulation/control/BuildReplayControlPlan.h"
#include "simulation/gpu_kernels/CandidateInputs.h"
#include "validation/api/sandbox/SandboxInputConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace candidate_ticks_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;
using vantorel::experimental::PhysicsSandboxInputAction;
using vantorel::experimental::PhysicsSandboxInputEvent;
using vantorel::experimental::PhysicsSandboxInputValueKind;
using vantorel::experimental::PhysicsSandboxSwitchState;

constexpr u32 Tick = 10;
// Ticks are counted from the start of this stretch, so race time 0 falls on tick 2600 / 10 = 260.
constexpr u32 Prestart = 2600;
constexpr s32 RaceDurationMs = 7000;

// Values 1 to 6 must stay contiguous: ChannelEvent draws from Accelerate to SteerRight, and
// RandomEdits treats an action up to SteerRight as open to editing. The race's own actions have to
// lie above them.
enum Action : u32 { Accelerate = 1, Gas = 2, Brake = 3, Steer = 4, SteerLeft = 5, SteerRight = 6, RaceRunning = 7, Respawn = 9 };

CudaSearchInputEvent Switch(s32 timeMs, u32 action, s32 state)
{
    return {timeMs, action, SearchSwitchValueKind, state};
}

CudaSearchInputEvent Analog(s32 timeMs, u32 action, s32 value)
{
    return {timeMs, action, SearchAnalogValueKind, value};
}

// The sandbox's own reading of a search event, as its input conversion makes it.
PhysicsSandboxInputEvent SandboxEventOf(const CudaSearchInputEvent& event)
{
    PhysicsSandboxInputEvent out;
    out.timeMs = event.timeMs;
    out.action = static_cast<PhysicsSandboxInputAction>(event.action);
    out.value.kind = static_cast<PhysicsSandboxInputValueKind>(event.valueKind);
    if (event.valueKind == SearchAnalogValueKind) {
        out.value.analog = event.value;
    } else {
        out.value.switchState = static_cast<PhysicsSandboxSwitchState>(event.value);
    }
    return out;
}

// The reference plan of a sandbox over these inputs (race times).
std::vector<CudaControlTick> ReferenceTicks(const std::vector<CudaSearchInputEvent>& events)
{
    std::vector<ReplayControlInputEvent> converted;
    for (const CudaSearchInputEvent& event : events) {
        converted.push_back(vantorel::detail::ControlInputEventOf(SandboxEventOf(event)));
    }
    ReplayControlPlanRequest request(converted);
    request.controlTickMs = Tick;
    request.validationDurationMs = RaceDurationMs;
    request.validationPrestartMs = Prestart;
    // Events carry race times, and this base is the input time of race time 0, so an event at 70
    // is read as base + 70.
    request.inputTimeBaseMs = SandboxRaceStartInputTimeMs;
    request.enableRaceSimulationAfterMs = static_cast<s32>(Prestart);
    request.establishRaceSpawnAtMs = 0;
    ReplayControlPlan plan;
    // A fatal assertion needs a function returning void, so a failed build is only recorded here
    // and the ticks the plan holds are still returned.
    EXPECT_EQ(BuildReplayControlPlan(request, &plan), ReplayControlPlanBuildResult::Success);
    std::vector<CudaControlTick> ticks;
    for (const ReplayControlTick& tick : plan.ticks) {
        ticks.push_back(FlattenCudaControlTick(tick));
    }
    return ticks;
}

// A run split at a branch cursor, as the executor holds it.
struct Branch {
    std::size_t cursor = 0;
    s64 boundaryMs = 0;
    cuda_search_detail::DeviceControlState controls;
    std::vector<CudaSearchInputEvent> prefix;
    // Relative to the boundary.
    std::vector<CudaSearchInputEvent> window;
};

Branch SplitAt(const std::vector<CudaSearchInputEvent>& events, std::size_t cursor)
{
    Branch branch;
    branch.cursor = cursor;
    // The boundary lies one tick after the cursor's own race time. Cursor 359 gives 3590 - 2600 +
    // 10 = 1000, while tick 359 itself is at 990.
    branch.boundaryMs = static_cast<s64>(cursor) * Tick - Prestart + Tick;
    for (const CudaSearchInputEvent& event : events) {
        // An event exactly on the boundary goes to the window, at relative time 0. Prefix events
        // are applied in list order, so the list must be in time order for the latest one to win.
        if (event.timeMs < branch.boundaryMs) {
            branch.prefix.push_back(event);
            ApplyBranchControlEvent(branch.controls, event);
        } else {
            CudaSearchInputEvent relative = event;
            relative.timeMs = static_cast<s32>(event.timeMs - branch.boundaryMs);
            branch.window.push_back(relative);
        }
    }
    return branch;
}

// The candidate's whole list in race time.
std::vector<CudaSearchInputEvent> Joined(const Branch& branch, const std::vector<CudaSearchInputEvent>& window)
{
    std::vector<CudaSearchInputEvent> all = branch.prefix;
    for (CudaSearchInputEvent event : window) {
        // Undoes the shift made by SplitAt: with a boundary of 1000, a window event at 5 is back
        // at 1005.
        event.timeMs = static_cast<s32>(event.timeMs + branch.boundaryMs);
        all.push_back(event);
    }
    return all;
}

// Every tick the decoder lays from the baseline equals, bit for bit, the
// reference's tick of the candidate's own plan.
template <typename Inputs>
void ExpectCandidateTicks(const Branch& branch, const std::vector<CudaControlTick>& baseline, const Inputs& inputs,
                          const std::vector<CudaSearchInputEvent>& candidateWindow)
{
    // The expected plan comes from the full candidate list, whereas the baseline may come from the
    // run before its window was edited. A decoder that merely kept the baseline's controls would
    // fail here.
    const std::vector<CudaControlTick> expected = ReferenceTicks(Joined(branch, candidateWindow));
    ASSERT_EQ(expected.size(), baseline.size());
    CandidateTickDecoder<Inputs> decoder(branch.controls, inputs, {Prestart, branch.boundaryMs});
    for (std::size_t k = branch.cursor; k < baseline.size(); ++k) {
        const CudaControlTick tick = decoder.Decode(baseline[k]);
        // Bytes are compared, not values, so a difference that == would pass over still fails. The
        // assertion leaves only this function, which is why the looping tests look at
        // HasFatalFailure afterwards.
        ASSERT_EQ(std::memcmp(&tick, &expected[k], sizeof(CudaControlTick)), 0)
            << "tick " << k << " steering " << tick.controls.steering << " vs " << expected[k].controls.steering;
    }
}

TEST(CandidateTicks, TiesAndThresholdsDecodeAsTheReferenceLaysThem)
{
    // The rows put values on both sides of each limit: 655 against 656 for the steering tie, 19660
    // against 19661 for the gas gate.
    const s32 small = 655;
    const s32 gate = 19661;
    // Each row is a whole run; the branch lies at race time 990.
    const std::vector<std::vector<CudaSearchInputEvent>> rows = {
        // An analog steer at race time 0 with no key ever pressed: the
        // untouched keys are older even when the value is small.
        {Switch(0, RaceRunning, 1), Analog(0, Steer, small)},
        {Switch(0, RaceRunning, 1), Analog(0, Steer, small + 1), Switch(1500, SteerLeft, 1)},
        // Key and axis at one time: the key wins while held, the axis when
        // both keys are up and it is beyond the tie threshold.
        {Switch(0, RaceRunning, 1), Switch(500, SteerLeft, 1), Analog(500, Steer, 30000)},
        {Switch(0, RaceRunning, 1), Switch(500, SteerLeft, 0), Analog(500, Steer, small)},
        {Switch(0, RaceRunning, 1), Switch(1200, SteerRight, 0), Analog(1200, Steer, -small - 1)},
        // Gas gates at the threshold, and the keys at equal times.
        {Switch(0, RaceRunning, 1), Analog(0, Gas, -gate), Analog(1400, Gas, gate - 1), Analog(1600, Gas, gate)},
        {Switch(0, RaceRunning, 1), Switch(1000, Brake, 1), Analog(1000, Gas, -65536), Switch(1010, Brake, 0)},
        {Switch(0, RaceRunning, 1), Switch(1000, Accelerate, 2), Analog(1000, Gas, gate)},
        // Events on the boundary (race 1000), a tick before it, between ticks.
        {Switch(0, RaceRunning, 1), Switch(990, Accelerate, 1), Switch(1000, Accelerate, 0), Switch(1005, Brake, 1)},
        // Events of the countdown and respawns pass through.
        {Analog(-3000, Steer, 40000), Analog(-100, Steer, -40000), Switch(0, RaceRunning, 1), Switch(2000, Respawn, 1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "row of " << row.size() << " events, last at " << row.back().timeMs);
        const std::vector<CudaControlTick> baseline = ReferenceTicks(row);
        // Cursor 359 puts the boundary at 1000. In the row with events at 990, 1000 and 1005, the
        // first goes into the branch controls and the other two into the window at 0 and 5.
        const Branch branch = SplitAt(row, 359);
        ExpectCandidateTicks(branch, baseline, CandidateInputList(branch.window.data(), static_cast<u32>(branch.window.size())),
                             branch.window);
    }
}

// Random runs with values crowding the thresholds and times crowding the ticks.
class RandomRuns {
public:
    // A fixed seed repeats the same draws, so a failure can be reproduced. Adding or reordering a
    // draw changes all that follow it.
    explicit RandomRuns(u32 seed) : random_(seed) {}

    std::vector<CudaSearchInputEvent> Run()
    {
        std::vector<CudaSearchInputEvent> events{Switch(0, RaceRunning, 1)};
        const int count = Between(0, 60);
        for (int i = 0; i < count; ++i) {
            events.push_back(ChannelEvent(Time()));
        }
        if (Between(0, 3) == 0) {
            events.push_back(Switch(Time(), Respawn, 1));
        }
        // SplitAt and Joined rely on this time order. The sort is stable, so events at one time
        // keep the order they were drawn in and the race start stays ahead of others at time 0.
        std::stable_sort(events.begin(), events.end(),
                         [](const CudaSearchInputEvent& a, const CudaSearchInputEvent& b) { return a.timeMs < b.timeMs; });
        return events;
    }

    CudaSearchInputEvent ChannelEvent(s32 timeMs)
    {
        const u32 action = static_cast<u32>(Between(Accelerate, SteerRight));
        if (action == Steer || action == Gas) {
            return Analog(timeMs, action, AnalogValue());
        }
        // One switch event in six has state 2; the rest are split evenly between 0 and 1.
        return Switch(timeMs, action, Between(0, 5) == 0 ? 2 : Between(0, 1));
    }

    s32 AnalogValue()
    {
        static constexpr s32 crowded[] = {0, 654, 655, 656, -655, -656, 19660, 19661, -19661, -19660, 65536, -65536};
        // A third of the values come from the list, because an even draw over 131073 values would
        // rarely land right beside a limit.
        if (Between(0, 2) == 0) {
            return crowded[Between(0, static_cast<int>(std::size(crowded)) - 1)];
        }
        return Between(-65536, 65536);
    }

    s32 Time()
    {
        // Ticks -5 to 650 give times from -50 to 6500. One in three is then moved on by 1 to 9,
        // which puts it strictly between two ticks, for example 500 to 507.
        const s32 tick = Between(-5, 650) * static_cast<s32>(Tick);
        return Between(0, 2) == 0 ? tick + Between(1, 9) : tick;
    }

    // Both ends are included, and lo must not exceed hi, or the distribution's behaviour is
    // undefined.
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    // These cursors give boundaries from 2600 - 2600 + 10 = 10 up to 8000 - 2600 + 10 = 5410, so
    // the race start at 0 is already in the prefix.
    std::size_t Cursor() { return static_cast<std::size_t>(Between(260, 800)); }

private:
    std::mt19937 random_;
};

TEST(CandidateTicks, RandomRunsDecodeFromTheirWindowInputs)
{
    RandomRuns random(59);
    for (int i = 0; i < 1000; ++i) {
        const std::vector<CudaSearchInputEvent> run = random.Run();
        const std::vector<CudaControlTick> baseline = ReferenceTicks(run);
        const Branch branch = SplitAt(run, random.Cursor());
        ExpectCandidateTicks(branch, baseline, CandidateInputList(branch.window.data(), static_cast<u32>(branch.window.size())),
                             branch.window);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(CandidateTicks, CompactSteeringValuesDecodeAsTheCandidatesOwnList)
{
    RandomRuns random(60);
    for (int i = 0; i < 1000; ++i) {
        const std::vector<CudaSearchInputEvent> run = random.Run();
        const std::vector<CudaControlTick> baseline = ReferenceTicks(run);
        const Branch branch = SplitAt(run, random.Cursor());
        // One entry for each window input: a position in values, or NoCompactInput where the input
        // keeps its own value. For Steer, Brake, Steer with both steers drawn, offsets is 0,
        // NoCompactInput, 1 and values has two entries.
        std::vector<u32> offsets(branch.window.size(), NoCompactInput);
        std::vector<s32> values;
        std::vector<CudaSearchInputEvent> candidate = branch.window;
        for (std::size_t w = 0; w < candidate.size(); ++w) {
            if (candidate[w].action == Steer && random.Between(0, 3) != 0) {
                offsets[w] = static_cast<u32>(values.size());
                values.push_back(random.AnalogValue());
                candidate[w].value = values.back();
            }
        }
        ExpectCandidateTicks(branch, baseline,
                             CompactSteeringInputs(branch.window.data(), static_cast<u32>(branch.window.size()),
                                                   offsets.data(), values.data()),
                             candidate);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// One edit of a candidate against its window inputs.
struct WindowEdit {
    // Position in the unedited window. An insert goes in before that input, and an index equal to
    // the window's size appends at the end.
    u32 index = 0;
    SparseEditKind kind = SparseEditKind::Insert;
    CudaSearchInputEvent event;
};

struct EditedWindow {
    std::vector<WindowEdit> edits;
    // The window inputs with the edits applied.
    std::vector<CudaSearchInputEvent> candidate;
};

// Inserts land between their neighbours' times, replacements keep their
// input's time, so the edited list stays in time order. Only the car's
// channels are edited: the race's own events stay.
EditedWindow RandomEdits(RandomRuns& random, const std::vector<CudaSearchInputEvent>& window)
{
    EditedWindow out;
    s32 previousTime = 0;
    // The extra pass, with w equal to the window's size, allows inserts after the last input and
    // then leaves at the break.
    for (u32 w = 0; w <= window.size(); ++w) {
        const s32 nextTime = w < window.size() ? window[w].timeMs : previousTime + 500;
        while (random.Between(0, 4) == 0) {
            // Drawing from previousTime onward keeps several inserts at one place in order.
            // Between inputs at 20 and 50, a first insert at 28 leaves 28 to 50 for the next. As
            // the window is sorted, the lower bound cannot pass the upper one.
            const CudaSearchInputEvent inserted = random.ChannelEvent(random.Between(previousTime, nextTime));
            out.edits.push_back({w, SparseEditKind::Insert, inserted});
            out.candidate.push_back(inserted);
            previousTime = inserted.timeMs;
        }
        if (w == window.size()) {
            break;
        }
        // A race event gets 5, which keeps it. For a car channel 0 deletes, 1 replaces, and the
        // other four values of six keep the input.
        const int choice = window[w].action <= SteerRight ? random.Between(0, 5) : 5;
        if (choice == 0) {
            out.edits.push_back({w, SparseEditKind::Delete, {}});
        } else if (choice == 1) {
            const CudaSearchInputEvent replaced = random.ChannelEvent(window[w].timeMs);
            out.edits.push_back({w, SparseEditKind::Replace, replaced});
            out.candidate.push_back(replaced);
        } else {
            out.candidate.push_back(window[w]);
        }
        previousTime = window[w].timeMs;
    }
    return out;
}

TEST(CandidateTicks, SparseEditsDecodeAsTheEditedList)
{
    RandomRuns random(61);
    for (int i = 0; i < 1000; ++i) {
        const std::vector<CudaSearchInputEvent> run = random.Run();
        const std::vector<CudaControlTick> baseline = ReferenceTicks(run);
        const Branch branch = SplitAt(run, random.Cursor());
        const std::vector<CudaSearchInputEvent>& window = branch.window;
        const EditedWindow edited = RandomEdits(random, window);
        // Anchors and edits run in parallel. A delete pushes its blank event too, or the later
        // events would no longer line up with their anchors.
        std::vector<u32> anchors;
        std::vector<CudaSearchInputEvent> edits;
        for (const WindowEdit& edit : edited.edits) {
            anchors.push_back(SparseEditAnchor(edit.index, edit.kind));
            edits.push_back(edit.event);
        }
        ExpectCandidateTicks(branch, baseline,
                             SparseEditedInputs(window.data(), static_cast<u32>(window.size()), anchors.data(),
                                                edits.data(), static_cast<u32>(edits.size())),
                             edited.candidate);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// A batch's coalesced edit storage, one candidate's edits written in at a
// slot of it, as the encoding kernel lays them.
class CoalescedBatch {
public:
    // The extra word covers sizes that are not a multiple of 4: 262 bytes give 262 / 4 + 1 = 66
    // words, or 264 bytes. bytes_ must be declared before storage_, whose slots point into it, and
    // must not be resized afterwards.
    CoalescedBatch(u32 candidates, u32 editCapacity, u32 inputCount, bool narrow)
        : bytes_(StorageBytes(candidates, editCapacity, inputCount, narrow) / 4 + 1),
          storage_(DivideCoalescedEditStorage(bytes_.data(), candidates, editCapacity, inputCount, narrow)),
          narrow_(narrow)
    {
    }

    // The executor's size of the storage.
    static std::size_t StorageBytes(u64 n, u64 e, u64 inputs, bool narrow)
    {
        // Each edit takes five words, each candidate two counts, and each disposition one word.
        // With 3 candidates, 5 edits and 7 inputs that is 3 * (100 + 8 + 28) = 408 bytes.
        if (!narrow) {
            return n * (20 * e + 8 + 4 * inputs);
        }
        // Each edit takes three words and one byte, the byte array being rounded up to a multiple
        // of 4, and each disposition takes two bytes. For 3, 5 and 7 that is 180 + 24 + 16 = 220,
        // plus 42, so 262 bytes.
        const u64 a = 12 * n * e + 8 * n + (n * e + 3) / 4 * 4;
        return 2 * n * inputs + (a + 1) / 2 * 2;
    }

    void Write(u32 slot, const EditedWindow& edited, u32 inputCount)
    {
        u32 count = 0;
        for (const WindowEdit& edit : edited.edits) {
            // Deletes take no place in the edit arrays; they show only in the dispositions written
            // below.
            if (edit.kind == SparseEditKind::Delete) {
                continue;
            }
            // Each candidate has editCapacity entries in a row, so with a capacity of 5 slot 2
            // starts at entry 10. Writing more edits than that would run into the next slot.
            const std::size_t at = static_cast<std::size_t>(slot) * storage_.editCapacity + count++;
            Words(3)[at] = static_cast<u32>(edit.event.timeMs);
            Words(6)[at] = static_cast<u32>(edit.event.value);
            if (narrow_) {
                // Index and action share a word, so each must fit in 16 bits: index 3 with action
                // 4 becomes 3 * 65536 + 4 = 196612.
                Words(8)[at] = (edit.index << 16) | edit.event.action;
                static_cast<u8*>(storage_.slots[9])[at] = static_cast<u8>(edit.event.valueKind);
            } else {
                Words(2)[at] = edit.index;
                Words(4)[at] = edit.event.action;
                Words(5)[at] = edit.event.valueKind;
            }
        }
        Words(0)[slot] = count;
        Words(1)[slot] = static_cast<u32>(edited.candidate.size());
        // All inputs are marked Kept first and the replaced and deleted ones are overwritten after
        // that; the other order would lose those marks. Inserts leave the dispositions alone.
        for (u32 input = 0; input < inputCount; ++input) {
            Disposition(slot, input, CoalescedDisposition::Kept);
        }
        for (const WindowEdit& edit : edited.edits) {
            if (edit.kind != SparseEditKind::Insert) {
                Disposition(slot, edit.index,
                            edit.kind == SparseEditKind::Replace ? CoalescedDisposition::Replaced
                                                                 : CoalescedDisposition::Deleted);
            }
        }
    }

    const cuda::candidate_events::CoalescedEditStorage& Storage() const { return storage_; }

private:
    u32* Words(u32 index) { return static_cast<u32*>(storage_.slots[index]); }

    void Disposition(u32 slot, u32 input, CoalescedDisposition disposition)
    {
        const std::size_t at = static_cast<std::size_t>(slot) * storage_.coalescedInputCount + input;
        // Each form has only one of these two arrays and a null slot for the other, so narrow_ has
        // to match the form the storage was divided in.
        if (narrow_) {
            static_cast<u16*>(storage_.slots[10])[at] = static_cast<u16>(disposition);
        } else {
            Words(7)[at] = static_cast<u32>(disposition);
        }
    }

    std::vector<u32> bytes_;
    cuda::candidate_events::CoalescedEditStorage storage_;
    bool narrow_;
};

TEST(CandidateTicks, CoalescedEditsDecodeAsTheEditedListInBothForms)
{
    RandomRuns random(62);
    for (int i = 0; i < 1000; ++i) {
        const std::vector<CudaSearchInputEvent> run = random.Run();
        const std::vector<CudaControlTick> baseline = ReferenceTicks(run);
        const Branch branch = SplitAt(run, random.Cursor());
        const std::vector<CudaSearchInputEvent>& window = branch.window;
        const auto inputCount = static_cast<u32>(window.size());
        const EditedWindow edited = RandomEdits(random, window);
        const bool narrow = i % 2 == 0;
        // The candidate sits among others, whose slots hold edits of their own.
        const u32 candidates = static_cast<u32>(random.Between(1, 4));
        const u32 slot = static_cast<u32>(random.Between(0, static_cast<int>(candidates) - 1));
        // Deletes are counted too, although they take no entry, so the capacity always suffices
        // for this candidate. It can be 0 when there are no edits.
        const auto capacity = static_cast<u32>(edited.edits.size() + random.Between(0, 3));
        CoalescedBatch batch(candidates, capacity, inputCount, narrow);
        for (u32 other = 0; other < candidates; ++other) {
            if (other != slot) {
                EditedWindow noise = RandomEdits(random, window);
                // The capacity was sized for the tested candidate, so a neighbour's longer list is
                // cut to keep it from spilling into another slot.
                noise.edits.resize(std::min<std::size_t>(noise.edits.size(), capacity));
                batch.Write(other, noise, inputCount);
            }
        }
        batch.Write(slot, edited, inputCount);
        ExpectCandidateTicks(
            branch, baseline,
            CoalescedEditedInputs(window.data(), inputCount, CoalescedCandidateEdits(batch.Storage(), narrow, slot)),
            edited.candidate);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(CandidateTicks, CoalescedStorageIsDividedFromItsStart)
{
    alignas(8) static u8 block[512];
    // Turns a slot's pointer into its byte offset in the block, with -1 for a slot that the form
    // leaves null.
    const auto offset = [&](void* p) { return p == nullptr ? -1 : static_cast<int>(static_cast<u8*>(p) - block); };
    // N = 3, e = 5, n = 7: 15 edits and 21 dispositions, which end where the storage does.
    const auto wide = DivideCoalescedEditStorage(block, 3, 5, 7, false);
    // Two count arrays of 3 words take 24 bytes, then five edit arrays of 15 words take 60 bytes
    // each, which leads to 84, 144, 204, 264 and 324.
    const int wideOffsets[11] = {0, 12, 24, 84, 144, 204, 264, 324, -1, -1, -1};
    const auto narrow = DivideCoalescedEditStorage(block, 3, 5, 7, true);
    // The byte array of 15 ends at 159; the next word array starts at 160.
    const int narrowOffsets[11] = {0, 12, -1, 84, -1, -1, 160, -1, 24, 144, 220};
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(offset(wide.slots[k]), wideOffsets[k]) << "wide slot " << k + 1;
        EXPECT_EQ(offset(narrow.slots[k]), narrowOffsets[k]) << "narrow slot " << k + 1;
    }
    // Ties the size formula to the layout: the dispositions start at 324 or 220, and their end
    // must be the computed size, 408 or 262.
    EXPECT_EQ(324u + 4 * 21, CoalescedBatch::StorageBytes(3, 5, 7, false));
    EXPECT_EQ(220u + 2 * 21, CoalescedBatch::StorageBytes(3, 5, 7, true));
}

TEST(CandidateTicks, BranchControlsKeepBothClocks)
{
    cuda_search_detail::DeviceControlState controls;
    ApplyBranchControlEvent(controls, Switch(40, SteerLeft, 1));
    ApplyBranchControlEvent(controls, Switch(70, SteerLeft, 0));
    // This steer is applied after key events with later times and must still be stored with its
    // own time, since each channel keeps its own pair of clocks.
    ApplyBranchControlEvent(controls, Analog(0, Steer, -300));
    ApplyBranchControlEvent(controls, Switch(80, RaceRunning, 1));
    EXPECT_EQ(controls.steerLeft, 0);
    EXPECT_EQ(controls.steerLeftEventTimeMs, 70);
    EXPECT_EQ(controls.steerLeftTimeMs, SandboxRaceStartInputTimeMs + 70);
    EXPECT_EQ(controls.steerValue, -300);
    EXPECT_EQ(controls.steerEventTimeMs, 0);
    // Race time 0 is not the untouched time 0.
    EXPECT_EQ(controls.steerTimeMs, SandboxRaceStartInputTimeMs);
    // No accelerate event was applied, so its time keeps the 0 of an untouched channel.
    EXPECT_EQ(controls.accelerateTimeMs, 0u);
}

}  // namespace candidate_ticks_test
