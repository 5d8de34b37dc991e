#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaRaceStateRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"
#include "vantorel/finish_time/FinishTimeEstimate.h"

#include <cstddef>
#include <type_traits>

// One candidate's complete simulation state as one flat block of fixed size:
// the part every GPU step reads and writes first, then the rarely touched
// histories, events and overflow arrays.
namespace vantorel::simulation {

// The physics world's clock.
struct CudaWorldClock {
    u32 schemePeriodMs = 0;
    u32 tickTimeMs = 0;
};

struct CudaCandidatePhysicsState {
    static constexpr u32 SchemaVersion = 11;

    u32 schemaVersion = SchemaVersion;
    // The candidate's number in its batch.
    u32 candidateId = 0;
    u32 validationSeed = 0;
    // The game random generator's state.
    u32 randomState = 1;
    // The next control tick of the plan.
    u64 controlCursor = 0;
    CudaWorldClock world;
    CudaDynamicBodyState body;
    CudaVehicleState vehicle;
    CudaRacePhysicsState race;
    u32 incrementalRespawnCount = 0;
    // The gap the finish time's alignment leaves.
    u8 zero0[4]{};
    CudaOptional<FinishTimeEstimate> finishTime;
    u8 firstStep = 1;
    u8 stuntsEnabled = 0;
    // Five reserved bytes and the one the alignment adds.
    u8 reserved[6]{};
};

struct CudaCandidateState : CudaCandidatePhysicsState {
    CudaVehiclePassthroughState vehiclePassthrough;
    CudaStuntState stunts;
    CudaFixedArray<ReplayStuntEvent, CudaStuntEventCapacity> stuntEvents;
    CudaFixedArray<GmVec3, CudaCollisionReplacementOverflowCapacity> collisionReplacementOverflow;
    // The record's alignment would leave these four bytes as padding.
    u8 zero0[4]{};
};

// Callers print the number in their diagnostics: the values are fixed.
enum class CudaStateConversionResult : u8 {
    Success = 0,
    InvalidArgument = 1,
    SchemaMismatch = 2,
    WheelOverflow = 3,
    CollisionReplacementOverflow = 4,
    CheckpointOverflow = 5,
    StuntEventOverflow = 6,
    AllocationFailed = 7,
};

static_assert(std::is_trivially_copyable_v<CudaCandidatePhysicsState>);
static_assert(std::is_standard_layout_v<CudaCandidatePhysicsState>);
static_assert(std::is_trivially_copyable_v<CudaCandidateState> && std::is_trivially_copyable_v<CudaRaceState>);
static_assert(sizeof(FinishTimeEstimate) == 24);
// No gap before the finish time and none at the end, so no byte of the
// record is padding.
static_assert(offsetof(CudaCandidatePhysicsState, finishTime) % 8 == 0);
static_assert(offsetof(CudaCandidatePhysicsState, zero0) + 4 == offsetof(CudaCandidatePhysicsState, finishTime));
static_assert(offsetof(CudaCandidatePhysicsState, reserved) + 6 == sizeof(CudaCandidatePhysicsState));
static_assert(offsetof(CudaCandidatePhysicsState, world) == 24);
static_assert(offsetof(CudaCandidatePhysicsState, body) == 32);
static_assert(sizeof(CudaCandidatePhysicsState) < 8 * 1024);
static_assert(sizeof(CudaCandidateState) < 192 * 1024);
static_assert(sizeof(CudaCandidatePhysicsState) == 4056);
static_assert(sizeof(CudaCandidateState) == 62728 && sizeof(CudaRaceState) == 51856);
static_assert(sizeof(CudaCandidateState) == sizeof(CudaCandidatePhysicsState) + sizeof(CudaVehiclePassthroughState) +
                                               sizeof(CudaStuntState) + 4 + 2048 * 24 + 4 + 511 * 12 + 4);


}  // namespace vantorel::simulation
