#pragma once

#include "engine/core/Types.h"

#include <span>
#include <vector>

// The first byte of a fuzz input says what the rest is. A body is wrapped
// in a valid container by the harness, so that mutations reach the body
// walk, the ghosts and the map instead of ending in the LZO stream.
namespace replayfuzz {

enum class InputKind : u8 {
    ReplayFile = 0,
    ReplayBody = 1,
    ChallengeBody = 2,
};

inline constexpr u8 KindCount = 3;

inline InputKind KindOf(u8 first)
{
    return static_cast<InputKind>(first % KindCount);
}

// The file the harness reads: the input itself, or a body in its container.
std::vector<u8> FileOf(InputKind kind, std::span<const u8> rest);

}  // namespace replayfuzz
