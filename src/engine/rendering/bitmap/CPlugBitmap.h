/*
 * Describes how a texture is meant to be used, with dirty_ telling a reader that something has
 * changed. The usage and the mip, cube and size flags are revised whenever SetImage installs a
 * different image. An optional pixel update in pixelUpdate_ says where later texels come from: its
 * kind selects the alternative its payload holds. The image, the render or shader and the source
 * bitmaps are held by counted references, while the link to a playing video is a plain pointer.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/core/gx/GxBGRAColor.h"
#include "engine/core/gx/SGxPixRect.h"
#include "engine/core/math/GmVec2.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"
#include "engine/rendering/bitmap/EGxTexAddress.h"
#include "engine/resources/image/CPlugFileVideoTarget.h"
#include "engine/resources/image/EPlugVideoTimer.h"

#include <memory>
#include <variant>
#include <vector>

class CPlugBitmapRender;
class CPlugBitmapShader;
class CPlugFileImg;
class CPlugFileVideo;

// The engine's texture node: one image and the settings the game meant it to
// be used with. Nothing is uploaded; a renderer would read these settings.
class CPlugBitmap : public CPlug, public CPlugFileVideoTarget {
public:
    // A stored wish that does not touch the image; BindVideo sets it to High.
    enum EColorDepth : u32 {
        EColorDepth_Default = 0,
        EColorDepth_High = 1,
        EColorDepth_Medium = 2,
        EColorDepth_Low = 3,
    };

    // Selects the alternative held in PixelUpdatePayload. Value 6 has no enumerator; None, Unused
    // and unlisted values install no state.
    enum EPixelUpdate : u32 {
        PixelUpdate_None = 0,
        PixelUpdate_Copy = 1,
        PixelUpdate_Blend = 2,
        PixelUpdate_Dirty = 3,
        PixelUpdate_Render = 4,
        PixelUpdate_Shader = 5,
        PixelUpdate_Specular = 7,
        PixelUpdate_Unused = 8,
    };

    // How the texels are to be read. SupportsUsage ties these values to pixel sizes and formats;
    // 12 and 13 have no enumerator and are refused there.
    enum EUsage : u32 {
        EUsage_Color = 0,
        EUsage_Opacity = 1,
        EUsage_Luminance = 2,
        EUsage_RenderTarget = 3,
        EUsage_Vector2 = 4,
        EUsage_NormalMap = 5,
        EUsage_NormalMapAlternate = 6,
        EUsage_Generated = 7,
        EUsage_Mask = 8,
        EUsage_MaskWithMip = 9,
        EUsage_NormalMapRgb = 10,
        EUsage_NormalMapPacked = 11,
        EUsage_LuminanceAlpha = 14,
        EUsage_GeneratedAlpha = 15,
        EUsage_MaskLinear = 16,
        EUsage_MaskSrgb = 17,
        EUsage_Vector2Alternate = 18,
        EUsage_NormalMapSigned = 19,
        EUsage_NormalMapBgra = 20,
        EUsage_Vector2Signed = 21,
        EUsage_GeneratedAuxiliary = 22,
        EUsage_AnyFormat = 23,
        EUsage_NormalMapHeight = 24,
        EUsage_NormalMapHeightAlternate = 25,
        EUsage_NormalMapAlpha = 26,
        EUsage_NormalMapRgba = 27,
        EUsage_NormalMapRgbOnly = 28,
    };

    // Installed empty, with no source and the destination at 0, 0. The source is counted, so it
    // lives at least as long as this payload.
    struct SPixelCopy {
        CMwNodRef<CPlugBitmap> source;
        SGxPixRect sourceRegion;
        s32 destinationX = 0;
        s32 destinationY = 0;
    };

    struct SPixelBlend {
        CMwNodRef<CPlugBitmap> source;
        float blendFactor = -1.0f;
    };

    // Installed for video by BindVideo. When SetPixelUpdate alone installs it, videoSource stays
    // null.
    struct SPixelDirty {
        // Carried for a renderer; the library never fills them.
        std::vector<SGxPixRect> pendingRegions;
        // Not counted: the video is the bitmap's own image while this exists.
        CPlugFileVideo* videoSource = nullptr;

        void InstallVideoCallback(CPlugFileVideo& video) { videoSource = &video; }
    };

    // The rect fields are in pixels, with X1 and Y1 one past the last pixel: the whole image runs
    // from 0 to Width(). The normalized fields are derived from them and stay stale until
    // ComputeFromRects runs.
    struct SSpecularSubMapCat {
        u32 rectX0 = 0;
        u32 rectY0 = 0;
        u32 rectX1 = 0;
        u32 rectY1 = 0;
        float normalizedWidth = 0.0f;
        float normalizedHeight = 0.0f;
        float normalizedX0Center = 0.0f;
        float normalizedY0Center = 0.0f;
        float specularScaleR = 1.0f;
        float specularScaleG = 1.0f;
        float specularScaleB = 1.0f;
        float shininess = 25.0f;
    };

    class CDynaSpecular {
    public:
        // Grows the list with default sub-maps to reach `index`.
        void SetRect(u32 index, u32 x0, u32 y0, u32 x1, u32 y1);
        // Normalises every rectangle by the bitmap's image size.
        void ComputeFromRects(const CPlugBitmap* bitmap);
        // One sub-map covering the whole image.
        void InitializeDefaultSpecular(const CPlugBitmap& bitmap);

        // Public, so code that edits a rectangle directly must call ComputeFromRects itself.
        std::vector<SSpecularSubMapCat> subMaps;
    };

    using PixelUpdatePayload = std::variant<std::monostate, SPixelCopy, SPixelBlend, SPixelDirty,
                                            CMwNodRef<CPlugBitmapRender>, CMwNodRef<CPlugBitmapShader>,
                                            CDynaSpecular>;

    // The two members must agree, for example PixelUpdate_Dirty with SPixelDirty.
    // InstallPixelUpdatePayload sets them together, and the readers check kind before they take
    // the payload.
    struct PixelUpdateState {
        EPixelUpdate kind = PixelUpdate_None;
        PixelUpdatePayload payload;
    };

    CPlugBitmap();
    ~CPlugBitmap() override;

    // Borrowed: the bitmap keeps the reference. Null when no image is set.
    CPlugFileImg* Image() const { return image_.Get(); }
    EUsage Usage() const { return usage_; }
    bool IsDirty() const { return dirty_; }
    EPlugVideoTimer DefaultVideoTimer() const { return videoTimer_; }
    EColorDepth WantedColorDepth() const { return wantedColorDepth_; }
    // PixelUpdate_None when there is no state, so callers need no null test.
    EPixelUpdate PixelUpdateKind() const;
    // The render of a render pixel update, else null.
    CPlugBitmapRender* RenderPayload() const;
    // The whole pixel-update state, or null when there is none.
    const PixelUpdateState* PixelUpdate() const { return pixelUpdate_.get(); }

    EGxTexAddress DefaultUAddress() const { return uAddress_; }
    EGxTexAddress DefaultVAddress() const { return vAddress_; }
    EGxTexAddress DefaultWAddress() const { return wAddress_; }
    u32 RenderMultiSampleCount() const { return multisampleCount_; }
    bool RenderTexelsMustPersist() const { return texelsMustPersist_; }
    bool IsNonPow2Conditional() const { return nonPowerOfTwoConditional_; }
    bool RenderRequireBlending() const { return requireBlending_; }
    bool RenderCanUseDetachedKeeper() const { return canUseDetachedKeeper_; }
    bool DeletesImagePixels() const { return deleteImagePixels_; }
    bool HasGeneratedMipData() const { return generatedMipData_; }
    bool IsNonPowerOfTwoImage() const { return nonPowerOfTwoImage_; }
    bool IsCubeRenderTarget() const { return cubeRenderTarget_; }
    bool RenderTexelReuse() const { return renderTexelReuse_; }
    bool HasSpecialMaskMipPolicy() const { return specialMaskMipPolicy_; }
    bool BorderUsesSourceColor() const { return borderUsesSourceColor_; }
    bool BorderAddsAlpha() const { return borderAddsAlpha_; }
    u32 BorderWidth() const { return borderWidth_; }
    GxBGRAColor BorderColor() const { return borderColor_; }
    float MipMapLodBiasDefault() const { return mipMapLodBiasDefault_; }
    float MipMapLowerAlpha() const { return mipMapLowerAlpha_; }
    float BumpScaleFactor() const { return bumpScaleFactor_; }
    float BumpScaleMipLevel() const { return bumpScaleMipLevel_; }
    const GmVec2& DefaultTexCoordScale() const { return defaultTexCoordScale_; }
    const GmVec2& DefaultTexCoordTranslation() const { return defaultTexCoordTranslation_; }
    float DefaultTexCoordRotation() const { return defaultTexCoordRotation_; }

    // Passing 0 is how the flag is cleared; the other setters only raise it.
    void SetDirty(int dirty) { dirty_ = dirty != 0; }

    // These always store and mark dirty.
    void SetRenderTexelsMustPersist(int value);
    void SetIsNonPow2Conditional(int value);
    void SetRenderRequireBlending(int value);
    void SetRenderMultiSampleCount(u32 count);
    void SetRenderCanUseDetachedKeeper(int value);

    // These mark dirty only on a change.
    void SetDefaultVideoTimer(EPlugVideoTimer timer);
    void SetWantedColorDepth(EColorDepth depth);

    // Marks dirty only when mip data is expected from the image.
    void SetDefaultTexAddress(EGxTexAddress u, EGxTexAddress v, EGxTexAddress w);
    // Always marks dirty. It stores the alpha as a byte in borderColor_ but paints nothing: the
    // pixels change when SetImage gets a different image or ReGenerate runs.
    void SetBorderAlpha(int enabled, float alpha);

    void DeletePixels();

    // 1 when the current image supports the usage.
    int CheckUsage(EUsage usage) const;
    // 0, with nothing changed, when the image does not support the usage.
    int SetUsage(EUsage usage);
    // Takes a counted reference, or drops the current one on null. Setting the image that is
    // already there does nothing, not even a refresh of the derived flags.
    void SetImage(CPlugFileImg* image);
    // 1 when the pixels are in memory and their mip data is still valid.
    int ReGenerate();
    // The render argument matters only for PixelUpdate_Render. Null then asks for a default: a
    // cube map render if cubeRenderTarget_ is set, otherwise a water render.
    void SetPixelUpdate(EPixelUpdate kind, CPlugBitmapRender* render);
    // Replaces the image with a generated checker, then picks opacity usage for an alpha-8 checker
    // and colour usage for other formats.
    void GenerateChecker(u32 checkerIndex);

protected:
    // Expects the texels to be in memory; both callers make sure of that first. Without an image,
    // or with a packed two-byte one, it does nothing.
    void ForceImageBorders();
    void UpdateFromImage();

    // Installs the video's pixel update and asks for high colour depth.
    // Playback on DefaultVideoTimer() from frame 0 would start here; nothing
    // plays video in this library.
    void BindVideo(CPlugFileVideo& video) override;

private:
    void InstallVideoPixelUpdate(CPlugFileVideo& video);
    // Null unless the current update is of the dirty kind.
    SPixelDirty* PixelDirtyPayload();

    bool SupportsUsage(EUsage usage) const;
    // Returns the usage unchanged when it has no counterpart, which the caller must test for.
    EUsage FallbackUsageForCurrentFormat(EUsage usage) const;
    void ApplyBorderPolicyIfReady();
    void InstallPixelUpdatePayload(EPixelUpdate kind, CPlugBitmapRender* render);
    void ResolveUnsupportedUsageFromImage();
    void UpdateNonPowerOfTwoStateFromImage();
    static CMwNodRef<CPlugFileImg> CreateGeneratedCheckerFile(u32 checkerIndex);
    static EUsage GeneratedCheckerUsage(const CPlugFileImg& image);

    // Also keeps the video alive that SPixelDirty::videoSource points to.
    CMwNodRef<CPlugFileImg> image_;
    // Changed only through SetUsage, which refuses what the image does not support. If no usage
    // fits a new image, the previous value stays.
    EUsage usage_ = EUsage_Color;
    EColorDepth wantedColorDepth_ = EColorDepth_Default;
    EPlugVideoTimer videoTimer_ = EPlugVideoTimer_Game;
    EGxTexAddress uAddress_ = EGxTexAddress_Mirror;
    EGxTexAddress vAddress_ = EGxTexAddress_Mirror;
    EGxTexAddress wAddress_ = EGxTexAddress_Mirror;
    u32 multisampleCount_ = 0;
    // Raised by setters and image changes for a reader to notice.
    bool dirty_ = false;
    bool texelsMustPersist_ = false;
    bool nonPowerOfTwoConditional_ = false;
    bool requireBlending_ = true;
    bool canUseDetachedKeeper_ = false;
    // Lets DeletePixels free the texels. Installing a specular update turns it off, and removing
    // that update does not turn it on again.
    bool deleteImagePixels_ = true;
    // Says that mip data is expected with the image, so ReGenerate returns 0 when that data is
    // absent or borders were painted over it.
    bool generatedMipData_ = true;
    // While set, UpdateFromImage forces generatedMipData_ off.
    bool nonPowerOfTwoImage_ = false;
    // Copied from the image's IsCubeMap(); it also picks the default render for a render pixel
    // update.
    bool cubeRenderTarget_ = false;
    // Either this flag or the next one keeps UpdateFromImage from turning mips on for an automatic
    // mip source.
    bool automaticMipSuppressed_ = false;
    bool automaticMipDisabled_ = true;
    bool renderTexelReuse_ = false;
    // True exactly while usage_ is EUsage_MaskWithMip, because SetUsage writes both.
    bool specialMaskMipPolicy_ = false;
    // Either this flag or borderAddsAlpha_ is enough to have SetImage and ReGenerate paint
    // borders.
    bool borderUsesSourceColor_ = false;
    bool borderAddsAlpha_ = false;
    u32 borderWidth_ = 1;
    GxBGRAColor borderColor_;
    float mipMapLodBiasDefault_ = 0.0f;
    float mipMapLowerAlpha_ = 0.0f;
    float bumpScaleFactor_ = 1.0f;
    float bumpScaleMipLevel_ = 0.5f;
    GmVec2 defaultTexCoordScale_{1.0f, 1.0f};
    GmVec2 defaultTexCoordTranslation_;
    float defaultTexCoordRotation_ = 0.0f;
    // Null stands for PixelUpdate_None; no state is stored with that kind.
    std::unique_ptr<PixelUpdateState> pixelUpdate_;
};
