/*
 * Keeps a plan run-length encoded: the runs lie back to back in tick order, each firstTick being
 * the sum of the tick counts before it, and tickCount_ their total. Append, RepeatLast and
 * AppendRange extend the end and keep that order, on which the binary search in RunIndexOf rests.
 * Reads find a run there and rebuild a tick from the run's first one and an offset. The comparison
 * target count is kept apart, so none of the three changes it.
 */
#include "simulation/control/ReplayControlTickRuns.h"

#include <algorithm>
#include <bit>

namespace replay_control_tick_runs_detail {

bool SameBits(float left, float right)
{
    // Unlike ==, this tells 0.0f from -0.0f and lets a NaN match itself, so joining a run never
    // alters a stored bit.
    return std::bit_cast<u32>(left) == std::bit_cast<u32>(right);
}

bool SameTarget(const std::optional<GmVec3>& left, const std::optional<GmVec3>& right)
{
    if (left.has_value() != right.has_value()) {
        return false;
    }
    return !left || (SameBits(left->x, right->x) && SameBits(left->y, right->y) && SameBits(left->z, right->z));
}

// Everything but the time, floats by their bits.
bool SameButTime(const ReplayControlTick& left, const ReplayControlTick& right)
{
    return left.periodMs == right.periodMs && left.observe == right.observe && left.actions == right.actions &&
           SameBits(left.controls.lowSpeedGateA, right.controls.lowSpeedGateA) &&
           SameBits(left.controls.lowSpeedGateB, right.controls.lowSpeedGateB) &&
           SameBits(left.controls.steering, right.controls.steering) && left.stuntsInput == right.stuntsInput &&
           SameTarget(left.comparisonTarget, right.comparisonTarget);
}

// The tick of a run at an offset into it.
ReplayControlTick TickAt(const ReplayControlTickRun& run, std::size_t offset)
{
    ReplayControlTick tick = run.tick;
    // The product is taken in 64 bits and the sum cut to 32: a first tick at 1000 with period 10
    // gives 1030 at offset 3.
    tick.timeMs = static_cast<u32>(tick.timeMs + static_cast<u64>(offset) * tick.periodMs);
    return tick;
}

}  // namespace replay_control_tick_runs_detail

std::size_t ReplayControlTickRuns::RunIndexOf(std::size_t tick) const
{
    // Finds the first run starting past the tick; the one before holds it. With runs starting at
    // 0, 5 and 9, tick 5 stops at 9 and gives index 1.
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), tick,
                                        [](std::size_t index, const ReplayControlTickRun& run) {
                                            return index < run.firstTick;
                                        });
    return static_cast<std::size_t>(after - runs_.begin()) - 1;
}

ReplayControlTick ReplayControlTickRuns::Tick(std::size_t index) const
{
    const ReplayControlTickRun& run = runs_[RunIndexOf(index)];
    return replay_control_tick_runs_detail::TickAt(run, index - run.firstTick);
}

void ReplayControlTickRuns::CopyTicks(std::size_t begin, std::span<ReplayControlTick> out) const
{
    // Without runs, RunIndexOf would wrap below zero, so an empty copy must leave first.
    if (out.empty()) {
        return;
    }
    std::size_t run = RunIndexOf(begin);
    std::size_t offset = begin - runs_[run].firstTick;
    for (ReplayControlTick& tick : out) {
        // Moves on only when another tick is wanted, so a copy ending with the plan never reads
        // past the last run.
        if (offset == runs_[run].tickCount) {
            ++run;
            offset = 0;
        }
        tick = replay_control_tick_runs_detail::TickAt(runs_[run], offset++);
    }
}

std::optional<ReplayControlLayingState> ReplayControlTickRuns::StateBefore(std::size_t index) const
{
    if (index > tickCount_) {
        return std::nullopt;
    }
    // An index equal to the tick count is valid and gives the state after the last tick, from
    // which laying can go on.
    return index == 0 ? ReplayControlLayingState{} : runs_[RunIndexOf(index - 1)].state;
}

ReplayControlPlan ReplayControlTickRuns::Expanded() const
{
    ReplayControlPlan plan;
    plan.ticks.resize(tickCount_);
    CopyTicks(0, plan.ticks);
    plan.comparisonTargetCount = comparisonTargetCount_;
    return plan;
}

void ReplayControlTickRuns::Clear()
{
    runs_.clear();
    tickCount_ = 0;
    comparisonTargetCount_ = 0;
}

void ReplayControlTickRuns::Append(const ReplayControlTick& tick, bool tookInput, const ReplayControlLayingState& state)
{
    using namespace replay_control_tick_runs_detail;
    // A run has a single state, so a tick that took input opens a new one even when its controls
    // are equal.
    if (!tookInput && !runs_.empty()) {
        ReplayControlTickRun& last = runs_.back();
        // A run from 100 with period 10 and three ticks accepts only 130 next; a gap starts a new
        // run.
        if (SameButTime(last.tick, tick) && TickAt(last, last.tickCount).timeMs == tick.timeMs) {
            ++last.tickCount;
            ++tickCount_;
            return;
        }
    }
    runs_.push_back(ReplayControlTickRun{tickCount_, 1, tick, state});
    ++tickCount_;
}

void ReplayControlTickRuns::RepeatLast(std::size_t count)
{
    if (!runs_.empty()) {
        runs_.back().tickCount += count;
        tickCount_ += count;
    }
}

void ReplayControlTickRuns::AppendRange(const ReplayControlTickRuns& source, std::size_t begin, std::size_t end)
{
    if (begin >= end) {
        return;
    }
    std::size_t run = source.RunIndexOf(begin);
    std::size_t offset = begin - source.runs_[run].firstTick;
    while (begin < end) {
        const ReplayControlTickRun& from = source.runs_[run];
        const std::size_t count = std::min(from.tickCount - offset, end - begin);
        // A run cut at either end keeps its state, which holds after each of its ticks; firstTick
        // is counted anew from this plan's end.
        runs_.push_back(
            ReplayControlTickRun{tickCount_, count, replay_control_tick_runs_detail::TickAt(from, offset), from.state});
        tickCount_ += count;
        begin += count;
        ++run;
        offset = 0;
    }
}
