#pragma once

#include "engine/core/Types.h"

#include <string_view>

namespace DodoFormat {

// The outcome of every replay and map reader operation. The values are fixed:
// callers map each one to a failure reason of their own.
enum class ReplayFileReadError : u32 {
    Success = 0,
    InvalidRequest = 1,
    FileReadFailed = 2,
    InvalidContainer = 3,
    AllocationFailed = 4,
    RootBodyDecompressionFailed = 5,
    MissingGhostBuffer = 6,
    MissingInputStream = 7,
    TooManyInputActions = 8,
    InvalidGhostMetadata = 9,
    InvalidInputHeader = 10,
    InvalidInputActions = 11,
    InvalidInputEventHeader = 12,
    InvalidInputEvents = 13,
    InvalidInputTimeline = 14,
    MissingGhostState = 15,
    GhostStateDecompressionFailed = 16,
    InvalidGhostState = 17,
    GhostTrajectoryAllocationFailed = 18,
    MissingEmbeddedChallenge = 19,
    InvalidEmbeddedChallenge = 20,
    InvalidMap = 21,
};

// A constant text per value; "unknown replay error" for any other value.
std::string_view ReplayFileReadErrorName(ReplayFileReadError error);

}  // namespace DodoFormat
