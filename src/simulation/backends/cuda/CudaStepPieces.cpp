/*
 * Runs one chosen piece of a physics step on the device for a single candidate state. The doors at
 * the end pick the piece and go through StateExecution, ForceExecution or CollisionExecution into
 * Run, which checks the request, fills the device buffers, launches the one kernel all pieces
 * share and reads back its report, the state and, where the piece reads the map, the scratch. The
 * three wrappers then shape a PieceRun into the record their caller returns. The buffers live only
 * inside Run, so they carry nothing from one call to the next.
 */
#include "simulation/backends/cuda/CudaStepPieces.h"

#include "engine/core/errors/NeverThrowing.h"
#include "simulation/backends/cuda/CudaTimelineDeviceBuffer.h"
#include "simulation/gpu_kernels/CandidateScratch.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CarForces.h"

#include <cmath>
#include <memory>
#include <string>

namespace vantorel::simulation {

namespace cuda_step_pieces_detail {

using cuda::collision::CudaCollisionScratch;
using cuda_timeline_detail::DeviceStepPieceResult;
using cuda_timeline_detail::StepPiece;
using cuda_timeline_detail::StepPieceStatus;

const char* PieceName(StepPiece piece)
{
    switch (piece) {
    case StepPiece::VehiclePrefix:
        return "vehicle prefix";
    case StepPiece::VehicleForce:
        return "vehicle force";
    case StepPiece::VehicleForcePass:
        return "vehicle force pass";
    case StepPiece::PreCollision:
        return "pre-collision";
    case StepPiece::Collision:
        return "collision";
    case StepPiece::CollisionSubstep:
        return "collision substep";
    case StepPiece::PhysicsStep:
        return "physics step";
    }
    // Only a value outside the enumerators listed above gets here.
    return "step piece";
}

// Whether the caller's dt counts. For the two pieces excluded here Run neither checks dt nor
// passes it on, and the kernel gets 0 instead.
bool TakesTimeStep(StepPiece piece)
{
    return piece != StepPiece::Collision && piece != StepPiece::PhysicsStep;
}

// The state, the detection's scratch where the piece reads the map, and
// the kernel's report.
struct DeviceBuffers {
    CudaTimelineDeviceBuffer state;
    CudaTimelineDeviceBuffer scratch;
    CudaTimelineDeviceBuffer result;

    explicit DeviceBuffers(CudaTimelineDeviceApi& device) : state(device), scratch(device), result(device) {}

    // Stops at the first call that fails and returns its error, so the later buffers stay unfilled
    // and Run launches nothing. The scratch is only allocated, not written, while the state and
    // the report are uploaded.
    int Setup(const CudaCandidateState& initialState, bool withScratch)
    {
        // The report starts on the device as a default record, so a field the kernel does not
        // write reads back with its default value.
        const DeviceStepPieceResult initialResult;
        int error = state.Upload(&initialState, sizeof(CudaCandidateState));
        if (error == CudaTimelineDeviceApi::Success && withScratch) {
            error = scratch.Allocate(sizeof(CudaCollisionScratch));
        }
        if (error == CudaTimelineDeviceApi::Success) {
            error = result.Upload(&initialResult, sizeof(DeviceStepPieceResult));
        }
        return error;
    }
};

// What the device left of one piece: its report, the final state and, for
// a detection, the scratch record with its contacts.
struct PieceRun {
    // The kernel reported Completed; this implies ran, while ran alone can go with a failed
    // status.
    bool success = false;
    // The kernel ran and its report and state were read back.
    bool ran = false;
    DeviceStepPieceResult result;
    // Stays null for a piece that does not read the scene.
    std::unique_ptr<CudaCollisionScratch> scratch;
    std::string diagnostic;
};

std::string Step(StepPiece piece, const char* stage)
{
    return std::string("CUDA ") + PieceName(piece) + " " + stage;
}

// The path every piece goes through. finalState is written only after a good launch and report
// download; a kernel that reports failure still hands back the state it left, so callers must go
// by success and not by the state alone.
PieceRun Run(CudaTimelineDeviceApi& device, StepPiece piece, const void* scene, const void* configuration,
             const CudaCandidateState& initialState, float dt, CudaCandidateState& finalState)
{
    PieceRun run;
    const bool withScene = cuda_timeline_detail::StepPieceReadsScene(static_cast<u32>(piece));
    // A null scene is refused only for a piece that reads it. The isfinite test keeps out NaN and
    // infinity, and dt > 0 keeps out zero and negative steps.
    if (configuration == nullptr || (withScene && scene == nullptr) ||
        (TakesTimeStep(piece) && !(std::isfinite(dt) && dt > 0.0f))) {
        run.diagnostic = "invalid " + Step(piece, "certification request");
        return run;
    }
    // Allocated before the device buffers, so a failed host allocation ends the call before any
    // device work.
    if (withScene) {
        run.scratch = std::make_unique<CudaCollisionScratch>();
    }
    int failure = CudaTimelineDeviceApi::Success;
    {
        DeviceBuffers buffers(device);
        const int setup = buffers.Setup(initialState, withScene);
        if (setup != CudaTimelineDeviceApi::Success) {
            run.diagnostic = CudaTimelineErrorReport(device, Step(piece, "setup").c_str(), setup);
            return run;
        }
        cuda_timeline_detail::ExecuteStepPieceParameters parameters{
            withScene ? scene : nullptr,
            configuration,
            buffers.state.As<CudaCandidateState>(),
            buffers.scratch.As<CudaCollisionScratch>(),
            static_cast<u32>(piece),
            TakesTimeStep(piece) ? dt : 0.0f,
            buffers.result.As<DeviceStepPieceResult>()};
        failure = device.LaunchExecuteStepPiece(parameters);
        // Each read-back runs only if the call before it worked, so failure holds the first error;
        // the report comes before the state and the scratch.
        if (failure == CudaTimelineDeviceApi::Success) {
            failure = buffers.result.Download(&run.result, sizeof run.result);
        }
        if (failure == CudaTimelineDeviceApi::Success) {
            failure = buffers.state.Download(&finalState, sizeof(CudaCandidateState));
        }
        if (failure == CudaTimelineDeviceApi::Success && withScene) {
            failure = buffers.scratch.Download(run.scratch.get(), sizeof(CudaCollisionScratch));
        }
    }
    if (failure != CudaTimelineDeviceApi::Success) {
        run.diagnostic = CudaTimelineErrorReport(device, Step(piece, "execution").c_str(), failure);
        return run;
    }
    run.ran = true;
    run.success = run.result.status == static_cast<u32>(StepPieceStatus::Completed);
    run.diagnostic = run.success ? Step(piece, "certification kernel completed")
                                 : Step(piece, "certification kernel failed") +
                                       " status=" + std::to_string(run.result.status) +
                                       " detail=" + std::to_string(run.result.detail);
    return run;
}

template <typename Execution>
Execution StateExecution(CudaTimelineDeviceApi& device, StepPiece piece, const void* scene, const void* configuration,
                         const CudaCandidateState& initialState, float dt)
{
    Execution execution;
    // Run writes the final state straight into the record, so only the flag and the text are left
    // to carry over.
    PieceRun run = Run(device, piece, scene, configuration, initialState, dt, execution.finalState);
    execution.success = run.success;
    execution.diagnostic = std::move(run.diagnostic);
    return execution;
}

CudaVehicleForceExecution ForceExecution(CudaTimelineDeviceApi& device, StepPiece piece, const void* configuration,
                                         const CudaCandidateState& initialState, float dt)
{
    CudaVehicleForceExecution execution;
    PieceRun run = Run(device, piece, nullptr, configuration, initialState, dt, execution.finalState);
    execution.success = run.success;
    // Follows ran and not success: a kernel that reported a failure of its own still leaves this
    // true.
    execution.supported = run.ran;
    execution.diagnostic = std::move(run.diagnostic);
    return execution;
}

// The detection's status: its own when it failed, success once it listed
// the contacts, whatever the response made of them; a kernel that did not
// get that far found no scene it could read.
cuda::collision::Status DetectionStatus(const PieceRun& run)
{
    if (!run.ran) {
        return cuda::collision::Status::InvalidScene;
    }
    if (run.result.status == static_cast<u32>(StepPieceStatus::Completed)) {
        return cuda::collision::Status::Success;
    }
    if (run.result.status != static_cast<u32>(StepPieceStatus::Failed)) {
        return cuda::collision::Status::InvalidScene;
    }
    // The detail packs two numbers: the tick's status in the upper 16 bits and a further code in
    // the lower 16. 0x00050002 splits into 5 and 2, and the 2 is read as a detection status only
    // if 5 is CollisionFailed; with another tick status the detection is taken to have got
    // through.
    const u32 tickStatus = run.result.detail >> 16;
    return tickStatus == static_cast<u32>(gpu_kernels::CandidateTickStatus::CollisionFailed)
               ? static_cast<cuda::collision::Status>(run.result.detail & 0xFFFFu)
               : cuda::collision::Status::Success;
}

CudaCollisionExecution CollisionExecution(CudaTimelineDeviceApi& device, const void* scene, const void* configuration,
                                          const CudaCandidateState& initialState)
{
    CudaCollisionExecution execution;
    // Run ignores the 0, as this piece takes no time step.
    PieceRun run = Run(device, StepPiece::Collision, scene, configuration, initialState, 0.0f, execution.finalState);
    execution.success = run.success;
    execution.status = DetectionStatus(run);
    // Success here means the kernel ran and the scratch was read back, so run.scratch can be used.
    // The capacity test keeps the copy within the contact array; a count above it leaves
    // collisionCount and the list at their defaults, without changing status or success.
    if (execution.status == cuda::collision::Status::Success &&
        run.result.collisionCount <= gpu_kernels::CandidateContactCapacity) {
        // The contacts lie where the tick's working memory keeps them.
        const gpu_kernels::CandidateTickWork work =
            gpu_kernels::TimelineCandidateTickWork(run.scratch.get(), {}, nullptr, nullptr, 0, 0);
        execution.collisionCount = run.result.collisionCount;
        // Copied out, since the contacts lie in run's scratch, which is freed when this function
        // returns.
        execution.collisions.assign(work.contacts.contacts, work.contacts.contacts + run.result.collisionCount);
    }
    execution.diagnostic = std::move(run.diagnostic);
    return execution;
}

}  // namespace cuda_step_pieces_detail

// Each piece below is a door: only the diagnostic texts and the host copy of
// the scratch allocate, and the empty record is its failure.

CudaVehiclePrefixExecution ExecuteCudaVehiclePrefixOn(CudaTimelineDeviceApi& device, const void* configuration,
                                                      const CudaCandidateState& initialState, float dt) noexcept
{
    namespace d = cuda_step_pieces_detail;
    return NeverThrowing([&] {
        // The scene is null because Run asks for one only where the piece reads it.
        return d::StateExecution<CudaVehiclePrefixExecution>(device, d::StepPiece::VehiclePrefix, nullptr,
                                                             configuration, initialState, dt);
    });
}

CudaVehicleForceExecution ExecuteCudaVehicleForceOn(CudaTimelineDeviceApi& device, const void* configuration,
                                                    const CudaCandidateState& initialState, float dt) noexcept
{
    namespace d = cuda_step_pieces_detail;
    return NeverThrowing(
        [&] { return d::ForceExecution(device, d::StepPiece::VehicleForce, configuration, initialState, dt); });
}

CudaVehicleForceExecution ExecuteCudaVehicleForcePassOn(CudaTimelineDeviceApi& device, const void* configuration,
                                                        const CudaCandidateState& initialState, float dt) noexcept
{
    namespace d = cuda_step_pieces_detail;
    // Same path and record as the force computation above; only the piece value sent to the kernel
    // differs.
    return NeverThrowing(
        [&] { return d::ForceExecution(device, d::StepPiece::VehicleForcePass, configuration, initialState, dt); });
}

CudaPhysicsStepExecution ExecuteCudaPreCollisionOn(CudaTimelineDeviceApi& device, const void* configuration,
                                                   const CudaCandidateState& initialState, float dt) noexcept
{
    namespace d = cuda_step_pieces_detail;
    return NeverThrowing([&] {
        return d::StateExecution<CudaPhysicsStepExecution>(device, d::StepPiece::PreCollision, nullptr, configuration,
                                                           initialState, dt);
    });
}

CudaCollisionExecution ExecuteCudaCollisionOn(CudaTimelineDeviceApi& device, const void* scene,
                                              const void* configuration,
                                              const CudaCandidateState& initialState) noexcept
{
    namespace d = cuda_step_pieces_detail;
    // Does not use StateExecution, as its record also needs the detection's status and the
    // contacts taken from the scratch.
    return NeverThrowing([&] { return d::CollisionExecution(device, scene, configuration, initialState); });
}

CudaPhysicsStepExecution ExecuteCudaCollisionSubstepOn(CudaTimelineDeviceApi& device, const void* scene,
                                                       const void* configuration,
                                                       const CudaCandidateState& initialState, float dt) noexcept
{
    namespace d = cuda_step_pieces_detail;
    return NeverThrowing([&] {
        // Needs both a scene and a valid dt, so all of Run's request checks apply.
        return d::StateExecution<CudaPhysicsStepExecution>(device, d::StepPiece::CollisionSubstep, scene,
                                                           configuration, initialState, dt);
    });
}

CudaPhysicsStepExecution ExecuteCudaPhysicsStepOn(CudaTimelineDeviceApi& device, const void* scene,
                                                  const void* configuration,
                                                  const CudaCandidateState& initialState) noexcept
{
    namespace d = cuda_step_pieces_detail;
    return NeverThrowing([&] {
        // The 0 is not used: Run skips the dt check for this piece, and the kernel works from the
        // clock in the state.
        return d::StateExecution<CudaPhysicsStepExecution>(device, d::StepPiece::PhysicsStep, scene, configuration,
                                                           initialState, 0.0f);
    });
}

}  // namespace vantorel::simulation
