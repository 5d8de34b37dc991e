#pragma once

#include "engine/core/Types.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace DodoFormat {

// An uncompressed true-colour TGA image. The pixels are the file's bytes as
// stored: rows and channels in file order, nothing converted.
struct TgaImage {
    u16 width = 0;
    u16 height = 0;
    u8 bitsPerPixel = 0;
    std::vector<u8> pixels;

    bool HasFormat(u32 requiredWidth, u32 requiredHeight, u32 requiredBitsPerPixel) const;
};

// None for anything but an uncompressed true-colour image without a colour
// map whose pixel data is all present; bytes after the pixels are ignored.
std::optional<TgaImage> DecodeTga(const u8* bytes, std::size_t size);

}  // namespace DodoFormat
