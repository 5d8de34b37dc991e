#pragma once

#include "engine/core/Types.h"

#include <vector>

inline constexpr u32 VehicleFakeContactTextureSide = 128;
inline constexpr u32 VehicleFakeContactTexturePixelBytes = VehicleFakeContactTextureSide * VehicleFakeContactTextureSide * 3;

// The bump texture that fakes small contacts under the wheels (RGB rows).
struct VehicleFakeContactTextureDefinition {
    u32 width = VehicleFakeContactTextureSide;
    u32 height = VehicleFakeContactTextureSide;
    std::vector<u8> rgbPixels;
};
