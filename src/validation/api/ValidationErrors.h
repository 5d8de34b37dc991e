#pragma once

#include "vantorel/validation/ValidationError.h"

#include <new>
#include <string>

// How the library's own code builds its errors. Callers that name an asset
// set relatedAsset afterwards.
namespace vantorel::detail {

// A null diagnostic gives an empty one.
ValidationError MakeError(ValidationErrorCategory category, ValidationErrorCode code, ValidationStage stage,
                          ValidationFailureReason reason, const ReplayIdentity& replay, const char* diagnostic);
ValidationError AllocationError(ValidationStage stage, const ReplayIdentity& replay, const char* diagnostic);
// Internal, UnexpectedFailure, UnexpectedFailure at the stage.
ValidationError UnexpectedError(ValidationStage stage, const ReplayIdentity& replay, const char* diagnostic);

// The error's diagnostic with the asset it names: "could not decode the
// selected installed pack (Vudiriz.pak)"; empty without a diagnostic.
std::string FailureReason(const ValidationError& error);

// Runs a public function's body so that nothing escapes: running out of
// memory becomes AllocationError and any other exception UnexpectedError,
// both at the stage with the given texts. Building the error itself can
// run out of memory too; the error then goes without its texts.
template <typename ResultType, typename Body>
ResultType GuardValidation(Body&& body, ValidationStage stage, const ReplayIdentity& replay,
                           const char* allocationDiagnostic, const char* unexpectedDiagnostic) noexcept
{
    const auto failure = [&](bool allocation) {
        try {
            return ResultType::Failure(allocation ? AllocationError(stage, replay, allocationDiagnostic)
                                                  : UnexpectedError(stage, replay, unexpectedDiagnostic));
        } catch (...) {
            // Not even the text could be made: the code and stage alone tell the failure.
            ValidationError bare;
            bare.stage = stage;
            if (allocation) {
                bare.category = ValidationErrorCategory::Allocation;
                bare.code = ValidationErrorCode::AllocationFailed;
                bare.reason = ValidationFailureReason::AllocationFailed;
            }
            return ResultType::Failure(std::move(bare));
        }
    };
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return failure(true);
    } catch (...) {
        // The validation door: any other escape becomes the public unexpected failure.
        return failure(false);
    }
}

}  // namespace vantorel::detail
