#pragma once

#include "engine/core/Types.h"

#include <vector>

inline constexpr u32 VehicleFakeContactTextureWidth = 128;
inline constexpr u32 VehicleFakeContactTextureHeight = 128;
inline constexpr u32 VehicleFakeContactTextureSide = VehicleFakeContactTextureWidth;
inline constexpr u32 VehicleFakeContactTextureBytesPerPixel = 3;
inline constexpr u32 VehicleFakeContactTexturePixelBytes =
    VehicleFakeContactTextureWidth * VehicleFakeContactTextureHeight * VehicleFakeContactTextureBytesPerPixel;

// The bump texture that fakes small contacts under the wheels (RGB rows).
struct VehicleFakeContactTextureDefinition {
    u32 width = VehicleFakeContactTextureWidth;
    u32 height = VehicleFakeContactTextureHeight;
    std::vector<u8> rgbPixels;

    // 128 by 128 pixels of three bytes, no byte more or less.
    bool HasExpectedShape() const
    {
        return width == VehicleFakeContactTextureWidth && height == VehicleFakeContactTextureHeight &&
               rgbPixels.size() == VehicleFakeContactTexturePixelBytes;
    }
};
