#pragma once

#include "engine/core/Types.h"
#include "format/replay/ReplayChallengeMetadata.h"
#include "format/replay/ReplayInputTimeline.h"
#include "simulation/control/ReplayControlPlanRequest.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/control/ReplayControlTickRuns.h"
#include "simulation/runtime/definition/ReplaySimulationDefinition.h"
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "simulation/runtime/session/ReplaySimulationTimelineResult.h"
#include "validation/api/ValidationState.h"
#include "validation/api/sandbox/SandboxInputStorage.h"
#include "validation/planning/ReplayAssetRoute.h"
#include "vantorel/experimental/PhysicsSandbox.h"

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace vantorel::experimental {

// What every sandbox operation reads and writes. A load fills it and sets
// loaded once its control plan exists; loaded is never cleared. While
// loaded, prestartTicks * tick == prestart and, after any successful
// operation, prestartTicks <= cursor <= the plan's tick count.
struct PhysicsSandbox::Impl {
    Impl(AssetProvider provider, const PhysicsSandboxOptions& sandboxOptions)
        : validationState(std::move(provider)), options(sandboxOptions)
    {
    }

    detail::ValidationState validationState;
    PhysicsSandboxOptions options;
    // The session's runs point at the definition, so the session is
    // destroyed first.
    ReplaySimulationDefinition definition;
    std::unique_ptr<ReplaySimulationSession> session;
    std::shared_ptr<const detail::SandboxControlPlanStorage> controlPlan;
    DodoFormat::ReplayInputMetadata inputMetadata;
    std::vector<DodoFormat::ReplayInputActionKind> definedActions;
    DodoFormat::ReplayInputProvenance provenance = DodoFormat::ReplayInputProvenance::Unmarked;
    std::shared_ptr<const detail::SandboxInputStorage> inputs;
    u32 simulationHorizonMs = 0;
    DodoFormat::ReplayChallengeMetadata challengeMetadata;
    detail::ReplayAssetRoute route;
    ReplayIdentity identity;
    u64 scenarioFingerprint = 0;
    PhysicsSandboxSceneView scene;
    PhysicsSandboxRenderSceneHandle renderScene;
    std::size_t cursor = 0;
    std::size_t prestartTicks = 0;
    bool loaded = false;
    // Where AdvanceControlPlan produces the ticks it hands the session.
    std::vector<ReplayControlTick> tickBatch;

    // The current race time: (cursor - prestartTicks) * tick.
    s64 CurrentTimeMs() const;
    // The events as control plans are laid from them, once checked as a
    // replay's input timeline would check them.
    PhysicsSandboxResult<detail::ControlInputEvents> ConvertInputs(const PhysicsSandboxInputEvents& events) const;
    // Control ticks for converted events over the current horizon, or over
    // the override. Running out of memory after the conversion is left to
    // the calling operation's handler.
    PhysicsSandboxResult<ReplayControlTickRuns> BuildControlPlan(std::span<const ReplayControlInputEvent> events,
                                                                 std::optional<s64> durationOverrideMs) const;
    // Both steps for a whole list of events.
    PhysicsSandboxResult<ReplayControlTickRuns> BuildControlPlan(const PhysicsSandboxInputEvents& events,
                                                                 std::optional<s64> durationOverrideMs) const;
    // The plan request over a duration; nullopt when it leaves 31 bits.
    std::optional<ReplayControlPlanRequest> PlanRequest(std::span<const ReplayControlInputEvent> events,
                                                        s64 durationMs) const;

    // Executes plan ticks [begin, begin + count), produced a batch at a
    // time; the cursor does not move. Callers hold a deterministic scope.
    ReplaySimulationTimelineResult AdvanceControlPlan(std::size_t begin, std::size_t count);
    // Starts the simulation afresh and runs it to the race tick.
    PhysicsSandboxResult<PhysicsSandboxStateView> Restart(u64 raceTick);
    PhysicsSandboxResult<PhysicsSandboxStateView> ReadView() const;
};

// A captured state. The runtime clone joins it with the simulation session.
struct PhysicsSandboxState::Impl {
    PhysicsSandboxStateView view;
    std::shared_ptr<const ReplaySimulationInstanceClone> runtimeClone;
    std::shared_ptr<const detail::SandboxInputStorage> inputs;
    std::shared_ptr<const detail::SandboxControlPlanStorage> controlPlan;
    u64 scenarioFingerprint = 0;
    u32 validationSeed = 0;
    SimulationBackend backend = SimulationBackend::Reference;
    u32 tickDurationMs = 0;
    u32 prestartDurationMs = 0;
    u32 simulationHorizonMs = 0;
    PhysicsSandboxTimelineMode timelineMode = PhysicsSandboxTimelineMode::RecordedReplay;
    std::size_t cursor = 0;
    u32 runtimeCloneSchema = 0;
};

// The layout of the runtime clone a captured state holds.
inline constexpr u32 SandboxRuntimeCloneSchema = 1;

// Lets the library (and its tests) reach a handle's implementation.
struct PhysicsSandboxAccess {
    static PhysicsSandbox::Impl* Get(PhysicsSandbox& sandbox) noexcept { return sandbox.impl_.get(); }
    static const PhysicsSandbox::Impl* Get(const PhysicsSandbox& sandbox) noexcept { return sandbox.impl_.get(); }
};

}  // namespace vantorel::experimental

namespace vantorel::detail {

// A sandbox error with the validation error or a default one; the
// diagnostic is followed by ": " and the validation error's reason when it
// gives one.
experimental::PhysicsSandboxError SandboxError(experimental::PhysicsSandboxErrorCode code, const char* diagnostic,
                                               const ValidationError& validationError = {});

// Runs a sandbox operation so that nothing escapes: running out of memory is
// AllocationFailed with the allocation text (UnexpectedFailure when there is
// none), anything else UnexpectedFailure with its own text.
template <typename ResultType, typename Body>
ResultType GuardSandbox(Body&& body, const char* allocationDiagnostic, const char* unexpectedDiagnostic) noexcept
{
    using experimental::PhysicsSandboxErrorCode;
    const auto failure = [](PhysicsSandboxErrorCode code, const char* diagnostic) {
        try {
            return ResultType::Failure(SandboxError(code, diagnostic));
        } catch (...) {
            // Not even the text could be made: the code alone tells the failure.
            experimental::PhysicsSandboxError bare;
            bare.code = code;
            return ResultType::Failure(std::move(bare));
        }
    };
    try {
        return body();
    } catch (const std::bad_alloc&) {
        if (allocationDiagnostic == nullptr) {
            return failure(PhysicsSandboxErrorCode::UnexpectedFailure, unexpectedDiagnostic);
        }
        return failure(PhysicsSandboxErrorCode::AllocationFailed, allocationDiagnostic);
    } catch (...) {
        // The sandbox's door: any other escape becomes the public unexpected failure.
        return failure(PhysicsSandboxErrorCode::UnexpectedFailure, unexpectedDiagnostic);
    }
}

// The scenario fingerprint: the system's 64-bit byte hash of every byte.
u64 Fingerprint(ByteView bytes) noexcept;

}  // namespace vantorel::detail
