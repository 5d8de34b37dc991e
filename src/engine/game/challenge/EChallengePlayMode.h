#pragma once

#include "engine/core/Types.h"

// A map's play mode; Race wherever a map carries none.
enum class EChallengePlayMode : u8 {
    Race = 0,
    Platform = 1,
    Puzzle = 2,
    Crazy = 3,
    Shortcut = 4,
    Stunts = 5,
};
