/*
 * Holds the bitmap's setters and the path by which a new image reshapes its state. SetImage stores
 * the image, paints borders if they are wanted, and lets UpdateFromImage derive the cube flag, mip
 * use, usage and non-power-of-two flag before a video gets to bind itself. These steps signal a
 * change through dirty_. ReGenerate brings the pixels back into memory and reports whether their
 * mip data still holds.
 */
#include "engine/rendering/bitmap/CPlugBitmap.h"

#include "engine/core/func/GmFunc.h"
#include "engine/rendering/bitmap/CPlugBitmapRender.h"
#include "engine/rendering/bitmap/CPlugBitmapShader.h"
#include "engine/resources/image/CPlugFileGen.h"
#include "engine/resources/image/CPlugFileImg.h"
#include "engine/resources/image/CPlugFileVideo.h"

#include <cmath>

namespace plug_bitmap_detail {

// NaN and values at or below 0 give 0; the rest is truncated, not rounded.
u8 UnitFloatToByte(float value)
{
    if (std::isnan(value) || value <= 0.0f) {
        return 0;
    }
    // Both ends are handled before the cast, because converting a float that does not fit in a u8
    // is undefined. In between, 0.5 becomes 127.5 and is stored as 127.
    if (value >= 1.0f) {
        return 255;
    }
    return static_cast<u8>(value * 255.0f);
}

}  // namespace plug_bitmap_detail

CPlugBitmap::CPlugBitmap() = default;
// Defined here, where the node classes that the header only forward-declares are complete and the
// members can be destroyed.
CPlugBitmap::~CPlugBitmap() = default;

void CPlugBitmap::SetRenderTexelsMustPersist(int value)
{
    texelsMustPersist_ = value != 0;
    dirty_ = true;
}

void CPlugBitmap::SetIsNonPow2Conditional(int value)
{
    nonPowerOfTwoConditional_ = value != 0;
    dirty_ = true;
}

void CPlugBitmap::SetRenderRequireBlending(int value)
{
    requireBlending_ = value != 0;
    dirty_ = true;
}

void CPlugBitmap::SetRenderMultiSampleCount(u32 count)
{
    multisampleCount_ = count;
    dirty_ = true;
}

void CPlugBitmap::SetRenderCanUseDetachedKeeper(int value)
{
    canUseDetachedKeeper_ = value != 0;
    dirty_ = true;
}

void CPlugBitmap::SetDefaultVideoTimer(EPlugVideoTimer timer)
{
    if (timer == videoTimer_) {
        return;
    }
    videoTimer_ = timer;
    dirty_ = true;
}

void CPlugBitmap::SetWantedColorDepth(EColorDepth depth)
{
    if (depth == wantedColorDepth_) {
        return;
    }
    wantedColorDepth_ = depth;
    dirty_ = true;
}

void CPlugBitmap::SetDefaultTexAddress(EGxTexAddress u, EGxTexAddress v, EGxTexAddress w)
{
    if (u == uAddress_ && v == vAddress_ && w == wAddress_) {
        return;
    }
    uAddress_ = u;
    vAddress_ = v;
    wAddress_ = w;
    if (generatedMipData_) {
        dirty_ = true;
    }
}

void CPlugBitmap::SetBorderAlpha(int enabled, float alpha)
{
    borderAddsAlpha_ = enabled != 0;
    borderColor_.SetAlpha(plug_bitmap_detail::UnitFloatToByte(alpha));
    dirty_ = true;
}

void CPlugBitmap::DeletePixels()
{
    // Pixels are dropped only when they are loaded and deletion is allowed; a specular pixel
    // update turns deleteImagePixels_ off.
    if (image_ && image_->IsInSystemMemory() != 0 && deleteImagePixels_) {
        image_->DeletePixels();
    }
}

void CPlugBitmap::SetImage(CPlugFileImg* image)
{
    if (image == image_.Get()) {
        return;
    }
    // Has to happen before image_ is replaced: the payload's video pointer is not counted and
    // could dangle once this reference is gone.
    if (dynamic_cast<CPlugFileVideo*>(image_.Get()) != nullptr) {
        // The dirty payload names the outgoing video.
        SetPixelUpdate(PixelUpdate_None, nullptr);
    }
    image_.MwSetNod(image);
    // Clearing the image leaves the usage and the flags derived from the old image as they were.
    if (image == nullptr) {
        return;
    }
    ApplyBorderPolicyIfReady();
    dirty_ = true;
    UpdateFromImage();
    // Comes last, so that the video meets a bitmap whose usage and flags already fit the image.
    if (auto* video = dynamic_cast<CPlugFileVideo*>(image)) {
        video->AutoInitBitmap(this);
    }
}

// Needs a non-null image_, which SetImage has checked before calling.
void CPlugBitmap::ApplyBorderPolicyIfReady()
{
    if (!borderUsesSourceColor_ && !borderAddsAlpha_) {
        return;
    }
    // Borders are painted into the texels, so these must be loaded first. If loading fails, the
    // borders are skipped and the image stays set.
    if (image_->IsInSystemMemory() == 0) {
        image_->ReGenerateForceTexelLoading();
    }
    if (image_->IsInSystemMemory() != 0) {
        ForceImageBorders();
    }
}

void CPlugBitmap::ForceImageBorders()
{
    if (!image_ || image_->IsTwoBytePackedColor() != 0) {
        return;
    }
    image_->ForceBorders_BGRA(borderColor_, borderUsesSourceColor_, borderAddsAlpha_, borderWidth_);
}

void CPlugBitmap::UpdateFromImage()
{
    if (!image_) {
        return;
    }
    const CPlugFileImg& image = *image_;
    if (image.HasAutomaticMipSource() && !automaticMipSuppressed_ && !automaticMipDisabled_) {
        generatedMipData_ = true;
    }
    cubeRenderTarget_ = image.IsCubeMap();
    // A cube map takes its mip flag straight from the image, except under the three usages for
    // which SetUsage turns mips off. In the other branch, embedded mips without generated data
    // turn the flag off.
    if (cubeRenderTarget_ && usage_ != EUsage_RenderTarget && usage_ != EUsage_GeneratedAlpha &&
        usage_ != EUsage_GeneratedAuxiliary) {
        generatedMipData_ = image.HasGeneratedMipData();
    } else if (image.HasEmbeddedMipSource() && !image.HasGeneratedMipData()) {
        generatedMipData_ = false;
    }
    // Runs before the test on usage_ below, because it may replace usage_.
    ResolveUnsupportedUsageFromImage();
    UpdateNonPowerOfTwoStateFromImage();
    if (usage_ == EUsage_Generated || nonPowerOfTwoImage_) {
        generatedMipData_ = false;
    }
    dirty_ = true;
}

void CPlugBitmap::UpdateNonPowerOfTwoStateFromImage()
{
    if (!image_) {
        nonPowerOfTwoImage_ = false;
        return;
    }
    const bool bothPowersOfTwo =
        GmFunc::IsPowerOfTwo(image_->Width()) != 0 && GmFunc::IsPowerOfTwo(image_->Height()) != 0;
    // A 256x200 image is flagged while support is at or below ENonPowOfTwo_Conditional; a 256x256
    // image is not flagged at any level.
    nonPowerOfTwoImage_ =
        CPlugFileImg::s_NonPowOfTwoSupport <= CPlugFileImg::ENonPowOfTwo_Conditional && !bothPowersOfTwo;
}

int CPlugBitmap::ReGenerate()
{
    if (!image_) {
        return 0;
    }
    if (image_->IsInSystemMemory() == 0 && image_->ReGenerateForceTexelLoading() == 0) {
        return 0;
    }
    bool bordersForced = false;
    if (borderUsesSourceColor_ || borderAddsAlpha_) {
        ForceImageBorders();
        bordersForced = true;
    }
    // Painted borders invalidate mip levels that came with the image.
    if (generatedMipData_ && (!image_->HasGeneratedMipData() || bordersForced)) {
        return 0;
    }
    return 1;
}

CMwNodRef<CPlugFileImg> CPlugBitmap::CreateGeneratedCheckerFile(u32 checkerIndex)
{
    auto generated = MakeMwNod<CPlugFileGen>();
    generated->GenChecker(checkerIndex);
    return CMwNodRef<CPlugFileImg>(std::move(generated));
}

CPlugBitmap::EUsage CPlugBitmap::GeneratedCheckerUsage(const CPlugFileImg& image)
{
    return image.Format() == CPlugFileImg::EFormat_Alpha8 ? EUsage_Opacity : EUsage_Color;
}

void CPlugBitmap::GenerateChecker(u32 checkerIndex)
{
    // The local reference keeps the new node alive until SetImage has taken its own.
    const CMwNodRef<CPlugFileImg> generated = CreateGeneratedCheckerFile(checkerIndex);
    SetImage(generated.Get());
    // Has to follow SetImage, because SetUsage tests the usage against the current image.
    SetUsage(GeneratedCheckerUsage(*generated));
}
