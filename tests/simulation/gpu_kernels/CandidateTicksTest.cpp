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
constexpr u32 Prestart = 2600;
constexpr s32 RaceDurationMs = 7000;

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
    request.inputTimeBaseMs = SandboxRaceStartInputTimeMs;
    request.enableRaceSimulationAfterMs = static_cast<s32>(Prestart);
    request.establishRaceSpawnAtMs = 0;
    ReplayControlPlan plan;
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
    branch.boundaryMs = static_cast<s64>(cursor) * Tick - Prestart + Tick;
    for (const CudaSearchInputEvent& event : events) {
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
    const std::vector<CudaControlTick> expected = ReferenceTicks(Joined(branch, candidateWindow));
    ASSERT_EQ(expected.size(), baseline.size());
    CandidateTickDecoder<Inputs> decoder(branch.controls, inputs, {Prestart, branch.boundaryMs});
    for (std::size_t k = branch.cursor; k < baseline.size(); ++k) {
        const CudaControlTick tick = decoder.Decode(baseline[k]);
        ASSERT_EQ(std::memcmp(&tick, &expected[k], sizeof(CudaControlTick)), 0)
            << "tick " << k << " steering " << tick.controls.steering << " vs " << expected[k].controls.steering;
    }
}

TEST(CandidateTicks, TiesAndThresholdsDecodeAsTheReferenceLaysThem)
{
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
        const Branch branch = SplitAt(row, 359);
        ExpectCandidateTicks(branch, baseline, CandidateInputList(branch.window.data(), static_cast<u32>(branch.window.size())),
                             branch.window);
    }
}

// Random runs with values crowding the thresholds and times crowding the ticks.
class RandomRuns {
public:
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
        return Switch(timeMs, action, Between(0, 5) == 0 ? 2 : Between(0, 1));
    }

    s32 AnalogValue()
    {
        static constexpr s32 crowded[] = {0, 654, 655, 656, -655, -656, 19660, 19661, -19661, -19660, 65536, -65536};
        if (Between(0, 2) == 0) {
            return crowded[Between(0, static_cast<int>(std::size(crowded)) - 1)];
        }
        return Between(-65536, 65536);
    }

    s32 Time()
    {
        const s32 tick = Between(-5, 650) * static_cast<s32>(Tick);
        return Between(0, 2) == 0 ? tick + Between(1, 9) : tick;
    }

    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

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

TEST(CandidateTicks, SparseEditsDecodeAsTheEditedList)
{
    RandomRuns random(61);
    for (int i = 0; i < 1000; ++i) {
        const std::vector<CudaSearchInputEvent> run = random.Run();
        const std::vector<CudaControlTick> baseline = ReferenceTicks(run);
        const Branch branch = SplitAt(run, random.Cursor());
        const std::vector<CudaSearchInputEvent>& window = branch.window;
        std::vector<u32> anchors;
        std::vector<CudaSearchInputEvent> edits;
        std::vector<CudaSearchInputEvent> candidate;
        // Inserts land between their neighbours' times, replacements keep
        // their input's time, so the edited list stays in time order.
        s32 previousTime = 0;
        for (u32 w = 0; w <= window.size(); ++w) {
            const s32 nextTime = w < window.size() ? window[w].timeMs : previousTime + 500;
            while (random.Between(0, 4) == 0) {
                const CudaSearchInputEvent inserted = random.ChannelEvent(random.Between(previousTime, nextTime));
                anchors.push_back(SparseEditAnchor(w, SparseEditKind::Insert));
                edits.push_back(inserted);
                candidate.push_back(inserted);
                previousTime = inserted.timeMs;
            }
            if (w == window.size()) {
                break;
            }
            // Only the car's channels are edited: the race's own events stay.
            const int choice = window[w].action <= SteerRight ? random.Between(0, 5) : 5;
            if (choice == 0) {
                anchors.push_back(SparseEditAnchor(w, SparseEditKind::Delete));
                edits.push_back({});
            } else if (choice == 1) {
                CudaSearchInputEvent replaced = random.ChannelEvent(window[w].timeMs);
                anchors.push_back(SparseEditAnchor(w, SparseEditKind::Replace));
                edits.push_back(replaced);
                candidate.push_back(replaced);
            } else {
                candidate.push_back(window[w]);
            }
            previousTime = window[w].timeMs;
        }
        ExpectCandidateTicks(branch, baseline,
                             SparseEditedInputs(window.data(), static_cast<u32>(window.size()), anchors.data(),
                                                edits.data(), static_cast<u32>(edits.size())),
                             candidate);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(CandidateTicks, BranchControlsKeepBothClocks)
{
    cuda_search_detail::DeviceControlState controls;
    ApplyBranchControlEvent(controls, Switch(40, SteerLeft, 1));
    ApplyBranchControlEvent(controls, Switch(70, SteerLeft, 0));
    ApplyBranchControlEvent(controls, Analog(0, Steer, -300));
    ApplyBranchControlEvent(controls, Switch(80, RaceRunning, 1));
    EXPECT_EQ(controls.steerLeft, 0);
    EXPECT_EQ(controls.steerLeftEventTimeMs, 70);
    EXPECT_EQ(controls.steerLeftTimeMs, SandboxRaceStartInputTimeMs + 70);
    EXPECT_EQ(controls.steerValue, -300);
    EXPECT_EQ(controls.steerEventTimeMs, 0);
    // Race time 0 is not the untouched time 0.
    EXPECT_EQ(controls.steerTimeMs, SandboxRaceStartInputTimeMs);
    EXPECT_EQ(controls.accelerateTimeMs, 0u);
}

}  // namespace candidate_ticks_test
