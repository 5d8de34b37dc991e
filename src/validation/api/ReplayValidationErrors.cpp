/*
 * Translates the result codes of decoding, routing, preload, definition and execution into public
 * errors, so that callers get a category, code, stage and reason whichever step failed. The
 * builders choose these values, pass them with the caller's identity to MakeError, and some then
 * add the related asset or a more exact diagnostic. Execution results first go through a struct of
 * defaults, of which a case changes just the fields that differ. Running out of memory usually
 * moves an error to the Allocation category, but not when it happens during observation.
 */
#include "validation/api/ReplayValidationErrors.h"

#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayNames.h"
#include "validation/api/ValidationErrors.h"

#include <string>

namespace vantorel::detail {

namespace replay_validation_errors_detail {

using C = ValidationErrorCategory;
using Code = ValidationErrorCode;
using R = ValidationFailureReason;
using S = ValidationStage;

// The reader's failures 1 to 21 become the reasons of the same names.
R DecodeReason(DodoFormat::ReplayFileReadError error)
{
    using E = DodoFormat::ReplayFileReadError;
    // There is no default case, so a compiler that checks enum switches can point at a reader
    // error left out here; at run time such a value gets UnexpectedFailure from the return below.
    // AllocationFailed takes the reason shared with other steps, while
    // GhostTrajectoryAllocationFailed keeps one of its own.
    switch (error) {
    case E::Success: return R::None;
    case E::InvalidRequest: return R::ReplayInvalidRequest;
    case E::FileReadFailed: return R::ReplayFileReadFailed;
    case E::InvalidContainer: return R::ReplayInvalidContainer;
    case E::AllocationFailed: return R::AllocationFailed;
    case E::RootBodyDecompressionFailed: return R::ReplayRootBodyDecompressionFailed;
    case E::MissingGhostBuffer: return R::ReplayMissingGhostBuffer;
    case E::MissingInputStream: return R::ReplayMissingInputStream;
    case E::TooManyInputActions: return R::ReplayTooManyInputActions;
    case E::InvalidGhostMetadata: return R::ReplayInvalidGhostMetadata;
    case E::InvalidInputHeader: return R::ReplayInvalidInputHeader;
    case E::InvalidInputActions: return R::ReplayInvalidInputActions;
    case E::InvalidInputEventHeader: return R::ReplayInvalidInputEventHeader;
    case E::InvalidInputEvents: return R::ReplayInvalidInputEvents;
    case E::InvalidInputTimeline: return R::ReplayInvalidInputTimeline;
    case E::MissingGhostState: return R::ReplayMissingGhostState;
    case E::GhostStateDecompressionFailed: return R::ReplayGhostStateDecompressionFailed;
    case E::InvalidGhostState: return R::ReplayInvalidGhostState;
    case E::GhostTrajectoryAllocationFailed: return R::ReplayGhostTrajectoryAllocationFailed;
    case E::MissingEmbeddedChallenge: return R::ReplayMissingEmbeddedChallenge;
    case E::InvalidEmbeddedChallenge: return R::ReplayInvalidEmbeddedChallenge;
    case E::InvalidMap: return R::ReplayInvalidMap;
    }
    return R::UnexpectedFailure;
}

// The defaults are the answer for a failure without a case in TranslateExecution: a failed
// simulation step with the general diagnostic.
struct ExecutionTranslation {
    C category = C::Simulation;
    Code code = Code::SimulationFailed;
    S stage = S::SimulationStep;
    R reason = R::UnexpectedFailure;
    const char* diagnostic = "replay simulation failed";
};

// Works in two passes: the reason is computed from the result's number, then the switch changes
// the fields that differ. Cases that leave the reason alone, such as MapStartUnavailable, depend
// on the first pass for it. A result outside the range that sets no reason in the switch stays
// UnexpectedFailure.
ExecutionTranslation TranslateExecution(ReplayValidationExecutionResult result, const CudaBackendDiagnostics& cuda)
{
    using E = ReplayValidationExecutionResult;
    ExecutionTranslation translation;
    const u32 number = static_cast<u32>(result);
    if (number >= static_cast<u32>(E::MissingInput) && number <= static_cast<u32>(E::DeterministicExecutionUnavailable)) {
        // The reason is found by position, so both enums must list these failures in the same
        // order without gaps, and MissingInput must be number 1. Number 1 gives
        // SimulationMissingInput itself, number 4 the reason three places after it. Inserting or
        // moving a value in one enum alone shifts the reasons without a compile error.
        translation.reason = static_cast<R>(static_cast<u32>(R::SimulationMissingInput) + number - 1);
    }
    switch (result) {
    case E::Success:
        translation.reason = R::None;
        break;
    // Just the category and the code change here: the stage stays SimulationStep and the reason
    // from the first pass is kept.
    case E::ControlTargetAllocationFailed:
    case E::ControlTickReservationFailed:
    case E::ControlTickAllocationFailed:
        translation.category = C::Allocation;
        translation.code = Code::AllocationFailed;
        break;
    case E::MapStartUnavailable:
        translation.stage = S::SimulationStartup;
        break;
    // This memory failure counts as Observation and not as Allocation, so a caller that looks for
    // memory problems by category will not find it there.
    case E::ObservationAllocationFailed:
        translation.category = C::Observation;
        translation.code = Code::ObservationFailed;
        translation.stage = S::Observation;
        break;
    case E::DeterministicExecutionUnavailable:
        translation.code = Code::DeterministicExecutionUnavailable;
        translation.stage = S::SimulationStartup;
        translation.diagnostic = "deterministic execution mode unavailable";
        break;
    // The one case that reads the queried status. The code stays CudaUnavailable while the reason
    // gives the cause: a status of NoDevice, for example, becomes CudaDeviceUnavailable.
    case E::CudaUnavailable:
        translation.code = Code::CudaUnavailable;
        translation.stage = S::SimulationStartup;
        translation.reason = CudaUnavailableReason(cuda.status);
        translation.diagnostic = "CUDA backend unavailable";
        break;
    case E::CudaInitializationFailed:
        translation.code = Code::CudaInitializationFailed;
        translation.stage = S::SimulationStartup;
        translation.reason = R::CudaInitializationFailed;
        translation.diagnostic = "CUDA backend initialization or certification failed";
        break;
    // The stage keeps its default SimulationStep, unlike the two GPU cases above, which belong to
    // startup.
    case E::CudaExecutionFailed:
        translation.code = Code::CudaExecutionFailed;
        translation.reason = R::CudaExecutionFailed;
        translation.diagnostic = "CUDA backend execution failed";
        break;
    // Results that land here rely on the defaults and the computed reason, so a new result with
    // another stage or code needs its own case.
    default:
        break;
    }
    return translation;
}

// Guards the use of the query's diagnostic in ExecutionError. Keep it equal to
// IsCudaExecutionResult in ReplayValidation.cpp, which decides whether the device was queried at
// all.
bool IsCudaResult(ReplayValidationExecutionResult result)
{
    using E = ReplayValidationExecutionResult;
    return result == E::CudaUnavailable || result == E::CudaInitializationFailed || result == E::CudaExecutionFailed;
}

}  // namespace replay_validation_errors_detail

// The two memory failures become Allocation with the code AllocationFailed, and the other reader
// errors become Replay with ReplayDecodingFailed. The reason still separates the two memory
// failures.
ValidationError ReplayDecodeError(DodoFormat::ReplayFileReadError error, const ReplayIdentity& replay)
{
    using namespace replay_validation_errors_detail;
    using E = DodoFormat::ReplayFileReadError;
    const bool allocation = error == E::AllocationFailed || error == E::GhostTrajectoryAllocationFailed;
    // The local string supplies the null-terminated text for c_str(), and that pointer is good
    // only until this function returns.
    const std::string name(DodoFormat::ReplayFileReadErrorName(error));
    return MakeError(allocation ? C::Allocation : C::Replay, allocation ? Code::AllocationFailed : Code::ReplayDecodingFailed,
                     S::ReplayDecoding, DecodeReason(error), replay, name.c_str());
}

ValidationError ReplayRouteError(ReplayAssetRouteResult result, const ReplayIdentity& replay,
                                 const DodoFormat::ReplayFile& decoded)
{
    using namespace replay_validation_errors_detail;
    // The starting value serves both play mode cases, which set nothing but the related asset.
    R reason = R::UnsupportedPlayMode;
    std::string relatedAsset;
    switch (result) {
    case ReplayAssetRouteResult::UnsupportedMapEnvironment:
        reason = R::UnsupportedMapEnvironmentIdentifier;
        relatedAsset = decoded.MapInput().DefaultCollectionName();
        break;
    case ReplayAssetRouteResult::UnsupportedDecorationEnvironment:
        reason = R::UnsupportedMapEnvironmentIdentifier;
        relatedAsset = decoded.MapInput().DecorationCollection().Name();
        break;
    case ReplayAssetRouteResult::UnsupportedVehicleIdentifier:
        reason = R::UnsupportedVehicleIdentifier;
        relatedAsset = decoded.VehicleIdentifier().id;
        break;
    case ReplayAssetRouteResult::MissingPlayMode:
    case ReplayAssetRouteResult::UnsupportedPlayMode:
        // A replay without a play mode has no name to give, so the related asset stays empty.
        if (const auto& playMode = decoded.ChallengeMetadata().playMode) {
            relatedAsset = DodoFormat::EChallengePlayModeName(*playMode);
        }
        break;
    // Neither result speaks of a fault in the replay. RunReplayValidation does not call this on
    // Success and passes a route to fill, so either one arriving from there would be a surprise
    // and is reported as such.
    case ReplayAssetRouteResult::Success:
    case ReplayAssetRouteResult::MissingOutput:
        reason = R::UnexpectedFailure;
        break;
    }
    ValidationError error = MakeError(C::Replay, Code::ReplayDecodingFailed, S::ReplayDecoding, reason, replay,
                                      ReplayAssetRouteResultName(result));
    error.relatedAsset = std::move(relatedAsset);
    return error;
}

// The code is the same as for a machine without a usable GPU; the reason
// CudaUnsupportedSimulationScope is what marks a refused combination. The related asset names the
// pair as environment, slash, vehicle.
ValidationError CudaScopeError(const ReplayAssetRoute& route, const ReplayIdentity& replay)
{
    using namespace replay_validation_errors_detail;
    ValidationError error = MakeError(C::Simulation, Code::CudaUnavailable, S::SimulationStartup,
                                      R::CudaUnsupportedSimulationScope, replay,
                                      "CUDA supports only certified map and vehicle combinations");
    error.relatedAsset = std::string(DodoFormat::ReplayMapEnvironmentName(route.mapEnvironment));
    error.relatedAsset += '/';
    error.relatedAsset += DodoFormat::ReplayVehicleModelName(route.vehicleModel);
    return error;
}

// The category, code and stage hold unless a case changes them: a memory failure changes the
// category and the code, a failed construction the stage alone. An unlisted result keeps
// UnexpectedFailure.
ValidationError PreloadError(ReplayChallengePreloadResult result, const ReplayIdentity& replay,
                             const ReplayChallengePreloadFailure& failure)
{
    using namespace replay_validation_errors_detail;
    using P = ReplayChallengePreloadResult;
    C category = C::Simulation;
    Code code = Code::ChallengePreloadFailed;
    S stage = S::ChallengePreload;
    R reason = R::UnexpectedFailure;
    switch (result) {
    case P::Success: reason = R::None; break;
    case P::InvalidRequest: reason = R::ChallengeInvalidRequest; break;
    case P::AllocationFailed:
        category = C::Allocation;
        code = Code::AllocationFailed;
        reason = R::AllocationFailed;
        break;
    case P::WaterDefinitionFailed: reason = R::ChallengeWaterDefinitionFailed; break;
    case P::SceneDefinitionFailed: reason = R::ChallengeSceneDefinitionFailed; break;
    case P::ChallengeConstructionFailed:
        stage = S::MapConstruction;
        reason = R::ChallengeConstructionFailed;
        break;
    case P::StaticSceneFailed: reason = R::ChallengeStaticSceneFailed; break;
    }
    // An empty detail drops the colon as well. A detail of "no scene" gives "replay challenge
    // preload failed: no scene".
    const std::string diagnostic =
        failure.detail.empty() ? "replay challenge preload failed" : "replay challenge preload failed: " + failure.detail;
    ValidationError error = MakeError(category, code, stage, reason, replay, diagnostic.c_str());
    error.relatedAsset = failure.asset;
    return error;
}

// The results share one diagnostic and the stage SimulationStartup, so the reason is the field
// that tells them apart.
ValidationError DefinitionError(ReplaySimulationDefinitionBuildResult result, const ReplayIdentity& replay)
{
    using namespace replay_validation_errors_detail;
    using D = ReplaySimulationDefinitionBuildResult;
    C category = C::Simulation;
    Code code = Code::SimulationDefinitionFailed;
    R reason = R::UnexpectedFailure;
    switch (result) {
    case D::Success: reason = R::None; break;
    case D::MissingVehicleDefinition: reason = R::SimulationMissingVehicleDefinition; break;
    case D::InvalidVehiclePhysics: reason = R::SimulationInvalidVehiclePhysics; break;
    case D::InvalidInitialParameters: reason = R::SimulationInvalidInitialParameters; break;
    case D::InvalidEnvironment: reason = R::SimulationInvalidEnvironment; break;
    case D::InvalidMaterials: reason = R::SimulationInvalidMaterials; break;
    case D::AllocationFailure:
        category = C::Allocation;
        code = Code::AllocationFailed;
        reason = R::AllocationFailed;
        break;
    }
    return MakeError(category, code, S::SimulationStartup, reason, replay, "simulation definition build failed");
}

ValidationError ExecutionError(ReplayValidationExecutionResult result, const ReplayIdentity& replay,
                               const CudaBackendDiagnostics& cuda)
{
    using namespace replay_validation_errors_detail;
    const ExecutionTranslation translation = TranslateExecution(result, cuda);
    ValidationError error = MakeError(translation.category, translation.code, translation.stage, translation.reason,
                                      replay, translation.diagnostic);
    // The second test keeps the general text, such as "CUDA backend unavailable", when the query
    // had nothing to say; without it an empty diagnostic would overwrite that text.
    if (IsCudaResult(result) && !cuda.diagnostic.empty()) {
        error.diagnostic = cuda.diagnostic;
    }
    return error;
}

ValidationFailureReason CudaUnavailableReason(CudaBackendStatus status) noexcept
{
    using replay_validation_errors_detail::R;
    switch (status) {
    case CudaBackendStatus::NotCompiled: return R::CudaNotCompiled;
    case CudaBackendStatus::RuntimeUnavailable: return R::CudaRuntimeUnavailable;
    case CudaBackendStatus::NoDevice: return R::CudaDeviceUnavailable;
    case CudaBackendStatus::UnsupportedDevice: return R::CudaDeviceUnsupported;
    // Ready can turn up here because RunReplayValidation queries the device after the failure,
    // when the answer may differ from what the session met. Both statuses, and a value outside the
    // enum, fall through to the general initialization reason.
    case CudaBackendStatus::InitializationFailed:
    case CudaBackendStatus::Ready: break;
    }
    return R::CudaInitializationFailed;
}

}  // namespace vantorel::detail
