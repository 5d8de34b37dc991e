#include "simulation/runtime/ReplaySimulationRuntimeState.h"

bool ReplaySimulationRuntime::State::KeepRewindBaseBeforeTick()
{
    if (!rewindBaseKept || rewindTickCount == kTicksPerRewindBase) {
        rewindBaseKept = CaptureClone(finishTickSnapshot.runtime);
        if (rewindBaseKept) {
            race.CaptureRuntimeClone(finishTickSnapshot.race);
        }
        rewindTickCount = 0;
    }
    return rewindBaseKept && rewindTickCount == 0;
}

void ReplaySimulationRuntime::State::RecordRewindTick(const ReplayControlTick& tick, StepKind kind)
{
    if (!rewindBaseKept || rewindTickCount == kTicksPerRewindBase) {
        rewindBaseKept = false;
        return;
    }
    rewindTicks[rewindTickCount++] = {tick, kind};
}

bool ReplaySimulationRuntime::State::RebuildPreTickSnapshot(Snapshot& preTick)
{
    Snapshot current;
    if (!rewindBaseKept || !CaptureClone(current.runtime)) {
        return false;
    }
    race.CaptureRuntimeClone(current.race);
    const u32 count = rewindTickCount;
    if (!RestoreSnapshot(finishTickSnapshot)) {
        return false;
    }
    // The same ticks from the same state give the same bits.
    replayingRewindTicks = true;
    for (u32 i = 0; i < count; ++i) {
        RunStep(rewindTicks[i].tick, rewindTicks[i].kind);
    }
    replayingRewindTicks = false;
    CaptureCloneParts(preTick.runtime);
    race.CaptureRuntimeClone(preTick.race);
    // Clones of this runtime and race within one run are always accepted.
    RestoreSnapshot(current);
    return true;
}
