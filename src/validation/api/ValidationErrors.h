#pragma once

#include "vantorel/validation/ValidationError.h"

// How the library's own code builds its errors. Callers that name an asset
// set relatedAsset afterwards.
namespace vantorel::detail {

// A null diagnostic gives an empty one.
ValidationError MakeError(ValidationErrorCategory category, ValidationErrorCode code, ValidationStage stage,
                          ValidationFailureReason reason, const ReplayIdentity& replay, const char* diagnostic);
ValidationError AllocationError(ValidationStage stage, const ReplayIdentity& replay, const char* diagnostic);

}  // namespace vantorel::detail
