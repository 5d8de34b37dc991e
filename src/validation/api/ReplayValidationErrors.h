#pragma once

#include "format/replay/ReplayFileReadError.h"
#include "simulation/runtime/definition/BuildReplaySimulationDefinition.h"
#include "validation/evaluation/ReplayValidationExecutionResult.h"
#include "validation/planning/ReplayAssetRoute.h"
#include "validation/planning/ReplayChallengePreloadResult.h"
#include "vantorel/simulation/CudaBackendDiagnostics.h"
#include "vantorel/validation/ValidationError.h"

namespace DodoFormat {
class ReplayFile;
}

// The public errors of the internal steps of a validation or a sandbox
// load, each with the caller's identity.
namespace vantorel::detail {

ValidationError ReplayDecodeError(DodoFormat::ReplayFileReadError error, const ReplayIdentity& replay);
// Names the collection, the car or the play mode the route refused.
ValidationError ReplayRouteError(ReplayAssetRouteResult result, const ReplayIdentity& replay,
                                 const DodoFormat::ReplayFile& decoded);
ValidationError CudaScopeError(const ReplayAssetRoute& route, const ReplayIdentity& replay);
// The failure's detail follows the diagnostic after ": ", its asset becomes
// the related asset.
ValidationError PreloadError(ReplayChallengePreloadResult result, const ReplayIdentity& replay,
                             const ReplayChallengePreloadFailure& failure = {});
ValidationError DefinitionError(ReplaySimulationDefinitionBuildResult result, const ReplayIdentity& replay);
// The GPU failures take the device query's own diagnostic when it has one.
ValidationError ExecutionError(ReplayValidationExecutionResult result, const ReplayIdentity& replay,
                               const CudaBackendDiagnostics& cuda);

// The reason for a GPU that is unavailable, by the device query's status.
ValidationFailureReason CudaUnavailableReason(CudaBackendStatus status) noexcept;

}  // namespace vantorel::detail
