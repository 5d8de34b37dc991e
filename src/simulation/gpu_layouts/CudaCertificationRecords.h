#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/race/ReplayStuntSimulationState.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

#include <string>
#include <vector>

// What the certification runs of single pieces of the GPU step report: each
// says whether the device work ran and passed its own checks, with the
// state after it.
namespace vantorel::simulation {

struct CudaCollisionExecution {
    bool success = false;
    cuda::collision::Status status = cuda::collision::Status::InvalidScene;
    std::vector<cuda::collision::CudaCollision> collisions;
    CudaCandidateState finalState;
    u32 collisionCount = 0;
    // The kernels' detection keeps no shape-collision or visit counters and
    // no first-visit probes, so the fields below keep their defaults.
    u32 shapeCollisionCount = 0;
    u32 accelerationCellVisits = 0;
    u32 accelerationSurfaceVisits = 0;
    u32 meshCellVisits = 0;
    u32 meshCellIntersections = 0;
    u32 meshTriangleCells = 0;
    u32 triangleTests = 0;
    u32 triangleHits = 0;
    u32 firstVisitedShape = cuda::collision::NoIndex;
    u32 firstVisitedSurface = cuda::collision::NoIndex;
    GmIso4 firstShapeWorld;
    GmBoxAligned firstMovingBounds;
    GmBoxAligned firstEllipsoidBox;
    GmBoxAligned firstSurfaceWorldBounds;
    GmBoxAligned firstMeshRootBounds;
    u32 firstResponseWheelIndex = cuda::collision::NoIndex;
    GmVec3 firstResponseReplacementBefore;
    GmVec3 firstResponseReplacementAfter;
    std::string diagnostic;
};

struct CudaCollisionOrderingExecution {
    bool success = false;
    std::vector<cuda::collision::CudaCollision> collisions;
    std::string diagnostic;
};

struct CudaShapeWorldPoseExecution {
    bool success = false;
    GmIso4 worldPose;
    std::string diagnostic;
};

struct CudaDynamicsCertificationResult {
    bool success = false;
    u64 checkedStates = 0;
    u64 checkedFields = 0;
    u64 firstMismatchState = ~u64{0};
    std::string diagnostic;
};

struct CudaPhysicsStepExecution {
    bool success = false;
    CudaCandidateState finalState;
    std::string diagnostic;
};

struct CudaRaceContactExecution {
    bool success = false;
    CudaCandidateState finalState;
    std::string diagnostic;
};

struct CudaVehicleForceExecution {
    bool success = false;
    bool supported = false;
    CudaCandidateState finalState;
    std::string diagnostic;
};

struct CudaVehiclePrefixExecution {
    bool success = false;
    CudaCandidateState finalState;
    std::string diagnostic;
};

enum class CudaStuntCommandKind : u32 {
    Update = 0,
    RespawnPenalty = 1,
    TimePenalty = 2,
};

// One stunt step with its input state, a respawn penalty, or the time-limit
// penalty for overtimeMs of overtime; copied to the device as bytes.
struct CudaStuntCommand {
    CudaStuntCommandKind kind = CudaStuntCommandKind::Update;
    u32 overtimeMs = 0;
    ReplayStuntSimulationState state;
};

struct CudaStuntExecution {
    bool success = false;
    // None failed.
    u32 failureCommand = 0xFFFFFFFFu;
    u32 failureDetail = 0;
    CudaRaceState finalState;
    std::string diagnostic;
};

static_assert(sizeof(CudaStuntCommand) == 116 && offsetof(CudaStuntCommand, state) == 8);

}  // namespace vantorel::simulation
