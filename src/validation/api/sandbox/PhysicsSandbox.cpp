/*
 * Takes a sandbox from its asset source and a scenario's bytes to a simulation that is run tick by
 * tick. CreatePhysicsSandbox checks the options; a load decodes the bytes, prepares assets and a
 * session, fills the Impl, lays the control plan and ends in Restart(0). AdvanceTicks runs that
 * plan from the cursor, which counts the prestart ticks too, and SetSimulationHorizonMs replaces
 * the plan without a restart. Reads of the map name and the scenes, advances and resizes are
 * refused until a load has finished. Operations that return a PhysicsSandboxResult run their
 * bodies inside GuardSandbox.
 */
#include "validation/api/sandbox/PhysicsSandboxImpl.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/hash/Fnv1a64.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "simulation/backends/SimulationBackendRouting.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "validation/api/AssetSourceImpl.h"
#include "validation/api/ReplaySimulationPreparation.h"
#include "validation/api/ReplayValidationErrors.h"
#include "validation/api/ValidationErrors.h"
#include "validation/api/sandbox/SandboxInputConversion.h"
#include "validation/api/sandbox/SandboxScene.h"

#include <limits>
#include <string>
#include <utility>

namespace vantorel::detail {

experimental::PhysicsSandboxError SandboxError(experimental::PhysicsSandboxErrorCode code, const char* diagnostic,
                                               const ValidationError& validationError)
{
    experimental::PhysicsSandboxError error;
    error.code = code;
    error.validationError = validationError;
    // Assigning a null pointer to a std::string is undefined, so a missing diagnostic becomes
    // empty text.
    error.diagnostic = diagnostic != nullptr ? diagnostic : "";
    // Callers read the diagnostic alone, so the attached error's reason goes with it.
    const std::string reason = FailureReason(validationError);
    // With a reason the text reads "diagnostic: reason"; without one no dangling colon is added.
    if (!reason.empty()) {
        error.diagnostic += ": " + reason;
    }
    return error;
}

// A null view gives the start value of the hash, so no null pointer is handed to Fnv1a64.
u64 Fingerprint(ByteView bytes) noexcept
{
    return bytes.data == nullptr ? dodo::hash::Fnv1a64Start : dodo::hash::Fnv1a64(bytes.data, bytes.size);
}

}  // namespace vantorel::detail

namespace vantorel::experimental {

namespace physics_sandbox_detail {

using Code = PhysicsSandboxErrorCode;
using detail::SandboxError;

// Caps the unsigned prestart length at what a signed 32-bit time can hold.
constexpr u32 SignedLimit = static_cast<u32>(std::numeric_limits<s32>::max());

// The horizon the worker's argument check takes too, so that none passes it
// and then fails here or in the control plan.
u32 MaximumCanonicalHorizon(const PhysicsSandboxOptions& options)
{
    return PhysicsSandboxMaximumHorizonMs(options.prestartDurationMs, options.tickDurationMs);
}

bool IsCreationRequestValid(const AssetProvider& provider, const PhysicsSandboxOptions& options)
{
    // The zero test of the tick length has to precede the modulo, which is undefined for a divisor
    // of 0. With 10 ms ticks a prestart of 2600 ms passes and one of 2605 ms is refused, so later
    // divisions into ticks are exact.
    if (!provider || options.tickDurationMs == 0 || options.prestartDurationMs == 0 ||
        options.prestartDurationMs % options.tickDurationMs != 0 || options.prestartDurationMs > SignedLimit) {
        return false;
    }
    // A canonical run takes its length from the options, so the horizon is mandatory there: at
    // least one tick, whole ticks and within the limit. In the other mode the replay's metadata
    // gives the length, and a horizon is refused rather than ignored.
    if (options.timelineMode == PhysicsSandboxTimelineMode::Canonical) {
        const std::optional<u32>& horizon = options.simulationHorizonMs;
        if (!horizon || *horizon < options.tickDurationMs || *horizon % options.tickDurationMs != 0 ||
            *horizon > MaximumCanonicalHorizon(options)) {
            return false;
        }
    } else if (options.simulationHorizonMs) {
        return false;
    }
    return simulation::IsSimulationBackendSupported(options.backend);
}

// T is named at each call, since no argument tells which result type is to fail.
template <typename T>
PhysicsSandboxResult<T> Fail(Code code, const char* diagnostic, const ValidationError& validationError = {})
{
    return PhysicsSandboxResult<T>::Failure(SandboxError(code, diagnostic, validationError));
}

using View = PhysicsSandboxResult<PhysicsSandboxStateView>;

using Kind = DodoFormat::ReplayInputActionKind;

// What a canonical run's inputs may hold: not the finish line.
const std::vector<Kind>& CanonicalDefinedActions()
{
    // Built once, on first use; a load copies the list into the Impl.
    static const std::vector<Kind> actions = {Kind::Accelerate, Kind::Gas,        Kind::Brake,       Kind::Steer,
                                              Kind::SteerLeft,  Kind::SteerRight, Kind::RaceRunning, Kind::Respawn};
    return actions;
}

// Does its work on locals as far as the commit: decode, route, assets, session, events and scenes,
// each step feeding the next. After the commit it converts the inputs, builds the control plan and
// restarts, all through impl. Keep new checks of the file or its assets above the commit, where a
// refusal only has locals to drop.
View LoadScenarioFile(PhysicsSandbox::Impl* impl, ByteView bytes, const ReplayIdentity& identity,
                      bool acceptStandaloneChallenge)
{
    // impl is null for a moved-from sandbox, as the calling member passes its pointer on
    // unchecked.
    if (impl == nullptr || !bytes.IsValid() || bytes.size == 0 || identity.name.empty()) {
        return Fail<PhysicsSandboxStateView>(Code::InvalidRequest, "invalid sandbox scenario request");
    }
    DodoFormat::ReplayFile decoded;
    DodoFormat::ReplayFileReadError read = DodoFormat::ReadReplayBytes(bytes.data, bytes.size, &decoded);
    bool standalone = false;
    // Only bytes that are no replay container get a second try as a challenge; any other read
    // error is reported as it stands. If the second try fails too, its error replaces the first
    // one.
    if (read == DodoFormat::ReplayFileReadError::InvalidContainer && acceptStandaloneChallenge) {
        read = DodoFormat::ReadChallengeBytes(bytes.data, bytes.size, &decoded);
        standalone = read == DodoFormat::ReplayFileReadError::Success;
    }
    if (read != DodoFormat::ReplayFileReadError::Success) {
        return Fail<PhysicsSandboxStateView>(Code::ReplayLoadingFailed, "sandbox scenario could not be decoded",
                                             detail::ReplayDecodeError(read, identity));
    }
    const bool canonical = impl->options.timelineMode == PhysicsSandboxTimelineMode::Canonical;
    // Canonical mode makes its own events and takes its length from the options, so only there can
    // a challenge do without a replay around it.
    if (standalone && !canonical) {
        return Fail<PhysicsSandboxStateView>(Code::InvalidRequest,
                                             "standalone challenges require the canonical timeline mode");
    }
    // Canonical mode does not play the recorded events, so a file without playable input is
    // refused in the other mode only.
    if (!canonical && !decoded.HasValidationInput()) {
        return Fail<PhysicsSandboxStateView>(Code::ReplayLoadingFailed, "sandbox replay has no playable input");
    }
    detail::ReplayAssetRoute route;
    const detail::ReplayAssetRouteResult routed = detail::BuildReplayAssetRoute(decoded, &route);
    if (routed != detail::ReplayAssetRouteResult::Success) {
        return Fail<PhysicsSandboxStateView>(Code::ReplayLoadingFailed, "sandbox scenario route is unsupported",
                                             detail::ReplayRouteError(routed, identity, decoded));
    }
    // Tested before the assets are prepared, so a route that CUDA cannot run costs no asset work.
    if (impl->options.backend == SimulationBackend::Cuda && !detail::IsCudaSupportedRoute(route)) {
        return Fail<PhysicsSandboxStateView>(Code::SimulationFailed, "CUDA simulation scope is unsupported",
                                             detail::CudaScopeError(route, identity));
    }
    Result<detail::PreparedAssets> prepared = detail::PrepareAssets(impl->validationState, route, identity);
    if (!prepared) {
        return Fail<PhysicsSandboxStateView>(Code::MapLoadingFailed, "sandbox assets could not be prepared",
                                             prepared.Error());
    }

    // Nothing of the sandbox changes until the commit below; a session
    // built here dies with the failure.
    detail::ReplaySimulationPreparationStep failedStep{};
    // failedStep is read only after a failure, to tell a map that did not load from a vehicle
    // definition that could not be built.
    Result<detail::PreparedReplaySimulation> simulation = detail::PrepareReplaySimulation(
        prepared.Value(), decoded.MapInput(), route, impl->options.backend, identity, &failedStep);
    if (!simulation) {
        return Fail<PhysicsSandboxStateView>(Code::MapLoadingFailed,
                                             failedStep == detail::ReplaySimulationPreparationStep::MapPreload
                                                 ? "sandbox map could not be loaded"
                                                 : "sandbox vehicle definition could not be built",
                                             simulation.Error());
    }
    std::unique_ptr<ReplaySimulationSession> session = std::move(simulation.Value().session);
    ReplaySimulationDefinition definition = std::move(simulation.Value().definition);

    const DodoFormat::ReplayInputTimeline& timeline = decoded.InputTimeline();
    // Only the replay branch can come back empty, when an input time is out of range. The
    // canonical events are wrapped in an optional so that both branches have one type.
    std::optional<PhysicsSandboxInputEvents> events =
        canonical ? std::optional(detail::CanonicalSandboxEvents()) : detail::SandboxEventsOfReplay(timeline.Events());
    if (!events) {
        return Fail<PhysicsSandboxStateView>(Code::ReplayLoadingFailed, "sandbox replay input time is out of range");
    }
    // Both scenes are read while the session and definition are still locals; the commit moves the
    // two away.
    PhysicsSandboxSceneView scene = detail::BuildSandboxScene(*session, definition);
    PhysicsSandboxRenderSceneHandle renderScene = session->StaticRenderScene();
    if (!renderScene) {
        return Fail<PhysicsSandboxStateView>(Code::MapLoadingFailed, "sandbox visual scene could not be built");
    }

    // The commit. The old session goes before the definition its runs read.
    impl->session = std::move(session);
    impl->definition = std::move(definition);
    impl->inputMetadata = timeline.Metadata();
    // The metadata was copied from the file just above. For a canonical run the horizon replaces
    // its duration, and race time, respawns and stunt score are cleared, since they tell of a
    // recorded run and not of this scripted one. Creation refuses canonical options without a
    // horizon, so the 0 is a mere fallback.
    if (canonical) {
        impl->simulationHorizonMs = impl->options.simulationHorizonMs.value_or(0);
        impl->inputMetadata.durationMs = impl->simulationHorizonMs;
        impl->inputMetadata.raceTimeMs.reset();
        impl->inputMetadata.respawnCount.reset();
        impl->inputMetadata.stuntScore.reset();
        impl->definedActions = CanonicalDefinedActions();
        impl->provenance = DodoFormat::ReplayInputProvenance::Scripted;
    } else {
        impl->simulationHorizonMs = impl->inputMetadata.durationMs;
        impl->definedActions = timeline.DefinedActions();
        impl->provenance = timeline.Provenance();
    }
    impl->challengeMetadata = decoded.ChallengeMetadata();
    impl->route = route;
    impl->identity = identity;
    // Taken over the raw file bytes, not over the decoded content.
    impl->scenarioFingerprint = detail::Fingerprint(bytes);
    impl->scene = std::move(scene);
    impl->renderScene = std::move(renderScene);
    // The division leaves no remainder, as creation demanded whole ticks: 2600 ms at 10 ms gives
    // 260.
    impl->prestartTicks = impl->options.prestartDurationMs / impl->options.tickDurationMs;
    // Conversion and planning are called on impl, so they come after its fields hold the new
    // scenario.
    PhysicsSandboxResult<detail::ControlInputEvents> converted = impl->ConvertInputs(*events);
    if (!converted) {
        return View::Failure(std::move(converted).Error());
    }
    impl->inputs = detail::SandboxInputStorage::Full(std::move(*events), std::move(converted).Value());

    // No horizon is passed because impl already holds the new one; SetSimulationHorizonMs has to
    // pass it, as it plans before it stores.
    PhysicsSandboxResult<ReplayControlTickRuns> plan = impl->BuildControlPlan(*impl->inputs->controlBase, std::nullopt);
    if (!plan) {
        return View::Failure(std::move(plan).Error());
    }
    impl->controlPlan = detail::SandboxControlPlanStorage::Full(std::move(plan).Value());
    // Set only when inputs and plan are both in place, since the reads, advances and resizes take
    // this flag as leave to use them.
    impl->loaded = true;

    // A Cuda session cannot start without GPU support, so no restart here
    // leaves GPU search code to prepare.
    return impl->Restart(0);
}

}  // namespace physics_sandbox_detail

PhysicsSandboxState::PhysicsSandboxState(std::shared_ptr<const Impl> impl) noexcept : impl_(std::move(impl)) {}
PhysicsSandboxState::~PhysicsSandboxState() = default;

// An empty state refers to one shared default view, which lives until the program ends. Otherwise
// the reference points into the Impl and is good only while some state keeps that Impl alive.
const PhysicsSandboxStateView& PhysicsSandboxState::View() const noexcept
{
    static const PhysicsSandboxStateView defaultView;
    return impl_ ? impl_->view : defaultView;
}

// The moves and the destructor are defaulted in this file because unique_ptr needs the complete
// Impl to delete it.
PhysicsSandbox::PhysicsSandbox(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
PhysicsSandbox::PhysicsSandbox(PhysicsSandbox&&) noexcept = default;
PhysicsSandbox& PhysicsSandbox::operator=(PhysicsSandbox&&) noexcept = default;
PhysicsSandbox::~PhysicsSandbox() = default;

// A moved-from sandbox has no options left and answers Reference, so this answer alone does not
// prove that there is a sandbox behind it.
SimulationBackend PhysicsSandbox::Backend() const noexcept
{
    return impl_ ? impl_->options.backend : SimulationBackend::Reference;
}

PhysicsSandboxResult<PhysicsSandbox> CreatePhysicsSandbox(AssetSource source,
                                                          const PhysicsSandboxOptions& options) noexcept
{
    using namespace physics_sandbox_detail;
    using Created = PhysicsSandboxResult<PhysicsSandbox>;
    return detail::GuardSandbox<Created>(
        [&]() -> Created {
            // The provider is moved into the Impl only once the options have passed; on a refusal
            // it dies with this call.
            AssetProvider provider = detail::PhysicsSandboxAssetSourceAccess::Take(source);
            if (!IsCreationRequestValid(provider, options)) {
                return Fail<PhysicsSandbox>(Code::InvalidRequest, "invalid sandbox creation request");
            }
            return Created::Success(PhysicsSandbox(std::make_unique<PhysicsSandbox::Impl>(std::move(provider), options)));
        },
        "allocation failed while creating sandbox", "unexpected sandbox creation failure");
}

// Differs from LoadScenario only in the flag: here a challenge without a replay around it is
// refused as an invalid container.
PhysicsSandboxResult<PhysicsSandboxStateView> PhysicsSandbox::LoadReplay(ByteView bytes,
                                                                         const ReplayIdentity& identity) noexcept
{
    return LoadScenarioFile(bytes, identity, false);
}

PhysicsSandboxResult<PhysicsSandboxStateView> PhysicsSandbox::LoadScenario(ByteView bytes,
                                                                           const ReplayIdentity& identity) noexcept
{
    return LoadScenarioFile(bytes, identity, true);
}

// Only adds the guard. impl_ may be null here, which the free function of the same name tests
// before anything else.
PhysicsSandboxResult<PhysicsSandboxStateView> PhysicsSandbox::LoadScenarioFile(ByteView bytes,
                                                                               const ReplayIdentity& identity,
                                                                               bool acceptStandaloneChallenge) noexcept
{
    return detail::GuardSandbox<physics_sandbox_detail::View>(
        [&] { return physics_sandbox_detail::LoadScenarioFile(impl_.get(), bytes, identity, acceptStandaloneChallenge); },
        "allocation failed while loading sandbox", "unexpected sandbox replay loading failure");
}

PhysicsSandboxResult<std::string> PhysicsSandbox::ReadMapName() const noexcept
{
    using Read = PhysicsSandboxResult<std::string>;
    return detail::GuardSandbox<Read>(
        [&]() -> Read {
            // impl_ is tested first, as a moved-from sandbox has no `loaded` to read.
            if (!impl_ || !impl_->loaded) {
                return physics_sandbox_detail::Fail<std::string>(PhysicsSandboxErrorCode::InvalidSandbox,
                                                                 "sandbox has no loaded map name");
            }
            return Read::Success(impl_->challengeMetadata.mapName);
        },
        "could not copy sandbox map name", "unexpected sandbox map name read failure");
}

PhysicsSandboxResult<PhysicsSandboxSceneView> PhysicsSandbox::ReadScene() const noexcept
{
    using Read = PhysicsSandboxResult<PhysicsSandboxSceneView>;
    return detail::GuardSandbox<Read>(
        [&]() -> Read {
            if (!impl_ || !impl_->loaded) {
                return physics_sandbox_detail::Fail<PhysicsSandboxSceneView>(PhysicsSandboxErrorCode::InvalidSandbox,
                                                                             "sandbox has no loaded scene");
            }
            return Read::Success(impl_->scene);
        },
        "could not copy sandbox scene", "unexpected sandbox scene read failure");
}

PhysicsSandboxResult<PhysicsSandboxRenderSceneHandle> PhysicsSandbox::ReadRenderScene() const noexcept
{
    using Read = PhysicsSandboxResult<PhysicsSandboxRenderSceneHandle>;
    return detail::GuardSandbox<Read>(
        [&]() -> Read {
            // The handle is tested besides `loaded`, so a caller who gets a success need not test
            // it for null.
            if (!impl_ || !impl_->loaded || !impl_->renderScene) {
                return physics_sandbox_detail::Fail<PhysicsSandboxRenderSceneHandle>(
                    PhysicsSandboxErrorCode::InvalidSandbox, "sandbox has no loaded render scene");
            }
            return Read::Success(impl_->renderScene);
        },
        nullptr, "unexpected sandbox render scene read failure");
}

PhysicsSandboxResult<PhysicsSandboxStateView> PhysicsSandbox::ReadState() const noexcept
{
    using namespace physics_sandbox_detail;
    return detail::GuardSandbox<View>(
        [&]() -> View {
            // Refuses a moved-from sandbox only; unlike the other reads, it does not ask here
            // whether a scenario is loaded.
            if (!impl_) {
                return Fail<PhysicsSandboxStateView>(Code::InvalidSandbox, "sandbox is moved-from");
            }
            return impl_->ReadView();
        },
        nullptr, "unexpected sandbox state read failure");
}

PhysicsSandboxResult<PhysicsSandboxStateView> PhysicsSandbox::AdvanceTicks(std::uint32_t count) noexcept
{
    using namespace physics_sandbox_detail;
    return detail::GuardSandbox<View>(
        [&]() -> View {
            // The cursor is compared with the size before it is subtracted, so the difference
            // cannot wrap. With 1000 ticks in the plan and the cursor at 990, a count of 10 passes
            // and 11 is refused whole, not cut short.
            if (!impl_ || !impl_->loaded || count == 0 || !impl_->controlPlan ||
                impl_->cursor > impl_->controlPlan->Size() || count > impl_->controlPlan->Size() - impl_->cursor) {
                return Fail<PhysicsSandboxStateView>(Code::InvalidRequest, "invalid sandbox tick advance");
            }
            // Entered after the request is checked and before any tick runs; without the
            // deterministic mode nothing is advanced.
            dodo::simulation::DeterministicExecutionScope scope;
            if (!scope.Established()) {
                return Fail<PhysicsSandboxStateView>(Code::SimulationFailed,
                                                     "deterministic execution mode is unavailable");
            }
            const bool advanced =
                impl_->AdvanceControlPlan(impl_->cursor, count).result == ReplaySimulationRunResult::Success;
            // Restore stands first in the condition so that it is called even when the advance
            // failed; swapped, the short circuit would skip it.
            if (!scope.Restore() || !advanced) {
                return Fail<PhysicsSandboxStateView>(Code::SimulationFailed, "sandbox tick advance failed");
            }
            // Moves only after a success, so the cursor never counts ticks of an advance that was
            // reported as failed.
            impl_->cursor += count;
            return impl_->ReadView();
        },
        "allocation failed during sandbox advance", "unexpected sandbox advance failure");
}

// Changes the length of a canonical run in place: session and cursor stay as they are, and only
// the plan and the three copies of the horizon are replaced. These four are assigned after
// everything that can fail, so a refusal leaves the old ones.
PhysicsSandboxResult<PhysicsSandboxStateView> PhysicsSandbox::SetSimulationHorizonMs(std::uint32_t horizonMs) noexcept
{
    using namespace physics_sandbox_detail;
    return detail::GuardSandbox<View>(
        [&]() -> View {
            const auto refuse = [] {
                return Fail<PhysicsSandboxStateView>(Code::InvalidRequest, "invalid canonical simulation horizon");
            };
            if (!impl_ || !impl_->loaded || impl_->options.timelineMode != PhysicsSandboxTimelineMode::Canonical) {
                return refuse();
            }
            const u32 tick = impl_->options.tickDurationMs;
            // A horizon may not end before the cursor, which has the prestart ticks in it. With
            // 260 prestart ticks of 10 ms and the cursor at 300, 400 ms is just enough (260 + 40)
            // while 390 ms is refused.
            if (horizonMs < tick || horizonMs > MaximumCanonicalHorizon(impl_->options) ||
                horizonMs % tick != 0 || impl_->cursor > impl_->prestartTicks + horizonMs / tick) {
                return refuse();
            }
            // The horizon goes in as an argument because impl_ still holds the old one while the
            // plan is built.
            PhysicsSandboxResult<ReplayControlTickRuns> plan = impl_->BuildControlPlan(
                impl_->inputs ? impl_->inputs->MaterializeControl() : detail::ControlInputEvents{},
                static_cast<s64>(horizonMs));
            if (!plan) {
                return View::Failure(std::move(plan).Error());
            }
            // Made before the fields are assigned, so an allocation failure here cannot leave a
            // new horizon beside an old plan.
            auto storage = detail::SandboxControlPlanStorage::Full(std::move(plan).Value());
            impl_->simulationHorizonMs = horizonMs;
            impl_->options.simulationHorizonMs = horizonMs;
            impl_->inputMetadata.durationMs = horizonMs;
            impl_->controlPlan = std::move(storage);
            return impl_->ReadView();
        },
        "could not resize canonical simulation horizon", "unexpected canonical horizon resize failure");
}

// Gives one result per sandbox. Results are appended, not stored by index, so they line up with
// the sandboxes only as long as ExecuteBatched calls the body in index order and one call at a
// time. An empty list of sandboxes gives an empty result as well.
std::vector<PhysicsSandboxResult<PhysicsSandboxStateView>> AdvancePhysicsSandboxes(
    const std::vector<PhysicsSandbox*>& sandboxes, std::uint32_t count) noexcept
{
    using namespace physics_sandbox_detail;
    std::vector<View> results;
    try {
        // Reserved up front, so the list does not have to grow once some sandboxes have already
        // advanced.
        results.reserve(sandboxes.size());
        simulation::ExecuteBatched(sandboxes.size(), [&](std::size_t index) {
            PhysicsSandbox* sandbox = sandboxes[index];
            // A null entry, a moved-from sandbox or another backend fails by itself, and the rest
            // of the batch still runs. The null test must stay ahead of the calls that use the
            // pointer.
            if (sandbox == nullptr || PhysicsSandboxAccess::Get(*sandbox) == nullptr ||
                sandbox->Backend() != SimulationBackend::Batched) {
                results.push_back(
                    Fail<PhysicsSandboxStateView>(Code::InvalidRequest, "batched advance requires batched sandboxes"));
                return;
            }
            results.push_back(sandbox->AdvanceTicks(count));
        });
    } catch (...) {
        // The door: an escape leaves no result, which the caller reads as the batch refused.
        results.clear();
    }
    return results;
}

}  // namespace vantorel::experimental
