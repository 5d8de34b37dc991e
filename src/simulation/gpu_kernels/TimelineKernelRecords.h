#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaCertificationRecords.h"
#include "simulation/gpu_layouts/CudaCollisionLayout.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaRaceStateRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaTimelineBatch.h"

#include <cstddef>

// The device records of a timeline batch, which the timeline executor and
// the timeline kernels alone share, and the parameters of those kernels in
// the order their entry points take them (a launch takes the address of
// every field in order). Also the stunt command kernel's and the step piece
// kernel's.
namespace vantorel::simulation::cuda_timeline_detail {

inline constexpr u32 NoTick = 0xFFFFFFFFu;

// Where one candidate's ticks and observation slots lie in the batch's
// arrays.
struct DeviceTimelineDescriptor {
    u64 firstTick = 0;
    u32 tickCount = 0;
    u8 zero0[4]{};
    u64 firstObservation = 0;
    // The candidate's observed ticks: its reserved slots.
    u32 observationCount = 0;
    u8 zero1[4]{};
};

// What the timeline kernel leaves per candidate; uploaded as "not run".
// A failure's detail is the failing tick's own status in the upper half and
// that status's detail in the lower (the tick's action flags for a
// transition the tick could not take, the stage for a stage that could not
// go on); an early failure before any tick has the tick status 0.
struct DeviceTimelineResult {
    u32 status = static_cast<u32>(CudaTimelineStatus::InvalidArgument);
    u32 failureTick = NoTick;
    u32 failureDetail = 0;
    u32 executedTickCount = 0;
    u32 executedRespawnCount = 0;
    // Observations written, never more than the candidate's slots.
    u32 observationCount = 0;
};

VANTOREL_HOST_DEVICE constexpr u32 TimelineFailureDetail(u32 tickStatus, u32 detail)
{
    return (tickStatus << 16) | (detail & 0xFFFFu);
}

struct ExecuteTimelineParameters {
    const void* deviceScene = nullptr;
    const void* deviceStaticConfiguration = nullptr;
    CudaCandidateState* states = nullptr;
    const DeviceTimelineDescriptor* descriptors = nullptr;
    const CudaControlTick* ticks = nullptr;
    CudaTimelineObservation* observations = nullptr;
    DeviceTimelineResult* results = nullptr;
    cuda::collision::CudaCollisionScratch* collisionScratch = nullptr;
    const u32* cancellation = nullptr;
    u32 candidateCount = 0;
};

struct RefineFinishTimesParameters {
    const void* deviceScene = nullptr;
    const void* deviceStaticConfiguration = nullptr;
    CudaCandidateState* states = nullptr;
    const DeviceTimelineDescriptor* descriptors = nullptr;
    const CudaControlTick* ticks = nullptr;
    const u8* refinementFlags = nullptr;
    cuda::finish::Refinement* refinements = nullptr;
    cuda::collision::CudaCollisionScratch* collisionScratch = nullptr;
    u32 candidateCount = 0;
};

// The stunt command kernel's report; uploaded as "no command failed".
struct DeviceStuntResult {
    u32 failureCommand = NoTick;
    u32 failureDetail = 0;
};

// Why a stunt command failed.
enum class StuntCommandFailure : u32 {
    UnknownKind = 1,
    // A scored stunt found the race's stunt log full.
    StuntLogFull = 2,
};

struct ExecuteStuntCommandsParameters {
    CudaRaceState* raceState = nullptr;
    const CudaStuntCommand* commands = nullptr;
    u32 commandCount = 0;
    DeviceStuntResult* result = nullptr;
};

// The pieces of a physics step that the step piece kernel runs alone on one
// candidate state; the first four read only the car's configuration.
enum class StepPiece : u32 {
    VehiclePrefix = 1,
    VehicleForce = 2,
    VehicleForcePass = 3,
    PreCollision = 4,
    Collision = 5,
    CollisionSubstep = 6,
    PhysicsStep = 7,
};

// The pieces that meet the map, with the scene and a collision scratch.
VANTOREL_HOST_DEVICE constexpr bool StepPieceReadsScene(u32 piece)
{
    return piece >= static_cast<u32>(StepPiece::Collision) && piece <= static_cast<u32>(StepPiece::PhysicsStep);
}

enum class StepPieceStatus : u32 {
    Completed = 0,
    // Uploaded so; a kernel that did not run leaves it.
    NotRun = 1,
    SchemaMismatch = 2,
    UnknownPiece = 3,
    // The piece stopped as a tick would; the detail is the tick's status
    // and its detail (TimelineFailureDetail).
    Failed = 4,
};

// The step piece kernel's report.
struct DeviceStepPieceResult {
    u32 status = static_cast<u32>(StepPieceStatus::NotRun);
    u32 detail = 0;
    // The car's force computation's result, where the piece ran it.
    u32 forcesResult = 0;
    // The contacts a detection listed, in the candidate's collision scratch.
    u32 collisionCount = 0;
};

struct ExecuteStepPieceParameters {
    // Null for the pieces that read only the configuration.
    const void* deviceScene = nullptr;
    const void* deviceStaticConfiguration = nullptr;
    CudaCandidateState* state = nullptr;
    // One record; null for the pieces that detect nothing.
    cuda::collision::CudaCollisionScratch* collisionScratch = nullptr;
    u32 piece = 0;
    float dt = 0.0f;
    DeviceStepPieceResult* result = nullptr;
};

static_assert(sizeof(DeviceTimelineDescriptor) == 32 && offsetof(DeviceTimelineDescriptor, firstObservation) == 16 &&
              offsetof(DeviceTimelineDescriptor, observationCount) == 24);
static_assert(sizeof(DeviceTimelineResult) == 24);
static_assert(sizeof(DeviceStuntResult) == 8);
static_assert(sizeof(DeviceStepPieceResult) == 16);

}  // namespace vantorel::simulation::cuda_timeline_detail
