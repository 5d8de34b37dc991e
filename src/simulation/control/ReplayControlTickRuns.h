#pragma once

#include "simulation/control/ReplayControlTick.h"
#include "simulation/control/ReplayHeldInputState.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// What laying a plan holds after a tick: enough to lay the ticks after it
// without walking the earlier inputs again.
struct ReplayControlLayingState {
    ReplayHeldInputState held;
    bool raceStartResetDone = false;
};

// Ticks that differ only in their time, each one period after the one
// before: the controls held between two input changes.
struct ReplayControlTickRun {
    // Of the run's first tick, from the plan's first.
    std::size_t firstTick = 0;
    std::size_t tickCount = 0;
    // The first tick; the others are it one period later each.
    ReplayControlTick tick;
    // After each tick of the run: the run's ticks after its first take no input.
    ReplayControlLayingState state;
};

// A control plan held as runs of equal ticks, so that it costs what its
// inputs and observations cost whatever its length; a tick is produced
// when a run reaches it.
class ReplayControlTickRuns {
public:
    std::size_t TickCount() const { return tickCount_; }
    bool Empty() const { return tickCount_ == 0; }
    // Ticks that matched a target, with or without a position.
    u32 ComparisonTargetCount() const { return comparisonTargetCount_; }
    const std::vector<ReplayControlTickRun>& Runs() const { return runs_; }

    // index < TickCount().
    ReplayControlTick Tick(std::size_t index) const;
    // The ticks from begin on into out; begin + out.size() <= TickCount().
    void CopyTicks(std::size_t begin, std::span<ReplayControlTick> out) const;
    // What laying held before the tick (the start for tick 0); none past the end.
    std::optional<ReplayControlLayingState> StateBefore(std::size_t index) const;
    // The whole plan, tick by tick.
    ReplayControlPlan Expanded() const;

    // ---- building, in tick order ----
    void Clear();
    void Reserve(std::size_t runCount) { runs_.reserve(runCount); }
    // The tick joins the last run when it is that run's tick one period on
    // and laying it took no input.
    void Append(const ReplayControlTick& tick, bool tookInput, const ReplayControlLayingState& state);
    // The last tick again, count more times one period apart.
    void RepeatLast(std::size_t count);
    // Ticks [begin, end) of another plan.
    void AppendRange(const ReplayControlTickRuns& source, std::size_t begin, std::size_t end);
    void CountComparisonTarget() { ++comparisonTargetCount_; }

private:
    // Of the run holding the tick; tick < TickCount().
    std::size_t RunIndexOf(std::size_t tick) const;

    std::vector<ReplayControlTickRun> runs_;
    std::size_t tickCount_ = 0;
    u32 comparisonTargetCount_ = 0;
};
