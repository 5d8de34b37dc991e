/*
 * Keeps an image's pixel block in step with its size and format, and edits it in place.
 * AssignPixels is the way in for new pixels and checks the block's size, so later code can derive
 * offsets and slice counts from it. ConvertToBGRA8 changes bytes and format together, and
 * ForceBorders_BGRA relies on that before painting. Regeneration goes through the virtual
 * ReGenerate, which a derived image overrides to rebuild its pixels.
 */
#include "engine/resources/image/CPlugFileImg.h"

#include "engine/resources/image/CPlugFileGen.h"

#include <algorithm>
#include <utility>

u32 CPlugFileImg::BytesPerPixelOf(EFormat format)
{
    switch (format) {
    case EFormat_Alpha8:
        return 1;
    case EFormat_RGB8:
        return 3;
    case EFormat_BGRA8:
        return 4;
    case EFormat_PackedColor16:
        return 2;
    }
    return 0;
}

bool CPlugFileImg::AssignPixels(u32 width, u32 height, u32 depth, EFormat format, std::vector<u8>&& pixels)
{
    const u32 bytesPerPixel = BytesPerPixelOf(format);
    if (bytesPerPixel == 0) {
        return false;
    }
    // At most 2^96 · 4 bytes: checked in two steps so nothing wraps.
    const u64 pixelsPerSlice = static_cast<u64>(width) * height;
    const u64 maxBytes = static_cast<u64>(pixels.max_size());
    // Dividing the limit avoids the product that could overflow; the zero tests come first because
    // depth is a divisor. A zero side passes on and is accepted only with an empty block, while 64
    // × 64 × 1 in RGB8 needs exactly 12288 bytes.
    if (pixelsPerSlice != 0 && depth != 0 && pixelsPerSlice > maxBytes / depth / bytesPerPixel) {
        return false;
    }
    if (pixelsPerSlice * depth * bytesPerPixel != pixels.size()) {
        return false;
    }
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    depth_ = depth;
    format_ = format;
    hasGeneratedMipData_ = true;
    isCubeMap_ = false;
    return true;
}

void CPlugFileImg::DeletePixels()
{
    // Swapping with a temporary frees the memory, which clear() would keep. Size and format stay
    // as they were.
    std::vector<u8>().swap(pixels_);
}

int CPlugFileImg::ReGenerate()
{
    // Rebuilds nothing here: it only reports whether pixels are present.
    return IsInSystemMemory();
}

int CPlugFileImg::ReGenerateForceTexelLoading()
{
    // Keeps the old value rather than assuming false, so a nested call leaves the flag on for the
    // outer one.
    const bool previous = std::exchange(texelLoadingForced_, true);
    int result = 0;
    try {
        result = ReGenerate();
    } catch (...) {
        // Not a door: the flag is restored on every way out and the failure goes on.
        texelLoadingForced_ = previous;
        throw;
    }
    texelLoadingForced_ = previous;
    return result;
}

bool CPlugFileImg::IsGeneratedImage() const
{
    // Also true for classes derived from CPlugFileGen.
    return dynamic_cast<const CPlugFileGen*>(this) != nullptr;
}

void CPlugFileImg::ConvertToBGRA8()
{
    const u32 sourceBytes = BytesPerPixel();
    const std::size_t pixelCount = pixels_.size() / sourceBytes;
    std::vector<u8> converted(pixelCount * 4, 0);
    const u32 kept = std::min(sourceBytes, 3u);
    for (std::size_t pixel = 0; pixel < pixelCount; ++pixel) {
        const u8* source = pixels_.data() + pixel * sourceBytes;
        u8* target = converted.data() + pixel * 4;
        std::copy(source, source + kept, target);
        target[3] = 0xFF;
    }
    pixels_ = std::move(converted);
    // Has to change with the bytes, since BytesPerPixel and PixelOffset read the format.
    format_ = EFormat_BGRA8;
}

void CPlugFileImg::ForceBorders_BGRA(GxBGRAColor color, bool hasSourceColor, bool addAlpha, u32 borderWidth)
{
    // Also keeps sliceBytes below from being zero when it divides.
    if (pixels_.empty() || width_ == 0 || height_ == 0) {
        return;
    }
    if (addAlpha && format_ != EFormat_BGRA8) {
        ConvertToBGRA8();
    }
    // Read after the conversion, which may have raised it from 3 to 4.
    const u32 bytesPerPixel = BytesPerPixel();
    const u32 colorChannels = std::min(bytesPerPixel, 3u);
    const u32 word = color.value;
    const u8 channels[4] = {static_cast<u8>(word), static_cast<u8>(word >> 8), static_cast<u8>(word >> 16),
                            static_cast<u8>(word >> 24)};
    const u32 border = std::max(borderWidth, 1u);
    const std::size_t sliceBytes = static_cast<std::size_t>(width_) * height_ * bytesPerPixel;
    const std::size_t slices = pixels_.size() / sliceBytes;

    for (std::size_t slice = 0; slice < slices; ++slice) {
        u8* const base = pixels_.data() + slice * sliceBytes;
        for (u32 y = 0; y < height_; ++y) {
            const bool rowOnBorder = y < border || height_ - y <= border;
            for (u32 x = 0; x < width_; ++x) {
                if (!rowOnBorder && x >= border && width_ - x > border) {
                    // Jump over the interior of the row.
                    x = width_ - border - 1;
                    continue;
                }
                u8* const pixel = base + PixelOffset(x, y);
                if (hasSourceColor) {
                    std::copy(channels, channels + colorChannels, pixel);
                }
                if (addAlpha && bytesPerPixel == 4) {
                    pixel[3] = channels[3];
                }
            }
        }
    }
}
