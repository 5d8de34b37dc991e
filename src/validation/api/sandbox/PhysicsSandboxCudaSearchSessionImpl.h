#pragma once

#include "simulation/gpu_layouts/CudaSearchExecutor.h"
#include "validation/api/sandbox/PhysicsSandboxImpl.h"
#include "vantorel/experimental/PhysicsSandboxCudaSearchSession.h"

#include <memory>
#include <optional>

namespace vantorel::experimental {

// What a session keeps of its sandbox: the executor and the immutable
// storages and facts its results are built from.
struct PhysicsSandboxCudaSearchSession::Impl {
    std::optional<simulation::CudaSearchExecutor> executor;
    std::shared_ptr<const detail::SandboxInputStorage> inputs;
    PhysicsSandboxInputEvents lateInputs;
    std::shared_ptr<const detail::SandboxControlPlanStorage> controlPlan;
    u64 scenarioFingerprint = 0;
    u32 validationSeed = 0;
    u32 tickDurationMs = 0;
    u32 prestartDurationMs = 0;
    u64 durationMs = 0;
    PhysicsSandboxTimelineMode timelineMode = PhysicsSandboxTimelineMode::RecordedReplay;
    std::size_t prestartTicks = 0;
    MapEnvironment mapEnvironment = MapEnvironment::Unknown;
    VehicleModel vehicleModel = VehicleModel::Unknown;
    std::optional<PlayMode> playMode;
};

// An executor's batch as the session reports it: its failure, or the
// public batch with the best's inputs, view and restorable state.
PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch> ConvertCudaSearchExecution(
    const PhysicsSandboxCudaSearchSession::Impl& impl, const simulation::CudaSearchBatchExecution& execution);

}  // namespace vantorel::experimental
