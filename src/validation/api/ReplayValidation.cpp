/*
 * Takes a replay from raw bytes to a public report: decode, choose the asset route, settle replays
 * that need no run, prepare a session, simulate and convert the verdict. A replay that does not
 * validate still comes back as a success holding a report; a failure means that no verdict was
 * reached. ValidateReplay hands a Batched request to ValidateReplayBatch, which calls
 * ValidateReplay again per request with a leaf backend. The context's state is shared by the
 * requests of a batch, while the deterministic execution scope is opened for one replay at a time.
 */
#include "vantorel/validation/ReplayValidation.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "simulation/backends/SimulationBackendRouting.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "validation/api/ReplaySimulationPreparation.h"
#include "validation/api/ReplayValidationErrors.h"
#include "validation/api/ReplayValidationReport.h"
#include "validation/api/ValidationContextImpl.h"
#include "validation/api/ValidationErrors.h"
#include "validation/evaluation/ReplayEvaluation.h"
#include "validation/evaluation/ReplayValidationSession.h"
#include "vantorel/validation/CudaBackend.h"

#include <utility>

namespace vantorel {

namespace replay_validation_detail {

using Report = Result<ValidationReport>;
using Batch = Result<ReplayBatchReport>;

// Context faults and request faults share this category, code and stage, so the reason and the
// diagnostic are what tells them apart.
ValidationError InvalidRequest(ValidationFailureReason reason, const ReplayIdentity& replay, const char* diagnostic)
{
    return detail::MakeError(ValidationErrorCategory::InvalidInput, ValidationErrorCode::InvalidArgument,
                             ValidationStage::ContextCreation, reason, replay, diagnostic);
}

// The context's state, or none for a moved-from context or an empty provider.
detail::ValidationState* UsableState(ValidationContext& context)
{
    detail::ValidationState* state = detail::ValidationContextAccess::State(context);
    return state != nullptr && state->provider ? state : nullptr;
}

// A zero in one of the three numbers is refused before decoding starts, as is an unsupported
// backend. For a batch the check runs on the caller's backend and again, through ValidateReplay,
// on the leaf backend.
bool AreOptionsValid(const ValidationOptions& options)
{
    return options.requestedSamples != 0 && options.controlTickMs != 0 && options.validationPrestartMs != 0 &&
           simulation::IsSimulationBackendSupported(options.backend);
}

// Decides whether the device is queried after a failure. IsCudaResult in
// ReplayValidationErrors.cpp lists the same three results and the two lists must stay equal: a
// result added only there would be translated with default diagnostics.
bool IsCudaExecutionResult(detail::ReplayValidationExecutionResult result)
{
    using Execution = detail::ReplayValidationExecutionResult;
    return result == Execution::CudaUnavailable || result == Execution::CudaInitializationFailed ||
           result == Execution::CudaExecutionFailed;
}

// Expects a usable state, checked options and an established deterministic scope, which
// ValidateReplay sees to before the call. The steps return on the first failure, so a replay with
// several faults reports the earliest one.
Report RunReplayValidation(detail::ValidationState& state, ByteView bytes, const ReplayIdentity& identity,
                           const ValidationOptions& options)
{
    DodoFormat::ReplayFile replay;
    const DodoFormat::ReplayFileReadError read = DodoFormat::ReadReplayBytes(bytes.data, bytes.size, &replay);
    if (read != DodoFormat::ReplayFileReadError::Success) {
        return Report::Failure(detail::ReplayDecodeError(read, identity));
    }
    detail::ReplayAssetRoute route;
    const detail::ReplayAssetRouteResult routed = detail::BuildReplayAssetRoute(replay, &route);
    if (routed != detail::ReplayAssetRouteResult::Success) {
        return Report::Failure(detail::ReplayRouteError(routed, identity, replay));
    }
    // This comes before the classifications, so with the Cuda backend a replay outside the
    // supported routes is an error even if it could have been classified without a run.
    if (options.backend == SimulationBackend::Cuda && !detail::IsCudaSupportedRoute(route)) {
        return Report::Failure(detail::CudaScopeError(route, identity));
    }
    detail::ReplayValidationConfiguration configuration;
    configuration.requestedSamples = options.requestedSamples;
    configuration.controlTickMs = options.controlTickMs;
    configuration.validationPrestartMs = options.validationPrestartMs;
    // A classification is a finished verdict and not an error: the replay gets its report, and no
    // session is prepared for it. Compatibility is asked first, so it wins when the input is
    // unavailable too.
    if (const auto classified = detail::ClassifyReplayCompatibility(replay, configuration)) {
        return Report::Success(detail::ToPublicReport(identity, *classified, replay, route));
    }
    if (const auto classified = detail::ClassifyReplayInputAvailability(replay, configuration)) {
        return Report::Success(detail::ToPublicReport(identity, *classified, replay, route));
    }
    Result<detail::PreparedReplaySimulation> prepared =
        detail::PrepareReplaySimulation(state, replay, route, options.backend, identity);
    if (!prepared) {
        return Report::Failure(std::move(prepared).Error());
    }
    // The reference points into prepared, which must stay alive until the return, since the
    // failure path below still reads the session.
    ReplaySimulationSession& session = *prepared.Value().session;

    const detail::ReplayFileValidationBuild validated = detail::ValidateReplayFile(
        replay, route.validationMode, session, prepared.Value().definition, configuration);
    if (!validated) {
        const detail::ReplayValidationExecutionResult failure = validated.Error();
        // Failures that do not come from the GPU skip the query and pass a default value, which
        // ExecutionError does not read for them.
        const CudaBackendDiagnostics cuda = IsCudaExecutionResult(failure) ? QueryCudaBackendDiagnostics()
                                                                           : CudaBackendDiagnostics{};
        // The order decides which text wins: ExecutionError may put the query's diagnostic in
        // place of the general one, and the session's account is applied last.
        return Report::Failure(
            detail::WithSessionDiagnostic(detail::ExecutionError(failure, identity, cuda), session));
    }
    return Report::Success(detail::ToPublicReport(identity, validated.Value(), replay, route));
}

}  // namespace replay_validation_detail

// The function is noexcept, so an exception that got out would terminate the program; the work,
// copies included, therefore runs inside GuardValidation. A context fault is reported before a
// request fault when both are present.
Result<ValidationReport> ValidateReplay(ValidationContext& context, ByteView replayBytes,
                                        const ReplayIdentity& identity, const ValidationOptions& options) noexcept
{
    using namespace replay_validation_detail;
    return detail::GuardValidation<Report>(
        [&]() -> Report {
            const ValidationOptions copied = options;
            detail::ValidationState* state = UsableState(context);
            if (state == nullptr) {
                return Report::Failure(InvalidRequest(ValidationFailureReason::InvalidValidationContext, identity,
                                                      "validation context is moved-from or invalid"));
            }
            if (!replayBytes.IsValid() || replayBytes.size == 0 || identity.name.empty() || !AreOptionsValid(copied)) {
                return Report::Failure(InvalidRequest(ValidationFailureReason::InvalidValidationRequest, identity,
                                                      "invalid replay validation request"));
            }
            // The branch comes before the scope is opened, so the nested ValidateReplay call opens
            // its own and does not run inside a second one. A batch of one must yield one attempt,
            // and that attempt, report or error, becomes the result of this call.
            if (copied.backend == SimulationBackend::Batched) {
                Batch batch = ValidateReplayBatch(context, {ReplayValidationRequest{replayBytes, identity}}, copied);
                if (!batch) {
                    return Report::Failure(std::move(batch).Error());
                }
                if (batch.Value().attempts.size() != 1) {
                    return Report::Failure(detail::MakeError(
                        ValidationErrorCategory::Internal, ValidationErrorCode::UnexpectedFailure,
                        ValidationStage::ValidationEvaluation, ValidationFailureReason::UnexpectedFailure, identity,
                        "batched backend returned an invalid result count"));
                }
                return std::move(batch.Value().attempts.front());
            }
            dodo::simulation::DeterministicExecutionScope scope;
            // Checked before the replay is even decoded, so a run does not start outside the
            // deterministic mode.
            if (!scope.Established()) {
                return Report::Failure(detail::MakeError(
                    ValidationErrorCategory::Simulation, ValidationErrorCode::DeterministicExecutionUnavailable,
                    ValidationStage::SimulationStartup, ValidationFailureReason::DeterministicExecutionUnavailable,
                    identity, "deterministic execution mode unavailable"));
            }
            Report report = RunReplayValidation(*state, replayBytes, identity, copied);
            // The report is held back until the restore succeeds: even a finished, valid verdict
            // gives way to the restore error. The same goes for a failure from
            // RunReplayValidation, which is lost if the restore fails as well.
            if (!scope.Restore()) {
                return Report::Failure(detail::MakeError(
                    ValidationErrorCategory::Simulation, ValidationErrorCode::DeterministicExecutionUnavailable,
                    ValidationStage::SimulationStep, ValidationFailureReason::DeterministicStateRestoreFailed,
                    identity, "deterministic execution state could not be restored"));
            }
            return report;
        },
        ValidationStage::ValidationEvaluation, identity, "allocation failed during replay validation",
        "unexpected replay validation failure");
}

// Fails as a whole for an unusable context, an empty list, invalid options or an exception. A
// fault in one replay, such as broken bytes or an empty name, becomes the failed attempt of that
// request inside a successful batch. Failures of the whole carry an empty identity, because they
// belong to no single replay.
Result<ReplayBatchReport> ValidateReplayBatch(ValidationContext& context,
                                              const std::vector<ReplayValidationRequest>& requests,
                                              const ValidationOptions& options) noexcept
{
    using namespace replay_validation_detail;
    return detail::GuardValidation<Batch>(
        [&]() -> Batch {
            if (UsableState(context) == nullptr) {
                return Batch::Failure(InvalidRequest(ValidationFailureReason::InvalidValidationContext, {},
                                                     "validation context is moved-from or invalid"));
            }
            if (requests.empty() || !AreOptionsValid(options)) {
                return Batch::Failure(InvalidRequest(ValidationFailureReason::InvalidValidationRequest, {},
                                                     "invalid replay batch request"));
            }
            ValidationOptions leaf = options;
            // The leaf must not be Batched again, or ValidateReplay would call back into this
            // function without end.
            leaf.backend = simulation::ResolveLeafBackend(options.backend);
            ReplayBatchReport report;
            report.attempts.reserve(requests.size());
            // push_back takes neither a lock nor the index, so attempts[i] answers requests[i]
            // only if the callback runs once per index, in rising order and one call at a time.
            // Running it in parallel would need slots filled by index.
            simulation::ExecuteBatched(requests.size(), [&](std::size_t index) {
                const ReplayValidationRequest& request = requests[index];
                report.attempts.push_back(ValidateReplay(context, request.replayBytes, request.identity, leaf));
            });
            return Batch::Success(std::move(report));
        },
        ValidationStage::ValidationEvaluation, {}, "allocation failed during replay batch validation",
        "unexpected replay batch validation failure");
}

}  // namespace vantorel
