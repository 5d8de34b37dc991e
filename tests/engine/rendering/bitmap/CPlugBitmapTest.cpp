/*
 * Tests how a bitmap keeps its usage, mip state, borders and pixel update consistent with the
 * image it is given. SetImage is the central step: it may change the usage, paint borders, install
 * or drop an update, and mark the bitmap dirty. Because of that, settings which act on the image
 * are made before SetImage, and tests that watch the dirty flag clear it just before the call in
 * question. The non-power-of-two level is process-wide, so tests that change it hold a guard.
 */
#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderCubeMap.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderWater.h"
#include "engine/rendering/bitmap/CPlugBitmapShader.h"
#include "engine/resources/image/CPlugFileGen.h"
#include "engine/resources/image/CPlugFileVideo.h"

#include "engine/rendering/RenderResourceFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <set>
#include <variant>
#include <vector>

namespace c_plug_bitmap_test {

using render_resource_fixtures::MakeImage;
using render_resource_fixtures::NonPowOfTwoSupportGuard;
using Usage = CPlugBitmap::EUsage;

// Pairs a usage with the pixel sizes, in bytes, that a plain image may have for it. An empty set
// means that none of the tested formats will do.
struct UsageRow {
    Usage usage;
    std::set<u32> supportedBytesPerPixel;
};

// Plain (not generated) images; packed colour is the only 2-byte format.
const std::vector<UsageRow> UsageTable = {
    {CPlugBitmap::EUsage_Color, {2, 3, 4}},
    {CPlugBitmap::EUsage_Opacity, {1, 3}},
    {CPlugBitmap::EUsage_Luminance, {1}},
    {CPlugBitmap::EUsage_RenderTarget, {}},
    {CPlugBitmap::EUsage_Vector2, {2}},
    {CPlugBitmap::EUsage_NormalMap, {1}},
    {CPlugBitmap::EUsage_NormalMapAlternate, {1}},
    {CPlugBitmap::EUsage_Generated, {1}},
    {CPlugBitmap::EUsage_Mask, {1}},
    {CPlugBitmap::EUsage_MaskWithMip, {1}},
    {CPlugBitmap::EUsage_NormalMapRgb, {3, 4}},
    {CPlugBitmap::EUsage_NormalMapPacked, {2, 3}},
    {static_cast<Usage>(12), {}},
    {static_cast<Usage>(13), {}},
    {CPlugBitmap::EUsage_LuminanceAlpha, {1, 2, 4}},
    {CPlugBitmap::EUsage_GeneratedAlpha, {1, 2, 4}},
    {CPlugBitmap::EUsage_MaskLinear, {1}},
    {CPlugBitmap::EUsage_MaskSrgb, {1}},
    {CPlugBitmap::EUsage_Vector2Alternate, {2}},
    {CPlugBitmap::EUsage_NormalMapSigned, {1}},
    {CPlugBitmap::EUsage_NormalMapBgra, {4}},
    {CPlugBitmap::EUsage_Vector2Signed, {2}},
    {CPlugBitmap::EUsage_GeneratedAuxiliary, {}},
    {CPlugBitmap::EUsage_AnyFormat, {1, 2, 3, 4}},
    {CPlugBitmap::EUsage_NormalMapHeight, {1}},
    {CPlugBitmap::EUsage_NormalMapHeightAlternate, {}},
    {CPlugBitmap::EUsage_NormalMapAlpha, {1}},
    {CPlugBitmap::EUsage_NormalMapRgba, {4}},
    {CPlugBitmap::EUsage_NormalMapRgbOnly, {3}},
    {static_cast<Usage>(29), {}},
};

// One format for each pixel size from 1 to 4 bytes, so each number in the usage table is put to
// the test.
const CPlugFileImg::EFormat AllFormats[] = {CPlugFileImg::EFormat_Alpha8, CPlugFileImg::EFormat_RGB8,
                                            CPlugFileImg::EFormat_BGRA8, CPlugFileImg::EFormat_PackedColor16};


// Other tests build on these values; the dirty rules, for instance, set the default timer and
// address modes again and expect no change.
TEST(CPlugBitmap, DefaultState)
{
    CPlugBitmap bitmap;
    EXPECT_EQ(bitmap.Image(), nullptr);
    EXPECT_EQ(bitmap.Usage(), CPlugBitmap::EUsage_Color);
    EXPECT_EQ(bitmap.DefaultVideoTimer(), EPlugVideoTimer_Game);
    EXPECT_EQ(bitmap.DefaultUAddress(), EGxTexAddress_Mirror);
    EXPECT_EQ(bitmap.PixelUpdateKind(), CPlugBitmap::PixelUpdate_None);
    EXPECT_EQ(bitmap.PixelUpdate(), nullptr);
    EXPECT_FALSE(bitmap.IsDirty());
    EXPECT_TRUE(bitmap.HasGeneratedMipData());
    EXPECT_TRUE(bitmap.DeletesImagePixels());
    EXPECT_TRUE(bitmap.RenderRequireBlending());
    EXPECT_EQ(bitmap.BorderWidth(), 1u);
    EXPECT_EQ(std::bit_cast<u32>(bitmap.BumpScaleMipLevel()), std::bit_cast<u32>(0.5f));
    EXPECT_EQ(std::bit_cast<u32>(bitmap.DefaultTexCoordScale().x), std::bit_cast<u32>(1.0f));
}

TEST(CPlugBitmap, UsageSupportFollowsTheFormatTable)
{
    for (CPlugFileImg::EFormat format : AllFormats) {
        CPlugBitmap bitmap;
        const auto image = MakeImage(4, 4, format);
        // Setting the image may already change the current usage. That does not disturb the loop,
        // since CheckUsage answers for the usage passed in.
        bitmap.SetImage(image.Get());
        const u32 bytes = CPlugFileImg::BytesPerPixelOf(format);
        for (const UsageRow& row : UsageTable) {
            const int expected = row.supportedBytesPerPixel.count(bytes) != 0 ? 1 : 0;
            EXPECT_EQ(bitmap.CheckUsage(row.usage), expected)
                << "usage " << static_cast<u32>(row.usage) << " format " << static_cast<u32>(format);
        }
    }
}

TEST(CPlugBitmap, WithoutImageNoUsageIsSupported)
{
    CPlugBitmap bitmap;
    for (const UsageRow& row : UsageTable) {
        EXPECT_EQ(bitmap.CheckUsage(row.usage), 0) << static_cast<u32>(row.usage);
        // Colour is already the current usage, and setting the current usage succeeds even without
        // an image, so it is left out of the failing cases.
        if (row.usage != CPlugBitmap::EUsage_Color) {
            EXPECT_EQ(bitmap.SetUsage(row.usage), 0) << static_cast<u32>(row.usage);
        }
    }
    EXPECT_EQ(bitmap.Usage(), CPlugBitmap::EUsage_Color);
    // With no image there is nothing to regenerate; the failure must not leave the bitmap dirty.
    EXPECT_EQ(bitmap.ReGenerate(), 0);
    EXPECT_FALSE(bitmap.IsDirty());
}

TEST(CPlugBitmap, GeneratedImagesSupportRenderTargets)
{
    auto generated = MakeMwNod<CPlugFileGen>();
    generated->GenChecker(2);
    CPlugBitmap bitmap;
    bitmap.SetImage(generated.Get());
    // Plain images support neither of these two usages in the table above; a generated image
    // supports both.
    EXPECT_EQ(bitmap.CheckUsage(CPlugBitmap::EUsage_RenderTarget), 1);
    EXPECT_EQ(bitmap.CheckUsage(CPlugBitmap::EUsage_GeneratedAuxiliary), 1);

    EXPECT_EQ(bitmap.SetUsage(CPlugBitmap::EUsage_RenderTarget), 1);
    // Choosing the render target usage switches off the generated mips that a new bitmap starts
    // with.
    EXPECT_FALSE(bitmap.HasGeneratedMipData());
}

TEST(CPlugBitmap, SetUsageOfCurrentUsageDoesNotMarkDirty)
{
    CPlugBitmap bitmap;
    const auto image = MakeImage(4, 4, CPlugFileImg::EFormat_Alpha8);
    // A one-byte image does not support colour, so the usage has already moved to opacity here.
    // The flag is cleared because SetImage marks the bitmap dirty.
    bitmap.SetImage(image.Get());
    bitmap.SetDirty(0);
    EXPECT_EQ(bitmap.SetUsage(bitmap.Usage()), 1);
    EXPECT_FALSE(bitmap.IsDirty());

    // Neither usage fits a one-byte image. A refused change returns 0 and leaves the bitmap clean.
    EXPECT_EQ(bitmap.SetUsage(CPlugBitmap::EUsage_NormalMapHeightAlternate), 0);
    EXPECT_EQ(bitmap.SetUsage(CPlugBitmap::EUsage_Color), 0);
    EXPECT_FALSE(bitmap.IsDirty());

    EXPECT_EQ(bitmap.SetUsage(CPlugBitmap::EUsage_MaskWithMip), 1);
    EXPECT_TRUE(bitmap.IsDirty());
    // The mask mip policy follows the usage: it is on for the mask with mips and goes off again
    // with the plain mask.
    EXPECT_TRUE(bitmap.HasSpecialMaskMipPolicy());
    EXPECT_EQ(bitmap.SetUsage(CPlugBitmap::EUsage_Mask), 1);
    EXPECT_FALSE(bitmap.HasSpecialMaskMipPolicy());
}

TEST(CPlugBitmap, NewImageResolvesAnUnsupportedUsage)
{
    // The starter format exists so that the start usage can be set at all; the second format then
    // forces the bitmap to keep or replace that usage.
    struct Case {
        CPlugFileImg::EFormat starterFormat;
        Usage start;
        CPlugFileImg::EFormat format;
        Usage expected;
    };
    using F = CPlugFileImg;
    // A usage that fits the new format is kept. Otherwise its paired usage is tried, as with
    // NormalMapRgba, which needs 4 bytes and becomes NormalMapRgbOnly on a 3-byte image. Without a
    // usable pair, one byte gives opacity and larger pixels give colour: Mask on RGB8 ends as
    // colour, Vector2 on Alpha8 as opacity.
    const Case cases[] = {
        {F::EFormat_BGRA8, CPlugBitmap::EUsage_Color, F::EFormat_RGB8, CPlugBitmap::EUsage_Color},
        {F::EFormat_BGRA8, CPlugBitmap::EUsage_Color, F::EFormat_PackedColor16, CPlugBitmap::EUsage_Color},
        {F::EFormat_BGRA8, CPlugBitmap::EUsage_Color, F::EFormat_Alpha8, CPlugBitmap::EUsage_Opacity},
        // Fallback pairs.
        {F::EFormat_Alpha8, CPlugBitmap::EUsage_NormalMap, F::EFormat_RGB8, CPlugBitmap::EUsage_NormalMapRgb},
        {F::EFormat_BGRA8, CPlugBitmap::EUsage_NormalMapRgb, F::EFormat_Alpha8, CPlugBitmap::EUsage_NormalMap},
        {F::EFormat_BGRA8, CPlugBitmap::EUsage_NormalMapRgba, F::EFormat_RGB8, CPlugBitmap::EUsage_NormalMapRgbOnly},
        {F::EFormat_BGRA8, CPlugBitmap::EUsage_NormalMapRgba, F::EFormat_Alpha8, CPlugBitmap::EUsage_NormalMapAlpha},
        {F::EFormat_Alpha8, CPlugBitmap::EUsage_NormalMapSigned, F::EFormat_BGRA8, CPlugBitmap::EUsage_NormalMapBgra},
        // No usable fallback: by bytes per pixel, then colour.
        {F::EFormat_Alpha8, CPlugBitmap::EUsage_Luminance, F::EFormat_BGRA8, CPlugBitmap::EUsage_Color},
        {F::EFormat_RGB8, CPlugBitmap::EUsage_Opacity, F::EFormat_PackedColor16, CPlugBitmap::EUsage_Color},
        {F::EFormat_Alpha8, CPlugBitmap::EUsage_Mask, F::EFormat_RGB8, CPlugBitmap::EUsage_Color},
        {F::EFormat_PackedColor16, CPlugBitmap::EUsage_Vector2, F::EFormat_Alpha8, CPlugBitmap::EUsage_Opacity},
    };
    for (const Case& c : cases) {
        CPlugBitmap bitmap;
        const auto starter = MakeImage(4, 4, c.starterFormat);
        bitmap.SetImage(starter.Get());
        ASSERT_EQ(bitmap.SetUsage(c.start), 1) << static_cast<u32>(c.start);
        bitmap.SetDirty(0);
        const auto image = MakeImage(4, 4, c.format);
        bitmap.SetImage(image.Get());
        EXPECT_EQ(bitmap.Usage(), c.expected)
            << "from " << static_cast<u32>(c.start) << " on format " << static_cast<u32>(c.format);
        // A new image marks the bitmap dirty even where the usage stays the same, as in the first
        // two rows.
        EXPECT_TRUE(bitmap.IsDirty());
    }
}

TEST(CPlugBitmap, NonPowerOfTwoImagesLoseGeneratedMips)
{
    // Has to be created before the level is changed, since it saves the value found at that moment
    // and restores it on leaving the test.
    const NonPowOfTwoSupportGuard guard;
    CPlugFileImg::s_NonPowOfTwoSupport = CPlugFileImg::ENonPowOfTwo_Unsupported;

    CPlugBitmap odd;
    // Neither 3 nor 5 is a power of two, so at the unsupported level the bitmap gives up generated
    // mips.
    const auto oddImage = MakeImage(3, 5, CPlugFileImg::EFormat_BGRA8);
    odd.SetImage(oddImage.Get());
    EXPECT_TRUE(odd.IsNonPowerOfTwoImage());
    EXPECT_FALSE(odd.HasGeneratedMipData());

    CPlugBitmap square;
    const auto squareImage = MakeImage(4, 4, CPlugFileImg::EFormat_BGRA8);
    square.SetImage(squareImage.Get());
    EXPECT_FALSE(square.IsNonPowerOfTwoImage());
    EXPECT_TRUE(square.HasGeneratedMipData());

    CPlugFileImg::s_NonPowOfTwoSupport = CPlugFileImg::ENonPowOfTwo_Supported;
    CPlugBitmap supported;
    // The same 3x5 image as before; the changed support level alone makes the difference.
    supported.SetImage(oddImage.Get());
    EXPECT_FALSE(supported.IsNonPowerOfTwoImage());
    EXPECT_TRUE(supported.HasGeneratedMipData());
}

TEST(CPlugBitmap, ReGenerateReportsMissingOrInvalidatedMips)
{
    CPlugBitmap plain;
    const auto image = MakeImage(4, 4, CPlugFileImg::EFormat_BGRA8);
    plain.SetImage(image.Get());
    // 1 means that the image can supply what the bitmap needs, including its mips.
    EXPECT_EQ(plain.ReGenerate(), 1);

    // Painted borders invalidate the image's own mip levels.
    CPlugBitmap bordered;
    // Must come before SetImage, because the border is painted when the image is set.
    bordered.SetBorderAlpha(1, 0.25f);
    const auto borderedImage = MakeImage(4, 4, CPlugFileImg::EFormat_BGRA8);
    bordered.SetImage(borderedImage.Get());
    // Makes sure that mips are still expected, so the 0 that follows comes from the invalidated
    // levels and not from a bitmap without mips.
    ASSERT_TRUE(bordered.HasGeneratedMipData());
    EXPECT_EQ(bordered.ReGenerate(), 0);
    // 0.25 * 255 is 63.75, cut down to 63.
    EXPECT_EQ(borderedImage->GetPixel(0, 0)[3], 63);

    // An image without its pixels that cannot reload them.
    CPlugBitmap emptied;
    const auto emptiedImage = MakeImage(4, 4, CPlugFileImg::EFormat_BGRA8);
    emptied.SetImage(emptiedImage.Get());
    emptiedImage->DeletePixels();
    EXPECT_EQ(emptied.ReGenerate(), 0);
}

TEST(CPlugBitmap, BorderAlphaIsTheTruncatedUnitByte)
{
    struct Case {
        float alpha;
        u32 expected;
    };
    // The alpha is limited to 0..1, multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and so
    // 127, 0.999 gives 254.745 and so 254. NaN and negative values give 0.
    const Case cases[] = {
        {0.5f, 127},
        {1.5f, 255},
        {1.0f, 255},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-1.0f, 0},
        {0.0f, 0},
        {0.999f, 254},
    };
    for (const Case& c : cases) {
        CPlugBitmap bitmap;
        bitmap.SetBorderAlpha(1, c.alpha);
        // Alpha sits in the top byte of the packed border colour.
        EXPECT_EQ(bitmap.BorderColor().value >> 24, c.expected) << c.alpha;
        EXPECT_TRUE(bitmap.BorderAddsAlpha());
        EXPECT_TRUE(bitmap.IsDirty());
    }
    CPlugBitmap off;
    // The first argument decides whether the border adds alpha; with 0 the alpha value does not
    // turn it on.
    off.SetBorderAlpha(0, 0.5f);
    EXPECT_FALSE(off.BorderAddsAlpha());
}

TEST(CPlugBitmap, DirtyRulesOfTheSetters)
{
    CPlugBitmap bitmap;
    // These three calls repeat the defaults, and a setter that changes nothing must not mark the
    // bitmap dirty.
    bitmap.SetWantedColorDepth(CPlugBitmap::EColorDepth_Default);
    bitmap.SetDefaultVideoTimer(EPlugVideoTimer_Game);
    bitmap.SetDefaultTexAddress(EGxTexAddress_Mirror, EGxTexAddress_Mirror, EGxTexAddress_Mirror);
    EXPECT_FALSE(bitmap.IsDirty());

    // Three different modes, so that the V check would catch axes stored in the wrong order.
    bitmap.SetDefaultTexAddress(EGxTexAddress_Wrap, EGxTexAddress_Clamp, EGxTexAddress_Border);
    EXPECT_TRUE(bitmap.IsDirty());
    EXPECT_EQ(bitmap.DefaultVAddress(), EGxTexAddress_Clamp);

    // Cleared so that the flag checked next can come from the sample count setter alone.
    bitmap.SetDirty(0);
    bitmap.SetRenderMultiSampleCount(0);
    EXPECT_TRUE(bitmap.IsDirty());

    // Without expected mips an address change is stored but not dirty.
    const NonPowOfTwoSupportGuard guard;
    CPlugFileImg::s_NonPowOfTwoSupport = CPlugFileImg::ENonPowOfTwo_Unsupported;
    CPlugBitmap noMips;
    const auto odd = MakeImage(3, 3, CPlugFileImg::EFormat_BGRA8);
    noMips.SetImage(odd.Get());
    // Setting the image has made the bitmap dirty, which would hide the effect of the address
    // change.
    noMips.SetDirty(0);
    noMips.SetDefaultTexAddress(EGxTexAddress_Wrap, EGxTexAddress_Wrap, EGxTexAddress_Wrap);
    EXPECT_FALSE(noMips.IsDirty());
    EXPECT_EQ(noMips.DefaultWAddress(), EGxTexAddress_Wrap);
}

TEST(CPlugBitmap, RenderPixelUpdateCreatesWaterOrCubeRenders)
{
    CPlugBitmap bitmap;
    // A null payload asks the bitmap to create a fitting render itself. With no image that is a
    // water render.
    bitmap.SetPixelUpdate(CPlugBitmap::PixelUpdate_Render, nullptr);
    EXPECT_TRUE(bitmap.IsDirty());
    CPlugBitmapRender* first = bitmap.RenderPayload();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetMwClassId(), CPlugBitmapRenderWater::MwClassId);
    // Keeps the first render alive after it is replaced. Otherwise the second one could be
    // allocated at the same address, and the comparison of pointers below would fail by chance.
    const CMwNodRef<CPlugBitmapRender> keep(first);

    bitmap.SetDirty(0);
    bitmap.SetPixelUpdate(CPlugBitmap::PixelUpdate_Render, nullptr);
    ASSERT_NE(bitmap.RenderPayload(), nullptr);
    // Null again creates a fresh render, but the kind of update stays the same, so the bitmap does
    // not become dirty.
    EXPECT_NE(bitmap.RenderPayload(), first);
    EXPECT_FALSE(bitmap.IsDirty());

    // The same render again changes nothing.
    CPlugBitmapRender* second = bitmap.RenderPayload();
    bitmap.SetPixelUpdate(CPlugBitmap::PixelUpdate_Render, second);
    EXPECT_EQ(bitmap.RenderPayload(), second);

    auto cube = MakeImage(4, 4, CPlugFileImg::EFormat_BGRA8);
    // The cube map flag must be set before the update is requested, since it decides which render
    // is created.
    cube->SetIsCubeMap(true);
    CPlugBitmap cubeBitmap;
    cubeBitmap.SetImage(cube.Get());
    cubeBitmap.SetPixelUpdate(CPlugBitmap::PixelUpdate_Render, nullptr);
    ASSERT_NE(cubeBitmap.RenderPayload(), nullptr);
    EXPECT_EQ(cubeBitmap.RenderPayload()->GetMwClassId(), CPlugBitmapRenderCubeMap::MwClassId);
}

TEST(CPlugBitmap, PixelUpdateKindOutsideTheEnumerationLeavesNone)
{
    for (u32 kind : {6u, 8u, 9u, 100u}) {
        CPlugBitmap bitmap;
        // Starts from a valid kind other than none, so that the change to none is visible and the
        // dirty flag has a reason to be set.
        bitmap.SetPixelUpdate(CPlugBitmap::PixelUpdate_Copy, nullptr);
        bitmap.SetDirty(0);
        bitmap.SetPixelUpdate(static_cast<CPlugBitmap::EPixelUpdate>(kind), nullptr);
        EXPECT_EQ(bitmap.PixelUpdateKind(), CPlugBitmap::PixelUpdate_None) << kind;
        EXPECT_EQ(bitmap.PixelUpdate(), nullptr) << kind;
        EXPECT_TRUE(bitmap.IsDirty()) << kind;
    }
}

TEST(CPlugBitmap, PayloadsMatchTheirKinds)
{
    CPlugBitmap bitmap;
    bitmap.SetPixelUpdate(CPlugBitmap::PixelUpdate_Blend, nullptr);
    ASSERT_NE(bitmap.PixelUpdate(), nullptr);
    // The payload is a variant, and get_if returns null when it holds another type, so this checks
    // that kind and payload agree.
    const auto* blend = std::get_if<CPlugBitmap::SPixelBlend>(&bitmap.PixelUpdate()->payload);
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(std::bit_cast<u32>(blend->blendFactor), std::bit_cast<u32>(-1.0f));

    bitmap.SetPixelUpdate(CPlugBitmap::PixelUpdate_Shader, nullptr);
    const auto* shader = std::get_if<CMwNodRef<CPlugBitmapShader>>(&bitmap.PixelUpdate()->payload);
    ASSERT_NE(shader, nullptr);
    // A shader created by the bitmap must point back to that bitmap as its owner.
    EXPECT_EQ((*shader)->BitmapOwner(), &bitmap);
    // RenderPayload gives null for a payload that is not a render, so callers can use it without
    // looking at the kind first.
    EXPECT_EQ(bitmap.RenderPayload(), nullptr);
}

TEST(CPlugBitmap, LeavingRenderTargetUsageDropsTheRender)
{
    // A generated image is needed, because plain images cannot take the render target usage.
    auto generated = MakeMwNod<CPlugFileGen>();
    generated->GenChecker(2);
    CPlugBitmap bitmap;
    bitmap.SetImage(generated.Get());
    ASSERT_EQ(bitmap.SetUsage(CPlugBitmap::EUsage_RenderTarget), 1);
    bitmap.SetPixelUpdate(CPlugBitmap::PixelUpdate_Render, nullptr);
    ASSERT_NE(bitmap.RenderPayload(), nullptr);
    // Leaving the render target usage removes the render update and resets the kind to none.
    EXPECT_EQ(bitmap.SetUsage(CPlugBitmap::EUsage_Color), 1);
    EXPECT_EQ(bitmap.PixelUpdateKind(), CPlugBitmap::PixelUpdate_None);

    // This bitmap has colour usage from the start, so setting colour is no change and its render
    // survives. The drop depends on leaving render target, not on arriving at colour.
    CPlugBitmap keeps;
    keeps.SetPixelUpdate(CPlugBitmap::PixelUpdate_Render, nullptr);
    EXPECT_EQ(keeps.SetUsage(CPlugBitmap::EUsage_Color), 1);
    EXPECT_NE(keeps.RenderPayload(), nullptr);
}

TEST(CPlugBitmap, SpecularUpdateNormalisesTheWholeImage)
{
    CPlugBitmap bitmap;
    const auto image = MakeImage(4, 2, CPlugFileImg::EFormat_BGRA8);
    bitmap.SetImage(image.Get());
    bitmap.SetPixelUpdate(CPlugBitmap::PixelUpdate_Specular, nullptr);
    ASSERT_NE(bitmap.PixelUpdate(), nullptr);
    const auto* specular = std::get_if<CPlugBitmap::CDynaSpecular>(&bitmap.PixelUpdate()->payload);
    ASSERT_NE(specular, nullptr);
    ASSERT_EQ(specular->subMaps.size(), 1u);
    const CPlugBitmap::SSpecularSubMapCat& subMap = specular->subMaps[0];
    // The sub-map runs from the centre of the first texel to the centre of the last. For 4x2 that
    // gives a width of (4 - 1) / 4 = 0.75 and a height of (2 - 1) / 2 = 0.5, starting at 0.5 / 4 =
    // 0.125 and 0.5 / 2 = 0.25.
    EXPECT_EQ(std::bit_cast<u32>(subMap.normalizedWidth), std::bit_cast<u32>(0.75f));
    EXPECT_EQ(std::bit_cast<u32>(subMap.normalizedHeight), std::bit_cast<u32>(0.5f));
    EXPECT_EQ(std::bit_cast<u32>(subMap.normalizedX0Center), std::bit_cast<u32>(0.125f));
    EXPECT_EQ(std::bit_cast<u32>(subMap.normalizedY0Center), std::bit_cast<u32>(0.25f));
    EXPECT_EQ(std::bit_cast<u32>(subMap.shininess), std::bit_cast<u32>(25.0f));

    // The pixels now stay, even after the update is replaced.
    EXPECT_FALSE(bitmap.DeletesImagePixels());
    bitmap.SetPixelUpdate(CPlugBitmap::PixelUpdate_None, nullptr);
    // The call is made through the bitmap, whose policy now keeps the pixels, so the image must
    // still have them.
    bitmap.DeletePixels();
    EXPECT_EQ(image->IsInSystemMemory(), 1);

    CPlugBitmap noImage;
    // Without an image there is no size to divide by: the payload is created but has no sub-maps.
    noImage.SetPixelUpdate(CPlugBitmap::PixelUpdate_Specular, nullptr);
    const auto* empty = std::get_if<CPlugBitmap::CDynaSpecular>(&noImage.PixelUpdate()->payload);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->subMaps.empty());
}

TEST(CPlugBitmap, SpecularRectanglesGrowAndIgnoreEmptyExtents)
{
    CPlugBitmap bitmap;
    const auto image = MakeImage(8, 8, CPlugFileImg::EFormat_BGRA8);
    bitmap.SetImage(image.Get());
    CPlugBitmap::CDynaSpecular specular;
    // Setting index 2 on an empty list grows it to three entries. The rectangle has no extent, so
    // width and height must come out as exactly 0, not negative, while the centre is still
    // computed: (5 + 0.5) / 8 = 0.6875.
    specular.SetRect(2, 5, 6, 5, 2);
    ASSERT_EQ(specular.subMaps.size(), 3u);
    specular.ComputeFromRects(&bitmap);
    EXPECT_EQ(std::bit_cast<u32>(specular.subMaps[2].normalizedWidth), 0u);
    EXPECT_EQ(std::bit_cast<u32>(specular.subMaps[2].normalizedHeight), 0u);
    EXPECT_EQ(std::bit_cast<u32>(specular.subMaps[2].normalizedX0Center), std::bit_cast<u32>(5.5f / 8.0f));
    // A null bitmap has to be tolerated; the check is simply that the call returns.
    specular.ComputeFromRects(nullptr);
}

TEST(CPlugBitmap, DeletePixelsHonoursThePolicy)
{
    CPlugBitmap bitmap;
    const auto image = MakeImage(4, 4, CPlugFileImg::EFormat_BGRA8);
    bitmap.SetImage(image.Get());
    // By default a bitmap lets go of the image's pixels, in contrast to the specular case above,
    // where they stay.
    bitmap.DeletePixels();
    EXPECT_EQ(image->IsInSystemMemory(), 0);
}

TEST(CPlugBitmap, VideoImagesDriveADirtyPixelUpdate)
{
    auto video = MakeImage<CPlugFileVideo>(4, 4, CPlugFileImg::EFormat_BGRA8);
    CPlugBitmap bitmap;
    bitmap.SetImage(video.Get());
    // Nobody asked for this update: giving the bitmap a video image installs it, with the video as
    // its source, and raises the wanted colour depth to high.
    EXPECT_EQ(bitmap.PixelUpdateKind(), CPlugBitmap::PixelUpdate_Dirty);
    const auto* dirty = std::get_if<CPlugBitmap::SPixelDirty>(&bitmap.PixelUpdate()->payload);
    ASSERT_NE(dirty, nullptr);
    EXPECT_EQ(dirty->videoSource, video.Get());
    EXPECT_EQ(bitmap.WantedColorDepth(), CPlugBitmap::EColorDepth_High);

    // Replacing the video drops the update that names it.
    const auto still = MakeImage(4, 4, CPlugFileImg::EFormat_BGRA8);
    bitmap.SetImage(still.Get());
    EXPECT_EQ(bitmap.PixelUpdate(), nullptr);

    // Initialising no bitmap must do nothing harmful.
    video->AutoInitBitmap(nullptr);
}

TEST(CPlugBitmap, NullImageKeepsTheRestOfTheState)
{
    CPlugBitmap bitmap;
    const auto image = MakeImage(4, 4, CPlugFileImg::EFormat_Alpha8);
    bitmap.SetImage(image.Get());
    ASSERT_EQ(bitmap.Usage(), CPlugBitmap::EUsage_Opacity);
    bitmap.SetDirty(0);
    // Removing the image does not choose a new usage and does not mark the bitmap dirty, unlike
    // setting a real one.
    bitmap.SetImage(nullptr);
    EXPECT_EQ(bitmap.Image(), nullptr);
    EXPECT_EQ(bitmap.Usage(), CPlugBitmap::EUsage_Opacity);
    EXPECT_FALSE(bitmap.IsDirty());
}

TEST(CPlugBitmap, GenerateCheckerPicksUsageFromTheFormat)
{
    struct Case {
        u32 index;
        Usage expected;
    };
    // The usage starts as colour, so index 3 is the case that shows the generated image changing
    // it, to opacity.
    for (const Case& c : {Case{0, CPlugBitmap::EUsage_Color}, Case{3, CPlugBitmap::EUsage_Opacity},
                          Case{4, CPlugBitmap::EUsage_Color}}) {
        CPlugBitmap bitmap;
        bitmap.GenerateChecker(c.index);
        ASSERT_NE(bitmap.Image(), nullptr);
        EXPECT_TRUE(bitmap.Image()->IsGeneratedImage());
        // The bitmap is the sole owner, so the image goes away with it; a count of 2 would mean a
        // reference left over from creation.
        EXPECT_EQ(bitmap.Image()->RefCount(), 1u);
        EXPECT_EQ(bitmap.Usage(), c.expected) << c.index;
    }
}

TEST(CPlugBitmap, BordersArePaintedWhenTheImageIsSet)
{
    CPlugBitmap bitmap;
    // The border has to be configured first, as painting happens inside SetImage. 0.5 * 255 is
    // 127.5, cut to the 127 expected in the corner pixel.
    bitmap.SetBorderAlpha(1, 0.5f);
    const auto image = MakeImage(3, 3, CPlugFileImg::EFormat_RGB8, 0x10);
    bitmap.SetImage(image.Get());
    // Adding alpha turns the image into BGRA with the border alpha.
    EXPECT_EQ(image->Format(), CPlugFileImg::EFormat_BGRA8);
    EXPECT_EQ(image->GetPixel(0, 0)[3], 127);
    // The colour bytes keep the fill value: this border changes the alpha and leaves the colour
    // alone.
    EXPECT_EQ(image->GetPixel(0, 0)[0], 0x10);

    CPlugBitmap packed;
    packed.SetBorderAlpha(1, 0.0f);
    const auto packedImage = MakeImage(2, 2, CPlugFileImg::EFormat_PackedColor16, 0x22);
    packed.SetImage(packedImage.Get());
    // Packed 16-bit images are not converted to BGRA, even though the border asks for alpha.
    EXPECT_EQ(packedImage->Format(), CPlugFileImg::EFormat_PackedColor16);
}

}  // namespace c_plug_bitmap_test
