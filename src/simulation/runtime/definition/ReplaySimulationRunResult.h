#pragma once

#include "engine/core/Types.h"

// The outcome of starting or stepping a run, shared by the runtime, the
// session and the library's door.
enum class ReplaySimulationRunResult : u32 {
    Success = 0,
    // A step of a runtime that is not started or is inside a step; also the
    // session's value before a timeline ran.
    InvalidControlTimeline = 1,
    MapStartUnavailable = 2,
    StaticSceneConstructionFailed = 3,
    StaticSceneSourcesMissing = 4,
    StaticSceneCorpusCountMismatch = 5,
    StaticSceneInstallFailed = 6,
    VehicleCollisionModelFailed = 7,
    ObservationAllocationFailed = 8,
    DeterministicExecutionUnavailable = 9,
    CudaUnavailable = 10,
    CudaInitializationFailed = 11,
    // A GPU run failed, or a CPU step was asked of a GPU runtime.
    CudaExecutionFailed = 12,
};

enum class ReplayMapSceneResult : u32;
ReplaySimulationRunResult MapReplaySceneResult(ReplayMapSceneResult result);
