/*
 * Classifies blocks by race role; a combined start/finish line also counts as a start.
 */
#pragma once

#include "engine/core/Types.h"

enum class BlockRaceRole : u32 {
    StartLine = 0,
    FinishLine = 1,
    Checkpoint = 2,
    None = 3,
    StartFinishLine = 4,
};

constexpr bool IsStartLine(BlockRaceRole role)
{
    return role == BlockRaceRole::StartLine || role == BlockRaceRole::StartFinishLine;
}
