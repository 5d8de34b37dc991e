/*
 * Decides which usages fit the current image, mainly by its bytes per pixel, and moves the bitmap
 * to another usage when a new image does not fit. SetUsage is the single place that changes
 * usage_, and it keeps the mip flags and the pixel update in step.
 * ResolveUnsupportedUsageFromImage tries a related usage first, then one chosen by pixel size,
 * then colour.
 */
#include "engine/rendering/bitmap/CPlugBitmap.h"

#include "engine/resources/image/CPlugFileImg.h"

bool CPlugBitmap::SupportsUsage(EUsage usage) const
{
    if (!image_) {
        return false;
    }
    const CPlugFileImg& image = *image_;
    const u32 b = image.BytesPerPixel();
    switch (usage) {
    case EUsage_Color:
        // Two bytes per pixel count as colour only in a packed format; the Vector2 usages accept
        // two bytes either way.
        return b >= 3 || (b == 2 && image.IsTwoBytePackedColor() != 0);
    case EUsage_Opacity:
        return b == 1 || b == 3;
    case EUsage_RenderTarget:
    case EUsage_GeneratedAuxiliary:
        return image.IsGeneratedImage() && b != 0;
    case EUsage_Vector2:
    case EUsage_Vector2Alternate:
    case EUsage_Vector2Signed:
        return b == 2;
    case EUsage_Luminance:
    case EUsage_NormalMap:
    case EUsage_NormalMapAlternate:
    case EUsage_Generated:
    case EUsage_Mask:
    case EUsage_MaskWithMip:
    case EUsage_MaskLinear:
    case EUsage_MaskSrgb:
    case EUsage_NormalMapSigned:
    case EUsage_NormalMapHeight:
    case EUsage_NormalMapAlpha:
        return b == 1;
    case EUsage_NormalMapRgb:
        return b == 3 || b == 4;
    case EUsage_NormalMapPacked:
        return b == 2 || b == 3;
    case EUsage_LuminanceAlpha:
    case EUsage_GeneratedAlpha:
        return b == 1 || b == 2 || b == 4;
    case EUsage_NormalMapBgra:
    case EUsage_NormalMapRgba:
        return b == 4;
    case EUsage_NormalMapRgbOnly:
        return b == 3;
    case EUsage_AnyFormat:
        // Accepts any pixel size, though an image must still be set.
        return true;
    case EUsage_NormalMapHeightAlternate:
        return false;
    }
    return false;
}

CPlugBitmap::EUsage CPlugBitmap::FallbackUsageForCurrentFormat(EUsage usage) const
{
    // Pairs one-byte normal map usages with multi-byte ones, so an image of another pixel size can
    // keep a related usage. For example, EUsage_NormalMapBgra needs four bytes and falls back to
    // the one-byte EUsage_NormalMapSigned.
    switch (usage) {
    case EUsage_NormalMap:
        return EUsage_NormalMapRgb;
    case EUsage_NormalMapAlternate:
        return EUsage_NormalMapPacked;
    case EUsage_NormalMapRgb:
        return EUsage_NormalMap;
    case EUsage_NormalMapPacked:
        return EUsage_NormalMapAlternate;
    case EUsage_NormalMapSigned:
        return EUsage_NormalMapBgra;
    case EUsage_NormalMapBgra:
        return EUsage_NormalMapSigned;
    case EUsage_NormalMapAlpha:
        return EUsage_NormalMapRgba;
    case EUsage_NormalMapRgba:
        // Chooses the three-byte form, or the one-byte form when the image is alpha-8 or missing.
        return image_ && image_->Format() != CPlugFileImg::EFormat_Alpha8 ? EUsage_NormalMapRgbOnly
                                                                          : EUsage_NormalMapAlpha;
    case EUsage_NormalMapRgbOnly:
        return EUsage_NormalMapRgba;
    default:
        return usage;
    }
}

int CPlugBitmap::CheckUsage(EUsage usage) const
{
    return SupportsUsage(usage) ? 1 : 0;
}

int CPlugBitmap::SetUsage(EUsage usage)
{
    // Succeeds without testing the image, so a return of 1 does not prove that the image supports
    // the usage.
    if (usage == usage_) {
        return 1;
    }
    if (!SupportsUsage(usage)) {
        return 0;
    }
    specialMaskMipPolicy_ = usage == EUsage_MaskWithMip;
    if (usage == EUsage_RenderTarget || usage == EUsage_GeneratedAlpha || usage == EUsage_GeneratedAuxiliary) {
        generatedMipData_ = false;
    }
    usage_ = usage;
    // A render update is kept only under EUsage_RenderTarget; moving to another usage removes it.
    if (usage != EUsage_RenderTarget && PixelUpdateKind() == PixelUpdate_Render) {
        SetPixelUpdate(PixelUpdate_None, nullptr);
    }
    dirty_ = true;
    return 1;
}

void CPlugBitmap::ResolveUnsupportedUsageFromImage()
{
    if (SupportsUsage(usage_)) {
        return;
    }
    const EUsage fallback = FallbackUsageForCurrentFormat(usage_);
    // The first test is needed because SetUsage returns 1 for the current usage, which would make
    // an unsupported usage look resolved.
    if (fallback != usage_ && SetUsage(fallback) != 0) {
        return;
    }
    if (image_ && image_->IsGeneratedImage() && image_->IsInSystemMemory() == 0) {
        if (SetUsage(EUsage_RenderTarget) != 0 || SetUsage(EUsage_Generated) != 0) {
            return;
        }
    } else if (image_) {
        // For example, EUsage_Vector2 with a one-byte image has no counterpart above, so it
        // becomes EUsage_Opacity here.
        const u32 b = image_->BytesPerPixel();
        if (b == 1 && SetUsage(EUsage_Opacity) != 0) {
            return;
        }
        if (b == 2 &&
            SetUsage(image_->IsTwoBytePackedColor() != 0 ? EUsage_Color : EUsage_Vector2Alternate) != 0) {
            return;
        }
    }
    // Last resort. If the image does not support colour either, as with 0 bytes per pixel,
    // SetUsage refuses and usage_ stays as it was.
    SetUsage(EUsage_Color);
}
