/*
 * Tests the render objects that can update a bitmap, the visibility filter they use, and the
 * shader's choice of a swap bitmap. The first tests read class ids and default values from freshly
 * built objects; the later ones change state and check what follows, such as reference counts or a
 * refused bitmap. Floats are compared by their bits, so a default that is off by one rounding step
 * fails.
 */
#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/rendering/bitmap/CPlugBitmapRender.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderCamera.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderCubeMap.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderScene3d.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderWater.h"
#include "engine/rendering/bitmap/CPlugBitmapShader.h"
#include "engine/rendering/bitmap/SPlugVisibleFilter.h"
#include "engine/resources/system/CSystemFid.h"

#include "engine/rendering/RenderResourceFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>

namespace c_plug_bitmap_render_test {

using render_resource_fixtures::MakeImage;

TEST(CPlugBitmapRender, ClassIdsAndKindTests)
{
    const CPlugBitmapRender base;
    const CPlugBitmapRenderCamera camera;
    const CPlugBitmapRenderScene3d scene;
    const CPlugBitmapRenderWater water;
    const CPlugBitmapRenderCubeMap cube;
    struct Row {
        const CPlugBitmapRender* render;
        u32 classId;
        bool isCamera;
        bool isWater;
        bool isScene;
        bool isCube;
    };
    // The scene render is the one row with two flags set, because it is also a kind of camera
    // render. The water and cube map renders are kinds of the base but not of the camera.
    const Row rows[] = {
        {&base, 0x09086000u, false, false, false, false},
        {&camera, 0x09089000u, true, false, false, false},
        {&scene, 0x0A01D000u, true, false, true, false},
        {&water, 0x09087000u, false, true, false, false},
        {&cube, 0x09088000u, false, false, false, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.render->GetMwClassId(), row.classId);
        // The base id and two further ancestor ids must be accepted for each row, and the
        // unrelated id at the end of the loop must be refused.
        EXPECT_TRUE(row.render->MwIsKindOf(0x09086000u));
        EXPECT_TRUE(row.render->MwIsKindOf(0x0902B000u));
        EXPECT_TRUE(row.render->MwIsKindOf(0x01001000u));
        EXPECT_EQ(row.render->MwIsKindOf(0x09089000u), row.isCamera) << std::hex << row.classId;
        EXPECT_EQ(row.render->MwIsKindOf(0x09087000u), row.isWater) << std::hex << row.classId;
        EXPECT_EQ(row.render->MwIsKindOf(0x0A01D000u), row.isScene) << std::hex << row.classId;
        EXPECT_EQ(row.render->MwIsKindOf(0x09088000u), row.isCube) << std::hex << row.classId;
        EXPECT_FALSE(row.render->MwIsKindOf(0x09026000u));
    }
}

TEST(CPlugBitmapRender, Defaults)
{
    const CPlugBitmapRender render;
    EXPECT_EQ(render.SampleCount(), 1u);
    EXPECT_FALSE(render.IsEnabled());
    EXPECT_EQ(std::bit_cast<u32>(render.RenderDistance()), std::bit_cast<u32>(50.0f));
    // 824 is 512 + 256 + 32 + 16 + 8, so five category bits are tested by default.
    EXPECT_EQ(render.PrimaryFilter().TestedCategories(), 824u);
    EXPECT_EQ(render.SecondaryFilter().SelectedCategories(), 0u);

    const CPlugBitmapRenderWater water;
    EXPECT_EQ(std::bit_cast<u32>(water.WaveStep()), std::bit_cast<u32>(0.05f));
    EXPECT_EQ(std::bit_cast<u32>(water.DepthScale()), std::bit_cast<u32>(2.0f));
    EXPECT_EQ(std::bit_cast<u32>(water.Frustum().NearDistance()), std::bit_cast<u32>(0.5f));
    EXPECT_EQ(std::bit_cast<u32>(water.Frustum().FarDistance()), std::bit_cast<u32>(1000.0f));
    // Equal slopes mean that the default frustum has a square cross-section.
    EXPECT_EQ(std::bit_cast<u32>(water.Frustum().HorizontalSlope()),
              std::bit_cast<u32>(water.Frustum().VerticalSlope()));
    // tan(30 degrees) correctly rounded, whatever the C library gives.
    EXPECT_EQ(std::bit_cast<u32>(water.Frustum().VerticalSlope()), 0x3F13CD3Au);
    EXPECT_EQ(std::bit_cast<u32>(water.CameraTransform().rotation.basisX.x), std::bit_cast<u32>(1.0f));

    CPlugBitmapRenderCubeMap cube;
    EXPECT_EQ(cube.FaceCount(), 6u);
    EXPECT_FALSE(cube.HasCachedCaptureBounds());
}

TEST(CPlugBitmapRender, SceneSourceFid)
{
    CPlugBitmapRenderScene3d scene;
    EXPECT_EQ(scene.SourceFid(), nullptr);
    auto fid = MakeMwNod<CSystemFid>();
    auto source = MakeMwNod<CPlugBitmap>();
    scene.SetSource(source.Get());
    EXPECT_EQ(scene.SourceFid(), nullptr);
    // The fid is attached after the source was handed to the scene, so this shows that the scene
    // asks its source at the time of the call instead of keeping an earlier answer.
    source->SetFid(fid.Get());
    EXPECT_EQ(scene.SourceFid(), fid.Get());
    // One reference is held by the local variable and one by the scene. Clearing the source must
    // give the scene's back.
    EXPECT_EQ(source->RefCount(), 2u);
    scene.SetSource(nullptr);
    EXPECT_EQ(source->RefCount(), 1u);
}

TEST(SPlugVisibleFilter, EquivalenceIgnoresUntestedSelections)
{
    struct Case {
        SPlugVisibleFilter a;
        SPlugVisibleFilter b;
        bool equivalent;
    };
    // Values are tested categories, then selected ones. Filters match when the tested bits are
    // equal and the selections agree within them: in the first row 12 & 8 and 8 & 8 both give 8,
    // so bit 4 is ignored. In the last row nothing is tested, so any selection matches.
    const Case cases[] = {
        {{8, 12}, {8, 8}, true},
        {{8, 4}, {8, 0}, true},
        {{8, 8}, {12, 8}, false},
        {{8, 8}, {8, 0}, false},
        {{0, 0}, {0, 5}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.HasEquivalentSelection(c.b), c.equivalent)
            << c.a.TestedCategories() << "/" << c.a.SelectedCategories() << " vs " << c.b.TestedCategories() << "/"
            << c.b.SelectedCategories();
        // The relation must also hold with the operands exchanged.
        EXPECT_EQ(c.b.HasEquivalentSelection(c.a), c.equivalent);
    }
    SPlugVisibleFilter filter;
    filter.SetDefaultValues();
    EXPECT_EQ(filter.TestedCategories(), 824u);
    // Clearing also removes the tested categories, not just the selected ones.
    filter.ClearSelection();
    EXPECT_EQ(filter.TestedCategories(), 0u);
}

TEST(CPlugBitmapShader, SwapBitmapMustMatchTheOwnerSize)
{
    auto owner = MakeMwNod<CPlugBitmap>();
    const auto ownerImage = MakeImage(4, 4, CPlugFileImg::EFormat_BGRA8);
    owner->SetImage(ownerImage.Get());
    CPlugBitmapShader shader;
    shader.SetBitmapOwner(owner.Get());

    auto tall = MakeMwNod<CPlugBitmap>();
    const auto tallImage = MakeImage(4, 8, CPlugFileImg::EFormat_BGRA8);
    tall->SetImage(tallImage.Get());
    // Same size as the owner but another pixel format: the swap depends on the dimensions, not on
    // the format.
    auto same = MakeMwNod<CPlugBitmap>();
    const auto sameImage = MakeImage(4, 4, CPlugFileImg::EFormat_Alpha8);
    same->SetImage(sameImage.Get());
    auto blank = MakeMwNod<CPlugBitmap>();

    EXPECT_EQ(shader.SetBitmapToSwap(same.Get()), 1);
    // 4x8 does not match the owner's 4x4. The refusal returns 0 and leaves the earlier swap bitmap
    // in place.
    EXPECT_EQ(shader.SetBitmapToSwap(tall.Get()), 0);
    EXPECT_EQ(shader.BitmapToSwap(), same.Get());
    // A bitmap without an image has no size to conflict with and is accepted. Null is accepted too
    // and clears the swap.
    EXPECT_EQ(shader.SetBitmapToSwap(blank.Get()), 1);
    EXPECT_EQ(shader.SetBitmapToSwap(nullptr), 1);
    EXPECT_EQ(shader.BitmapToSwap(), nullptr);
}

}  // namespace c_plug_bitmap_render_test
