#pragma once

#include "vantorel/result/DiscriminatedResult.h"
#include "vantorel/validation/ValidationError.h"

#include <cstdint>
#include <string>

namespace vantorel::experimental {

enum class PhysicsSandboxErrorCode : std::uint8_t {
    // Moved-from, not loaded, no running simulation, or not at a capture boundary.
    InvalidSandbox = 0,
    // Arguments or options out of range, inputs that make no control ticks,
    // a clone or batched advance of the wrong backend.
    InvalidRequest = 1,
    // The scenario could not be decoded or routed, or has no playable input.
    ReplayLoadingFailed = 2,
    // Assets, map, vehicle definition or visual scene could not be prepared.
    MapLoadingFailed = 3,
    // No deterministic execution, the simulation did not start or advance,
    // or an unsupported GPU scope.
    SimulationFailed = 4,
    // A captured state of another sandbox.
    IncompatibleState = 5,
    AllocationFailed = 6,
    UnexpectedFailure = 7,
};

struct PhysicsSandboxError {
    PhysicsSandboxErrorCode code = PhysicsSandboxErrorCode::UnexpectedFailure;
    // The validation step's own error where the failure comes from one;
    // otherwise default-constructed.
    ValidationError validationError;
    std::string diagnostic;
};

template <typename T>
using PhysicsSandboxResult = DiscriminatedResult<T, PhysicsSandboxError>;

}  // namespace vantorel::experimental
