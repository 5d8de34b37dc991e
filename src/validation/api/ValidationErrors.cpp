/*
 * Builds the library's errors and their text. AllocationError and UnexpectedError fix the
 * category, code and reason and pass the rest to MakeError, so the fields are filled in one place;
 * FailureReason turns a finished error back into text.
 */
#include "validation/api/ValidationErrors.h"

namespace vantorel::detail {

ValidationError MakeError(ValidationErrorCategory category, ValidationErrorCode code, ValidationStage stage,
                          ValidationFailureReason reason, const ReplayIdentity& replay, const char* diagnostic)
{
    ValidationError error;
    error.category = category;
    error.code = code;
    error.stage = stage;
    error.reason = reason;
    error.replay = replay;
    // A std::string cannot be built from a null pointer, so null becomes an empty text here.
    error.diagnostic = diagnostic != nullptr ? diagnostic : "";
    return error;
}

ValidationError AllocationError(ValidationStage stage, const ReplayIdentity& replay, const char* diagnostic)
{
    return MakeError(ValidationErrorCategory::Allocation, ValidationErrorCode::AllocationFailed, stage,
                     ValidationFailureReason::AllocationFailed, replay, diagnostic);
}

ValidationError UnexpectedError(ValidationStage stage, const ReplayIdentity& replay, const char* diagnostic)
{
    return MakeError(ValidationErrorCategory::Internal, ValidationErrorCode::UnexpectedFailure, stage,
                     ValidationFailureReason::UnexpectedFailure, replay, diagnostic);
}

std::string FailureReason(const ValidationError& error)
{
    // An asset without a diagnostic gives an empty text, not a lone name in parentheses.
    if (error.diagnostic.empty() || error.relatedAsset.empty()) {
        return error.diagnostic;
    }
    return error.diagnostic + " (" + error.relatedAsset + ")";
}

}  // namespace vantorel::detail
