/*
 * Checks how shaders, passes and bitmap addresses are tied together. Adding a pass gives it a
 * pointer back to the shader and an index, and an address put into that pass takes the same
 * shader. Lookups then walk from a pass to its first address, on to the bitmap and from there to
 * its render or image. Changing calls set two dirty states, so some tests clear them with
 * SetDirty(0, 0) first to see whether a later call sets them again.
 */
#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderCamera.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderScene3d.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderWater.h"
#include "engine/rendering/shader/CPlugBitmapAddress.h"
#include "engine/rendering/shader/CPlugShader.h"
#include "engine/rendering/shader/CPlugShaderApply.h"
#include "engine/rendering/shader/CPlugShaderGeneric.h"
#include "engine/rendering/shader/CPlugShaderPass.h"
#include "engine/resources/system/CSystemFid.h"
#include "engine/resources/system/CSystemPackDesc.h"

#include "engine/rendering/RenderResourceFixtures.h"

#include <gtest/gtest.h>

#include <bit>

namespace c_plug_shader_test {

using render_resource_fixtures::MakeImage;

// A pass whose single address shows a bitmap with the given render (or a
// plain bitmap without one).
CMwNodRef<CPlugShaderPass> MakePassWithRender(CPlugBitmapRender* render)
{
    // The local references end with this function, so the returned pass has to keep the address,
    // and the address the bitmap, for the lookups in the tests to work.
    auto bitmap = MakeMwNod<CPlugBitmap>();
    if (render != nullptr) {
        bitmap->SetPixelUpdate(CPlugBitmap::PixelUpdate_Render, render);
    }
    auto address = MakeMwNod<CPlugBitmapAddress>();
    // No shader is given, as the pass made here belongs to none yet.
    address->CreateBitmapAddress(nullptr, bitmap.Get(), 0);
    auto pass = MakeMwNod<CPlugShaderPass>();
    pass->AddBitmapAddress(address.Get());
    return pass;
}


TEST(CPlugShader, NewShaderRequiresNormalsOnly)
{
    CPlugShader shader;
    EXPECT_EQ(shader.RequiredTexCoordCount(), 0u);
    EXPECT_TRUE(shader.RequiresVertexNormal());
    EXPECT_FALSE(shader.RequiresVertexColor());
    EXPECT_FALSE(shader.RequiresGeneratedTexCoords());
    EXPECT_FALSE(shader.IsDirty());
    EXPECT_EQ(shader.ArchiveFlags(), 0u);

    // Clearing the flag takes effect at once, but CheckGeometryRequirement puts it back: a plain
    // shader needs normals whatever was set before.
    shader.Requirement().SetRequiresVertexNormal(false);
    EXPECT_FALSE(shader.RequiresVertexNormal());
    shader.CheckGeometryRequirement();
    EXPECT_TRUE(shader.RequiresVertexNormal());

    // The second tangent shows up in two queries, light and generated texture coordinates, while
    // the shadow query stays false.
    shader.Requirement().SetRequiresSecondTangent(true);
    EXPECT_TRUE(shader.RequiresLightTexCoords());
    EXPECT_FALSE(shader.RequiresShadowTexCoords());
    EXPECT_TRUE(shader.RequiresGeneratedTexCoords());

    CPlugShader::SRequirement a;
    CPlugShader::SRequirement b;
    EXPECT_EQ(a, b);
    b.SetTextureCoordinateCount(2);
    EXPECT_NE(a, b);
}

TEST(CPlugShader, AddPassIgnoresNullAndDuplicates)
{
    CPlugShader shader;
    // A null pass is dropped before anything changes, so the count stays 0 and the shader is not
    // marked dirty.
    shader.AddPass(nullptr);
    EXPECT_EQ(shader.GetPassToRenderCount(), 0u);
    EXPECT_FALSE(shader.IsDirty());

    auto first = MakeMwNod<CPlugShaderPass>();
    auto second = MakeMwNod<CPlugShaderPass>();
    shader.AddPass(first.Get());
    EXPECT_TRUE(shader.IsDirty());
    EXPECT_TRUE(shader.IsVisionDirty());
    // Clear what the first add set; otherwise a duplicate add that wrongly marks the shader dirty
    // would go unseen.
    shader.SetDirty(0, 0);
    shader.AddPass(first.Get());
    EXPECT_FALSE(shader.IsDirty());
    shader.AddPass(second.Get());

    ASSERT_EQ(shader.GetPassToRenderCount(), 2u);
    EXPECT_EQ(shader.GetPassToRender(0), first.Get());
    // With two passes the valid indices are 0 and 1. Index 2 is one past the end and gives null.
    EXPECT_EQ(shader.GetPassToRender(2), nullptr);
    EXPECT_EQ(first->Shader(), &shader);
    EXPECT_EQ(second->PassIndex(), 1u);
    // One reference is the local one and the other is the shader's. A duplicate add that took
    // another would make this 3.
    EXPECT_EQ(first->RefCount(), 2u);
}

TEST(CPlugShader, RemovePassesUnbindsAddressesAndRenumbers)
{
    CPlugShader shader;
    auto pass = MakeMwNod<CPlugShaderPass>();
    auto bitmap = MakeMwNod<CPlugBitmap>();
    auto bound = MakeMwNod<CPlugBitmapAddress>();
    bound->CreateBitmapAddress(nullptr, bitmap.Get(), 3);
    CPlugShader other;
    auto foreign = MakeMwNod<CPlugBitmapAddress>();
    foreign->CreateBitmapAddress(&other, bitmap.Get(), 1);

    shader.AddPass(pass.Get());
    pass->AddBitmapAddress(bound.Get());
    EXPECT_EQ(bound->Shader(), &shader);
    EXPECT_EQ(bound->TextureCoordinateSet(), 3u);
    // Appended to a pass that has a shader: bound to it too.
    pass->AddBitmapAddress(foreign.Get());
    EXPECT_EQ(foreign->Shader(), &shader);
    // Bind the address to the other shader again while it still sits in this pass, so pass and
    // address now name different shaders.
    foreign->CreateBitmapAddress(&other, bitmap.Get(), 1);

    shader.SetDirty(0, 0);
    shader.RemovePasses();
    EXPECT_EQ(shader.GetPassToRenderCount(), 0u);
    EXPECT_TRUE(shader.IsDirty());
    EXPECT_TRUE(shader.IsVisionDirty());
    EXPECT_EQ(pass->Shader(), nullptr);
    // Unbinding clears the shader pointer and leaves the bitmap and coordinate set 3 in place. An
    // address bound to another shader is skipped, or the removal would break a link that is not
    // its own.
    EXPECT_EQ(bound->Shader(), nullptr);
    EXPECT_EQ(bound->Bitmap(), bitmap.Get());
    EXPECT_EQ(bound->TextureCoordinateSet(), 3u);
    EXPECT_EQ(foreign->Shader(), &other);

    // Numbering starts over at 0 instead of going on from the removed pass.
    auto next = MakeMwNod<CPlugShaderPass>();
    shader.AddPass(next.Get());
    EXPECT_EQ(next->PassIndex(), 0u);
}

TEST(CPlugShader, DestroyingTheShaderDetachesItsPasses)
{
    auto pass = MakeMwNod<CPlugShaderPass>();
    auto address = MakeMwNod<CPlugBitmapAddress>();
    {
        // The inner scope ends the shader's life before that of the pass and address. Without the
        // detach in its destruction, both would be left pointing at a dead object.
        CPlugShader shader;
        shader.AddPass(pass.Get());
        pass->AddBitmapAddress(address.Get());
    }
    EXPECT_EQ(pass->Shader(), nullptr);
    EXPECT_EQ(address->Shader(), nullptr);
    EXPECT_EQ(pass->RefCount(), 1u);
}

TEST(CPlugShaderPass, AddressListKeepsOrderAndIgnoresDuplicates)
{
    CPlugShaderPass pass;
    EXPECT_EQ(pass.FirstBitmapAddress(), nullptr);
    auto a = MakeMwNod<CPlugBitmapAddress>();
    auto b = MakeMwNod<CPlugBitmapAddress>();
    auto c = MakeMwNod<CPlugBitmapAddress>();
    pass.AddBitmapAddress(nullptr);
    pass.AddBitmapAddress(a.Get());
    pass.AddBitmapAddress(b.Get());
    // The second add of a is ignored and does not move it to the end: the list stays a, b, c.
    pass.AddBitmapAddress(a.Get());
    pass.AddBitmapAddress(c.Get());
    EXPECT_EQ(pass.BitmapAddressCount(), 3u);
    pass.RemoveBitmapAddress(a.Get());
    EXPECT_EQ(pass.FirstBitmapAddress(), b.Get());
    // Removing an address that is no longer in the list changes nothing, so the count stays 2.
    pass.RemoveBitmapAddress(a.Get());
    EXPECT_EQ(pass.BitmapAddressCount(), 2u);
    EXPECT_EQ(a->RefCount(), 1u);
}

TEST(CPlugShader, RenderBeforeEntriesAreFirstAddresses)
{
    CPlugShader shader;
    auto empty = MakeMwNod<CPlugShaderPass>();
    auto water = MakeMwNod<CPlugBitmapRenderWater>();
    auto withRender = MakePassWithRender(water.Get());
    shader.AddPass(empty.Get());
    shader.AddPass(withRender.Get());
    // A pass counts as an entry even without an address, so entry and pass indices agree. Null at
    // 0 means an empty pass, while null at 2 means out of range; compare with the count to tell
    // them apart.
    EXPECT_EQ(shader.GetRenderBeforeCount(), 2u);
    EXPECT_EQ(shader.GetRenderBeforeAt(0), nullptr);
    EXPECT_EQ(shader.GetRenderBeforeAt(1), withRender->FirstMutableBitmapAddress());
    EXPECT_EQ(shader.GetRenderBeforeAt(2), nullptr);
}

TEST(CPlugShader, FindBitmapRenderByClassIdTakesTheFirstMatchInPassOrder)
{
    CPlugShader shader;
    auto plain = MakePassWithRender(nullptr);
    auto camera = MakeMwNod<CPlugBitmapRenderCamera>();
    auto scene = MakeMwNod<CPlugBitmapRenderScene3d>();
    auto water = MakeMwNod<CPlugBitmapRenderWater>();
    auto cameraPass = MakePassWithRender(camera.Get());
    auto scenePass = MakePassWithRender(scene.Get());
    auto waterPass = MakePassWithRender(water.Get());
    auto empty = MakeMwNod<CPlugShaderPass>();
    // The plain and empty passes come first, so the search must step over a bitmap without a
    // render and a pass without an address before it can match.
    for (CPlugShaderPass* pass : {plain.Get(), empty.Get(), cameraPass.Get(), scenePass.Get(), waterPass.Get()}) {
        shader.AddPass(pass);
    }

    CPlugBitmap* bitmap = nullptr;
    CPlugBitmapAddress* address = nullptr;
    EXPECT_EQ(shader.FindBitmapRenderByClassId(0x0A01D000u, &bitmap, &address), scene.Get());
    EXPECT_EQ(address, scenePass->FirstMutableBitmapAddress());
    EXPECT_EQ(bitmap, address->Bitmap());

    EXPECT_EQ(shader.FindBitmapRenderByClassId(0x09089000u, nullptr, nullptr), camera.Get());
    // The camera answers to two ids, so matching is wider than comparing one id per object. Null
    // outputs are accepted when just the render is wanted.
    EXPECT_EQ(shader.FindBitmapRenderByClassId(0x09086000u, nullptr, nullptr), camera.Get());
    EXPECT_EQ(shader.FindBitmapRenderByClassId(0x09087000u, nullptr, nullptr), water.Get());

    CPlugBitmap sentinel;
    // Start from a non-null bitmap, to show that a failed search leaves the outputs as they were
    // instead of clearing them.
    CPlugBitmap* untouchedBitmap = &sentinel;
    CPlugBitmapAddress* untouchedAddress = nullptr;
    EXPECT_EQ(shader.FindBitmapRenderByClassId(0x09088000u, &untouchedBitmap, &untouchedAddress), nullptr);
    EXPECT_EQ(untouchedBitmap, &sentinel);
    EXPECT_EQ(untouchedAddress, nullptr);
}

TEST(CPlugShader, RenderBeforeEntryMatchesThePackOfItsImage)
{
    auto packFid = MakeMwNod<CSystemFid>();
    CSystemPackDesc pack;
    pack.SetSourceFid(packFid.Get());

    CPlugShader shader;
    auto pass = MakePassWithRender(nullptr);
    shader.AddPass(pass.Get());
    // The chain is filled one link at a time: no image, an image without a fid, then the pack's
    // own fid, and only that last step gives 1. Index 1 lies past the single entry and gives 0.
    EXPECT_EQ(shader.RenderBeforeEntryMatchesPackDesc(0, pack), 0);

    const auto image = MakeImage(2, 2, CPlugFileImg::EFormat_BGRA8);
    pass->FirstMutableBitmapAddress()->Bitmap()->SetImage(image.Get());
    EXPECT_EQ(shader.RenderBeforeEntryMatchesPackDesc(0, pack), 0);
    image->SetFid(packFid.Get());
    EXPECT_EQ(shader.RenderBeforeEntryMatchesPackDesc(0, pack), 1);
    EXPECT_EQ(shader.RenderBeforeEntryMatchesPackDesc(1, pack), 0);
}

TEST(CPlugShaderGeneric, SetMaterialCopiesAndMarksDirty)
{
    CPlugShaderGeneric shader;
    // Comparing bits makes the check exact; it would also tell 0.0 from -0.0 on the next line.
    EXPECT_EQ(std::bit_cast<u32>(shader.Material().lightPower), std::bit_cast<u32>(20.0f));
    EXPECT_EQ(std::bit_cast<u32>(shader.Material().extraColor.x), 0u);
    CPlugShaderGeneric::SMaterial material;
    material.finalColor.w = 0.25f;
    shader.SetMaterial(material);
    EXPECT_EQ(std::bit_cast<u32>(shader.Material().finalColor.w), std::bit_cast<u32>(0.25f));
    EXPECT_TRUE(shader.IsDirty());
    EXPECT_TRUE(shader.IsVisionDirty());
}

TEST(CPlugShaderApply, DefaultsAndLayers)
{
    CMwNodRef<CMwNod> node(CPlugShaderApply::MwNewCPlugShaderApply());
    EXPECT_EQ(node->RefCount(), 1u);
    auto* shader = dynamic_cast<CPlugShaderApply*>(node.Get());
    // Stop here if the cast fails, since the lines below dereference the pointer.
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->PrimaryAlphaReference(), 127);
    EXPECT_EQ(shader->SecondaryAlphaReference(), 127);
    EXPECT_EQ(std::bit_cast<u32>(shader->DefaultApplyValue()), std::bit_cast<u32>(1.0f));
    EXPECT_EQ(shader->TextureOperationConstant().value, 0x01010101u);

    auto pass = MakeMwNod<CPlugShaderPass>();
    shader->AddPass(pass.Get());
    // RemoveLayers empties the pass list as well, and the pass loses its shader just as it does
    // with RemovePasses.
    shader->RemoveLayers();
    EXPECT_EQ(shader->GetPassToRenderCount(), 0u);
    EXPECT_EQ(pass->Shader(), nullptr);
}

}  // namespace c_plug_shader_test
