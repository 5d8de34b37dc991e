/*
 * Brings the runtime back to the state before the current tick by restoring a base snapshot and
 * running the ticks recorded since then again. The base is renewed once kTicksPerRewindBase ticks
 * have been recorded on it.
 */
#include "simulation/runtime/ReplaySimulationRuntimeState.h"

void ReplaySimulationRuntime::State::KeepRewindBaseBeforeTick()
{
    if (!rewindBaseKept || rewindTickCount == kTicksPerRewindBase) {
        rewindBaseKept = CaptureClone(finishTickSnapshot.runtime);
        if (rewindBaseKept) {
            race.CaptureRuntimeClone(finishTickSnapshot.race);
        }
        rewindTickCount = 0;
    }
}

void ReplaySimulationRuntime::State::RecordRewindTick(const ReplayControlTick& tick, StepKind kind)
{
    // A full log cannot take the tick, so the base is dropped rather than left with a gap.
    if (!rewindBaseKept || rewindTickCount == kTicksPerRewindBase) {
        rewindBaseKept = false;
        return;
    }
    rewindTicks[rewindTickCount++] = {tick, kind};
}

bool ReplaySimulationRuntime::State::RewindToPreTick()
{
    const u32 count = rewindTickCount;
    if (!rewindBaseKept || !RestoreSnapshot(finishTickSnapshot)) {
        return false;
    }
    // The same ticks from the same state give the same bits.
    replayingRewindTicks = true;
    for (u32 i = 0; i < count; ++i) {
        RunStep(rewindTicks[i].tick, rewindTicks[i].kind);
    }
    replayingRewindTicks = false;
    return true;
}
