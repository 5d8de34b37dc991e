/*
 * Turns a TGA file held in memory into its size, depth and stored pixel bytes. DecodeTga first
 * checks the fixed header, then that the size arithmetic cannot overflow, then that the pixels fit
 * in the input, and copies them last. HasFormat tests an image against a wanted size and depth.
 */
#include "format/assets/image/TgaImage.h"
#include "format/archive/LittleEndian.h"

#include <limits>
#include <new>

namespace DodoFormat {

namespace tga_detail {

constexpr std::size_t HeaderSize = 18;
constexpr u8 TrueColourImageType = 2;

u16 ReadTgaU16(const u8* bytes)
{
    return LoadLittleEndianU16(bytes);
}

}  // namespace tga_detail

bool TgaImage::HasFormat(u32 requiredWidth, u32 requiredHeight, u32 requiredBitsPerPixel) const
{
    if (width == 0 || height == 0 || width != requiredWidth || height != requiredHeight) {
        return false;
    }
    if (bitsPerPixel != requiredBitsPerPixel || bitsPerPixel % 8 != 0) {
        return false;
    }
    // The fields are public, so the vector may disagree with them; a 4 by 2 image at 32 bits must
    // hold 4 * 2 * 4 = 32 bytes.
    const std::size_t expected = std::size_t{width} * height * (bitsPerPixel / 8u);
    return pixels.size() == expected;
}

std::optional<TgaImage> DecodeTga(const u8* bytes, std::size_t size)
{
    if (bytes == nullptr || size < tga_detail::HeaderSize) {
        return std::nullopt;
    }
    const u8 idLength = bytes[0];
    const u8 colourMapType = bytes[1];
    const u8 imageType = bytes[2];
    const u8 depth = bytes[16];
    if (colourMapType != 0 || imageType != tga_detail::TrueColourImageType || depth == 0 || depth % 8 != 0) {
        return std::nullopt;
    }
    const u16 width = tga_detail::ReadTgaU16(bytes + 12);
    const u16 height = tga_detail::ReadTgaU16(bytes + 14);
    if (width == 0 || height == 0) {
        return std::nullopt;
    }
    const std::size_t bytesPerPixel = depth / 8u;
    constexpr std::size_t maxSize = std::numeric_limits<std::size_t>::max();
    const std::size_t pixelCount = std::size_t{width} * height;
    // Checked by division before multiplying: 65535 by 65535 pixels of 4 bytes would overflow a
    // 32-bit size_t.
    if (pixelCount / width != height || pixelCount > maxSize / bytesPerPixel) {
        return std::nullopt;
    }
    const std::size_t pixelBytes = pixelCount * bytesPerPixel;
    // The pixels follow the id field, so an id length of 4 puts them at offset 22.
    const std::size_t start = tga_detail::HeaderSize + idLength;
    // Testing start first keeps the unsigned subtraction from wrapping.
    if (start > size || size - start < pixelBytes) {
        return std::nullopt;
    }
    try {
        TgaImage image;
        image.width = width;
        image.height = height;
        image.bitsPerPixel = depth;
        image.pixels.assign(bytes + start, bytes + start + pixelBytes);
        return image;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace DodoFormat
