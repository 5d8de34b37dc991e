#pragma once

#include "engine/core/Types.h"
#include "engine/core/gx/GxBGRAColor.h"
#include "engine/core/nod/CPlug.h"

#include <vector>

// An image file: width × height × depth pixels in one of four formats. The
// colour channels of a pixel are stored blue, green, red (then alpha).
class CPlugFileImg : public CPlug {
public:
    enum EFormat : u32 {
        EFormat_Alpha8 = 0,
        EFormat_RGB8 = 1,
        EFormat_BGRA8 = 2,
        EFormat_PackedColor16 = 3,
    };

    enum ENonPowOfTwo : u32 {
        ENonPowOfTwo_Unsupported = 0,
        ENonPowOfTwo_Conditional = 1,
        ENonPowOfTwo_Supported = 2,
    };

    // What the (absent) render device accepts for non-power-of-two sides.
    static inline ENonPowOfTwo s_NonPowOfTwoSupport = ENonPowOfTwo_Unsupported;

    // 1, 3, 4 and 2 bytes for the four formats; 0 for anything else.
    static u32 BytesPerPixelOf(EFormat format);

    CPlugFileImg() = default;
    ~CPlugFileImg() override = default;

    // Takes over a pixel block of exactly width × height × depth pixels of
    // the format and marks the image as having generated mip maps and no
    // cube map. A block of another size is refused (false, image unchanged).
    bool AssignPixels(u32 width, u32 height, u32 depth, EFormat format, std::vector<u8>&& pixels);

    u32 Width() const { return width_; }
    u32 Height() const { return height_; }
    u32 Depth() const { return depth_; }
    EFormat Format() const { return format_; }
    u32 BytesPerPixel() const { return BytesPerPixelOf(format_); }

    // 1 when the pixel bytes are present.
    int IsInSystemMemory() const { return pixels_.empty() ? 0 : 1; }
    // The first byte of pixel (x, y) of the first slice; no bounds check.
    u8* GetPixel(u32 x, u32 y) { return pixels_.data() + PixelOffset(x, y); }
    const u8* GetPixel(u32 x, u32 y) const { return pixels_.data() + PixelOffset(x, y); }
    const std::vector<u8>& Pixels() const { return pixels_; }
    void DeletePixels();

    // Rebuilds the pixels; 1 when they are present afterwards.
    virtual int ReGenerate();
    // ReGenerate with texel loading forced on.
    int ReGenerateForceTexelLoading();
    bool IsTexelLoadingForced() const { return texelLoadingForced_; }

    bool IsGeneratedImage() const;
    bool HasGeneratedMipData() const { return hasGeneratedMipData_; }
    bool HasAutomaticMipSource() const { return hasAutomaticMipSource_; }
    bool HasEmbeddedMipSource() const { return hasEmbeddedMipSource_; }
    bool IsCubeMap() const { return isCubeMap_; }
    void SetHasGeneratedMipData(bool value) { hasGeneratedMipData_ = value; }
    void SetHasAutomaticMipSource(bool value) { hasAutomaticMipSource_ = value; }
    void SetHasEmbeddedMipSource(bool value) { hasEmbeddedMipSource_ = value; }
    void SetIsCubeMap(bool value) { isCubeMap_ = value; }
    int IsTwoBytePackedColor() const { return format_ == EFormat_PackedColor16 ? 1 : 0; }

    // Paints every pixel within max(borderWidth, 1) of an edge, on every
    // slice: `color` gives channels 0-2 when hasSourceColor is
    // set, and its alpha channel 3 when addAlpha is set. With addAlpha an
    // image without alpha first becomes BGRA with opaque alpha.
    void ForceBorders_BGRA(GxBGRAColor color, bool hasSourceColor, bool addAlpha, u32 borderWidth);

private:
    std::size_t PixelOffset(u32 x, u32 y) const
    {
        return (static_cast<std::size_t>(y) * width_ + x) * BytesPerPixel();
    }
    void ConvertToBGRA8();

    std::vector<u8> pixels_;
    u32 width_ = 0;
    u32 height_ = 0;
    u32 depth_ = 0;
    EFormat format_ = EFormat_BGRA8;
    bool hasGeneratedMipData_ = false;
    bool hasAutomaticMipSource_ = false;
    bool hasEmbeddedMipSource_ = false;
    bool isCubeMap_ = false;
    bool texelLoadingForced_ = false;
};
