/*
 * Captures a sandbox's state, restores it and clones whole sandboxes. A captured state joins a
 * clone of the runtime with shared pointers to the inputs and control plan, the cursor, and the
 * values that identify the scenario and its settings. Restoring compares those values first,
 * prepares everything that can fail, and only then changes the session and the sandbox. Cloning
 * builds a second sandbox from the source's prepared session, then uses capture and restore to
 * bring it to the source's current tick.
 */
#include "validation/api/sandbox/PhysicsSandboxImpl.h"
#include "validation/api/sandbox/PhysicsSandboxStaticSceneTestAccess.h"

#include <memory>
#include <utility>

namespace vantorel::experimental {

namespace physics_sandbox_states_detail {

using Code = PhysicsSandboxErrorCode;
using View = PhysicsSandboxResult<PhysicsSandboxStateView>;

template <typename T>
PhysicsSandboxResult<T> Fail(Code code, const char* diagnostic)
{
    return PhysicsSandboxResult<T>::Failure(detail::SandboxError(code, diagnostic));
}

// Whether a state may come from this sandbox, its clones or its twins; the
// horizon only matters where it cannot change.
bool BelongsTo(const PhysicsSandboxState::Impl& state, const PhysicsSandbox::Impl& impl)
{
    const PhysicsSandboxOptions& options = impl.options;
    // The schema value ties a state to the layout of its runtime clone, so a state made with
    // another schema value is refused before its clone is used.
    return state.runtimeCloneSchema == SandboxRuntimeCloneSchema &&
           state.scenarioFingerprint == impl.scenarioFingerprint &&
           state.validationSeed == impl.inputMetadata.validationSeed && state.backend == options.backend &&
           state.tickDurationMs == options.tickDurationMs && state.prestartDurationMs == options.prestartDurationMs &&
           (options.timelineMode == PhysicsSandboxTimelineMode::Canonical ||
            state.simulationHorizonMs == impl.simulationHorizonMs) &&
           state.timelineMode == options.timelineMode;
}

}  // namespace physics_sandbox_states_detail

// Leaves the sandbox unchanged. It fails during the pre-start, because ReadView gives no view
// there, and when the session is not at a point where it can be cloned.
PhysicsSandboxResult<PhysicsSandboxState> PhysicsSandbox::CaptureState() const noexcept
{
    using namespace physics_sandbox_states_detail;
    using Captured = PhysicsSandboxResult<PhysicsSandboxState>;
    return detail::GuardSandbox<Captured>(
        [&]() -> Captured {
            if (!impl_ || !impl_->loaded) {
                return Fail<PhysicsSandboxState>(Code::InvalidSandbox, "sandbox has no state to capture");
            }
            // The view is stored with the state, so it describes the tick of the capture even
            // after the sandbox has moved on.
            View view = impl_->ReadView();
            if (!view) {
                return Captured::Failure(std::move(view).Error());
            }
            std::shared_ptr<const ReplaySimulationInstanceClone> clone = impl_->session->CaptureRuntimeClone();
            if (!clone) {
                return Fail<PhysicsSandboxState>(Code::InvalidSandbox, "sandbox runtime is not at a capture boundary");
            }
            auto state = std::make_shared<PhysicsSandboxState::Impl>();
            state->view = std::move(view).Value();
            state->runtimeClone = std::move(clone);
            // Sharing is enough here: the replace methods install new storage instead of editing
            // the old, so the captured inputs and plan stay as they were.
            state->inputs = impl_->inputs;
            state->controlPlan = impl_->controlPlan;
            // From here to the timeline mode are the values BelongsTo compares. A new setting that
            // affects the simulation has to be added in both places, or a state could pass into a
            // sandbox it does not fit.
            state->scenarioFingerprint = impl_->scenarioFingerprint;
            state->validationSeed = impl_->inputMetadata.validationSeed;
            state->backend = impl_->options.backend;
            state->tickDurationMs = impl_->options.tickDurationMs;
            state->prestartDurationMs = impl_->options.prestartDurationMs;
            state->simulationHorizonMs = impl_->simulationHorizonMs;
            state->timelineMode = impl_->options.timelineMode;
            state->cursor = impl_->cursor;
            state->runtimeCloneSchema = SandboxRuntimeCloneSchema;
            return Captured::Success(PhysicsSandboxState(std::move(state)));
        },
        "allocation failed while capturing state", "unexpected sandbox state capture failure");
}

// Brings back the captured inputs and plan along with the runtime, so replacements made since the
// capture are gone afterwards. All checks come before the session is touched, and a refused state
// leaves the sandbox where it was.
PhysicsSandboxResult<PhysicsSandboxStateView> PhysicsSandbox::RestoreState(const PhysicsSandboxState& state) noexcept
{
    using namespace physics_sandbox_states_detail;
    return detail::GuardSandbox<View>(
        [&]() -> View {
            const PhysicsSandboxState::Impl* record = state.impl_.get();
            // The null tests come first because BelongsTo reads both objects.
            if (!impl_ || !impl_->loaded || record == nullptr || !BelongsTo(*record, *impl_)) {
                return Fail<PhysicsSandboxStateView>(Code::IncompatibleState, "sandbox state is incompatible");
            }
            if (!record->runtimeClone) {
                return Fail<PhysicsSandboxStateView>(Code::IncompatibleState, "sandbox state has no runtime clone");
            }
            // A cursor inside the pre-start is refused here, since ReadView would reject it only
            // after the session had already been changed.
            if (!record->inputs || record->cursor < impl_->prestartTicks) {
                return Fail<PhysicsSandboxStateView>(Code::IncompatibleState, "sandbox state cursor is incompatible");
            }
            // A canonical horizon that changed since the capture needs the
            // captured inputs' plan over the current horizon.
            std::shared_ptr<const detail::SandboxControlPlanStorage> plan = record->controlPlan;
            // With an equal horizon the captured plan is shared as it is and no tick is built.
            if (record->simulationHorizonMs != impl_->simulationHorizonMs || !plan) {
                PhysicsSandboxResult<ReplayControlTickRuns> rebuilt =
                    impl_->BuildControlPlan(record->inputs->MaterializeControl(), std::nullopt);
                if (!rebuilt) {
                    return View::Failure(std::move(rebuilt).Error());
                }
                plan = detail::SandboxControlPlanStorage::Full(std::move(rebuilt).Value());
            }
            // Matters most after a rebuild over a shorter horizon: with a plan of 500 ticks, a
            // cursor of 500 still fits, at its end, and one of 600 does not.
            if (record->cursor > plan->Size()) {
                return Fail<PhysicsSandboxStateView>(Code::IncompatibleState, "sandbox state cursor is incompatible");
            }
            // The record stays as it is: the session takes a copy.
            ReplaySimulationInstanceClone clone = *record->runtimeClone;
            // Preparing is the last step that can refuse. The restore after it reports no result,
            // so nothing may fail between it and the assignments that follow.
            if (!impl_->session || !impl_->session->PrepareRuntimeCloneRestore(clone)) {
                return Fail<PhysicsSandboxStateView>(Code::AllocationFailed,
                                                     "sandbox runtime clone could not be prepared");
            }
            impl_->session->RestoreRuntimeClone(std::move(clone));
            // Inputs, plan and cursor have to change together with the session: the next advance
            // reads the plan at the cursor and expects the runtime to stand at that tick.
            impl_->inputs = record->inputs;
            impl_->controlPlan = std::move(plan);
            impl_->cursor = record->cursor;
            return impl_->ReadView();
        },
        "allocation failed while restoring state", "unexpected sandbox state restore failure");
}

// Makes an independent sandbox at the same tick as the source. The source is only read, but it
// must be in a state that CaptureState accepts, so it cannot be cloned during its pre-start.
PhysicsSandboxResult<PhysicsSandbox> ClonePhysicsSandbox(const PhysicsSandbox& source) noexcept
{
    using namespace physics_sandbox_states_detail;
    using Cloned = PhysicsSandboxResult<PhysicsSandbox>;
    return detail::GuardSandbox<Cloned>(
        [&]() -> Cloned {
            const PhysicsSandbox::Impl* from = PhysicsSandboxAccess::Get(source);
            if (from == nullptr || !from->loaded || !from->session) {
                return Fail<PhysicsSandbox>(Code::InvalidSandbox, "source sandbox is not loaded");
            }
            if (from->options.backend != SimulationBackend::OptimizedCpu) {
                return Fail<PhysicsSandbox>(Code::InvalidRequest, "only optimized CPU sandboxes can be cloned");
            }
            std::unique_ptr<ReplaySimulationSession> session = from->session->ClonePrepared();
            if (!session) {
                return Fail<PhysicsSandbox>(Code::AllocationFailed, "prepared sandbox scene could not be cloned");
            }
            // The clone's asset caches start empty: it never reads an asset.
            auto impl = std::make_unique<PhysicsSandbox::Impl>(from->validationState.provider, from->options);
            // Everything BelongsTo compares is taken over from the source, through the options
            // above or the fields here; otherwise the restore at the end would refuse the source's
            // state.
            impl->definition = from->definition;
            impl->session = std::move(session);
            impl->inputMetadata = from->inputMetadata;
            impl->definedActions = from->definedActions;
            impl->provenance = from->provenance;
            impl->simulationHorizonMs = from->simulationHorizonMs;
            impl->challengeMetadata = from->challengeMetadata;
            impl->route = from->route;
            impl->identity = from->identity;
            impl->scenarioFingerprint = from->scenarioFingerprint;
            impl->scene = from->scene;
            impl->controlPlan = from->controlPlan;
            impl->inputs = from->inputs;
            impl->renderScene = from->renderScene;
            // Nothing has run on the new session yet. Restart sets the real cursor.
            impl->cursor = 0;
            impl->prestartTicks = from->prestartTicks;
            // Has to be set before Restart and RestoreState, which both refuse a sandbox that is
            // not loaded.
            impl->loaded = true;
            // The impl now belongs to the clone, so the code below has to reach it through the
            // access class and not through the moved pointer.
            PhysicsSandbox clone(std::move(impl));

            // Starts the new session and plays the pre-start, which leaves the clone at race tick
            // 0 before the source's state is laid over it.
            View restarted = PhysicsSandboxAccess::Get(clone)->Restart(0);
            if (!restarted) {
                return Cloned::Failure(std::move(restarted).Error());
            }
            PhysicsSandboxResult<PhysicsSandboxState> captured = source.CaptureState();
            if (!captured) {
                return Cloned::Failure(std::move(captured).Error());
            }
            // The horizon is the same in both, so the clone ends up sharing the source's plan and
            // inputs until one of them replaces its own.
            View restored = clone.RestoreState(captured.Value());
            if (!restored) {
                return Cloned::Failure(std::move(restored).Error());
            }
            return Cloned::Success(std::move(clone));
        },
        "allocation failed while cloning sandbox", "unexpected sandbox clone failure");
}

namespace static_scene_test {

// Gives an empty optional for a sandbox that is moved-from, not loaded or without a session, with
// no diagnostic to tell these apart.
std::optional<OptimizedCpuStaticSceneFingerprint> PhysicsSandboxStaticSceneTestAccess::CaptureStaticSceneFingerprint(
    const PhysicsSandbox& sandbox) noexcept
{
    const PhysicsSandbox::Impl* impl = PhysicsSandboxAccess::Get(sandbox);
    if (impl == nullptr || !impl->loaded || impl->session == nullptr) {
        return std::nullopt;
    }
    return impl->session->CaptureOptimizedCpuStaticSceneFingerprintForTesting();
}

// Opens the internal Restart to tests. The tick counts from the end of the pre-start.
PhysicsSandboxResult<PhysicsSandboxStateView> PhysicsSandboxStaticSceneTestAccess::RestartAtRaceTick(
    PhysicsSandbox& sandbox, std::uint64_t raceTick) noexcept
{
    using namespace physics_sandbox_states_detail;
    return detail::GuardSandbox<View>(
        [&]() -> View {
            PhysicsSandbox::Impl* impl = PhysicsSandboxAccess::Get(sandbox);
            // Only the missing impl is checked here, as it is needed to make the call; Restart
            // itself tests for a loaded scenario, a session and a tick within the plan.
            if (impl == nullptr) {
                return Fail<PhysicsSandboxStateView>(Code::InvalidSandbox, "sandbox is moved-from");
            }
            return impl->Restart(raceTick);
        },
        "allocation failed while restarting sandbox", "unexpected sandbox restart failure");
}

}  // namespace static_scene_test

}  // namespace vantorel::experimental
