/*
 * Makes a sandbox that is ready to run scripted input events without loading a replay, by writing
 * the loaded state straight into its implementation. The events are converted, a control plan is
 * built from them, and both are stored before the sandbox is marked as loaded. A step that fails
 * throws its diagnostic.
 */
#include "support/sandbox/SandboxWithInputs.h"

#include "validation/api/sandbox/PhysicsSandboxImpl.h"

#include <stdexcept>
#include <utility>

namespace sandboxtest {

using namespace vantorel;
using namespace vantorel::experimental;

PhysicsSandbox SandboxWithInputs(PhysicsSandboxInputEvents events, std::uint32_t horizonMs)
{
    PhysicsSandboxOptions options;
    options.timelineMode = PhysicsSandboxTimelineMode::Canonical;
    options.simulationHorizonMs = horizonMs;
    // The asset source answers every request with empty bytes and reports success.
    PhysicsSandboxResult<PhysicsSandbox> created = CreatePhysicsSandbox(
        std::move(CreateAssetSource([](const AssetRequest&) { return Result<AssetBytes>::Success({}); })).Value(),
        options);
    if (!created) {
        throw std::runtime_error(created.Error().diagnostic);
    }
    PhysicsSandbox sandbox = std::move(created).Value();
    PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    using Kind = DodoFormat::ReplayInputActionKind;
    impl.definedActions = {Kind::Accelerate, Kind::Gas,        Kind::Brake,       Kind::Steer,
                           Kind::SteerLeft,  Kind::SteerRight, Kind::RaceRunning, Kind::Respawn};
    impl.provenance = DodoFormat::ReplayInputProvenance::Scripted;
    impl.simulationHorizonMs = horizonMs;
    impl.inputMetadata.durationMs = horizonMs;
    // Whole ticks before the race starts: 1000 ms at 10 ms a tick would give 100, and the cursor
    // would then begin at tick 100.
    impl.prestartTicks = impl.options.prestartDurationMs / impl.options.tickDurationMs;
    impl.cursor = impl.prestartTicks;
    PhysicsSandboxResult<detail::ControlInputEvents> converted = impl.ConvertInputs(events);
    if (!converted) {
        throw std::runtime_error(converted.Error().diagnostic);
    }
    PhysicsSandboxResult<ReplayControlTickRuns> plan = impl.BuildControlPlan(converted.Value(), std::nullopt);
    if (!plan) {
        throw std::runtime_error(plan.Error().diagnostic);
    }
    // The events and their converted form are moved only now, because the conversion and the plan
    // above still read them.
    impl.inputs = detail::SandboxInputStorage::Full(std::move(events), std::move(converted).Value());
    impl.controlPlan = detail::SandboxControlPlanStorage::Full(std::move(plan).Value());
    impl.loaded = true;
    return sandbox;
}

}  // namespace sandboxtest
