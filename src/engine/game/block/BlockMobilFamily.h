#pragma once

#include "engine/core/Types.h"

// The two mobil families of a block info: in the air and on the ground.
enum class BlockMobilFamily : u32 {
    Air = 0,
    Ground = 1,
};

constexpr BlockMobilFamily BlockMobilFamilyFromGround(bool ground)
{
    return ground ? BlockMobilFamily::Ground : BlockMobilFamily::Air;
}

constexpr u32 BlockMobilFamilyIndex(BlockMobilFamily family) { return static_cast<u32>(family); }
