#pragma once

#include "engine/core/Types.h"

namespace vantorel::detail {

// Why a replay's run could not be judged. 1 to 15 are the legacy cause
// codes of the failure reasons 700 to 714.
enum class ReplayValidationExecutionResult : u32 {
    Success = 0,
    MissingInput = 1,
    InvalidPlan = 2,
    ControlPlanInvalidRequest = 3,
    ControlTargetAllocationFailed = 4,
    ControlTargetTimeOutOfRange = 5,
    ControlTargetNonFinite = 6,
    ControlTickReservationFailed = 7,
    ControlTickAllocationFailed = 8,
    ControlTargetMissing = 9,
    ControlOutputMissing = 10,
    InvalidControlPlan = 11,
    PhysicsInputInvalid = 12,
    MapStartUnavailable = 13,
    ObservationAllocationFailed = 14,
    DeterministicExecutionUnavailable = 15,
    CudaUnavailable = 16,
    CudaInitializationFailed = 17,
    CudaExecutionFailed = 18,
};

}  // namespace vantorel::detail
