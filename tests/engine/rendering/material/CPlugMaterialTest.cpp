/*
 * Covers how a material keeps one entry per render device and quality, picks the entry the current
 * device supports, and fills entries either from shaders added directly or from a replay
 * definition. Shaders can arrive ready or be loaded from a fid; since loads yield no node here,
 * the load tests check what a failed load leaves behind. Further tests cover queries that run over
 * all shaders of a material, the exclusive link between a material and a custom material, and the
 * claiming of a tree. Reference counts serve to show when a material has let go of a node.
 */
#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderCubeMap.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderScene3d.h"
#include "engine/rendering/bitmap/CPlugBitmapRenderWater.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/material/CPlugMaterialCustom.h"
#include "engine/rendering/CPlugVisualIndexedTriangles.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/shader/CPlugBitmapAddress.h"
#include "engine/rendering/shader/CPlugShaderApply.h"
#include "engine/rendering/shader/CPlugShaderPass.h"
#include "engine/resources/system/CSystemFid.h"

#include "MaterialFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace c_plug_material_test {

using material_fixtures::ModelledMaterial;

// Adds one bitmap for each class id, zero included, so a test chooses through the ids how many
// renders the definition asks for. Paths and flags are the same for all callers.
MaterialRenderDefinition MakeDefinition(u32 deviceWord, const std::vector<u32>& renderClassIds)
{
    MaterialRenderDefinition definition;
    definition.SetShaderPaths("Media\\Shader\\Water.Shader.Gbx", "Media\\Shader\\Water.Shader.Gbx");
    definition.SetShaderFlags(0x00800000u);
    definition.SetShaderRenderDeviceWord(deviceWord);
    for (u32 classId : renderClassIds) {
        MaterialRenderBitmapDefinition bitmap;
        bitmap.samplerName = "Sampler";
        bitmap.renderClassId = classId;
        definition.AppendBitmap(bitmap);
    }
    return definition;
}

// Builds a complete key, so that device, sub-device and quality are checked together in one
// comparison.
UPlugRenderDevice Device(EPlugRenderDevice device, u32 subDevice, EPlugRenderQuality quality)
{
    return UPlugRenderDevice{device, subDevice, quality};
}


TEST(CPlugMaterial, NewMaterialIsEmptyConcrete)
{
    // The reference takes over the newly created node and releases it when the test ends.
    CMwNodRef<CMwNod> node(CPlugMaterial::MwNewCPlugMaterial());
    auto* material = dynamic_cast<CPlugMaterial*>(node.Get());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->SurfaceMaterialId(), EPlugSurfaceMaterialId_Concrete);
    EXPECT_EQ(material->DeviceMaterialCount(), 0u);
    EXPECT_EQ(material->GetSupportedDeviceMatIndex(), InvalidEngineIndex);
    EXPECT_EQ(material->GetSupportedShader(), nullptr);
    // With no device materials there is nothing left to load, so both calls report success, while
    // the lookups above report an invalid index and a null shader.
    EXPECT_EQ(material->AreAllShadersLoaded(), 1);
    EXPECT_EQ(material->ShaderLoadAll(), 1);
    EXPECT_EQ(material->ModelMaterial(), nullptr);
    EXPECT_EQ(material->CustomMaterial(), nullptr);

    material->SetSurfaceMaterialId(EPlugSurfaceMaterialId_Ice);
    EXPECT_EQ(material->SurfaceMaterialId(), EPlugSurfaceMaterialId_Ice);
}

TEST(CPlugMaterial, ShaderAddKeepsDevicesSortedAndUnique)
{
    CPlugMaterial material;
    auto a = MakeMwNod<CPlugShaderApply>();
    auto b = MakeMwNod<CPlugShaderApply>();
    auto c = MakeMwNod<CPlugShaderApply>();
    EXPECT_EQ(material.ShaderAdd(nullptr, PlugRenderDevice_PC1, PlugRenderQuality_High), 0);
    EXPECT_EQ(material.ShaderAdd(a.Get(), PlugRenderDevice_PC1, PlugRenderQuality_High), 1);
    EXPECT_EQ(material.ShaderAdd(b.Get(), PlugRenderDevice_PC0, PlugRenderQuality_VLow), 1);
    // The result tells whether an entry was added, not whether the shader was accepted: 0 here,
    // yet c replaces a under the existing key. A null shader also gives 0 but changes nothing.
    EXPECT_EQ(material.ShaderAdd(c.Get(), PlugRenderDevice_PC1, PlugRenderQuality_High), 0);

    ASSERT_EQ(material.DeviceMaterialCount(), 2u);
    const auto& devices = material.DeviceMaterials();
    // The entry for PC0 was added second but sorts first, so an index is only good until the next
    // add.
    EXPECT_EQ(devices[0].renderDevice, Device(PlugRenderDevice_PC0, 0, PlugRenderQuality_VLow));
    EXPECT_EQ(devices[1].renderDevice, Device(PlugRenderDevice_PC1, 0, PlugRenderQuality_High));
    EXPECT_EQ(devices[0].ActiveShader(), b.Get());
    EXPECT_EQ(devices[1].ActiveShader(), c.Get());
    // Only the test's own reference is left, so the replaced shader was released.
    EXPECT_EQ(a->RefCount(), 1u);

    // Starting at 99, a value no entry has, shows that the index was really written.
    u32 index = 99;
    EXPECT_EQ(material.DoesContainShader(c.Get(), &index), 1);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(material.DoesContainShader(a.Get(), &index), 0);
    EXPECT_EQ(material.DoesContainShader(nullptr, nullptr), 0);
}

TEST(CPlugMaterial, ShaderAddTakesTheShaderLoadableFid)
{
    auto loadable = MakeMwNod<CSystemFid>();
    auto own = MakeMwNod<CSystemFid>();
    own->SetLoadableFid(loadable.Get());
    auto shader = MakeMwNod<CPlugShaderApply>();
    shader->SetFid(own.Get());
    CPlugMaterial material(shader.Get());
    ASSERT_EQ(material.DeviceMaterialCount(), 1u);
    const CPlugMaterial::SDeviceMat& device = material.DeviceMaterials()[0];
    // Both source slots get the loadable fid behind the shader's own fid, not the own fid itself.
    // The active source stays null, because the shader was handed over rather than loaded.
    EXPECT_EQ(device.ShaderSourceAt(0), loadable.Get());
    EXPECT_EQ(device.ShaderSourceAt(1), loadable.Get());
    EXPECT_EQ(device.ActiveShaderSource(), nullptr);
    EXPECT_EQ(device.LoadedShaderAt(0), nullptr);
    EXPECT_THROW(static_cast<void>(device.ShaderSourceAt(2)), std::out_of_range);
    // The shader passed in is usable at once, although slot 0 of the loaded shaders is empty.
    EXPECT_EQ(material.GetSupportedShader(), shader.Get());
}

TEST(CPlugMaterial, SupportedDeviceIndex)
{
    auto shader = MakeMwNod<CPlugShaderApply>();
    CPlugMaterial pair;
    pair.ShaderAdd(shader.Get(), PlugRenderDevice_PC0, PlugRenderQuality_VLow);
    pair.ShaderAdd(shader.Get(), PlugRenderDevice_PC3, PlugRenderQuality_VHigh);
    // Both entries are supported, and the higher one is taken.
    EXPECT_EQ(pair.GetSupportedDeviceMatIndex(), 1u);

    // Every device material above the supported device: the first.
    CPlugMaterial above;
    // The word stands for device 3, sub-device 5, quality 0. The sub-device puts the only entry
    // above what is supported, and index 0 is returned instead of an invalid one.
    above.SetReplayRenderDefinition(MakeDefinition(0x00030500u, {CPlugBitmapRenderWater::MwClassId}));
    ASSERT_EQ(above.DeviceMaterialCount(), 1u);
    EXPECT_EQ(above.GetSupportedDeviceMatIndex(), 0u);

    CPlugMaterial three;
    three.ShaderAdd(shader.Get(), PlugRenderDevice_PC0, PlugRenderQuality_VLow);
    three.ShaderAdd(shader.Get(), PlugRenderDevice_PC2, PlugRenderQuality_High);
    three.ShaderAdd(shader.Get(), PlugRenderDevice_PC1, PlugRenderQuality_Low);
    // Sorting gives PC0, PC1, PC2, so the best entry is at index 2 although it was added second.
    EXPECT_EQ(three.GetSupportedDeviceMatIndex(), 2u);
}

TEST(CPlugMaterial, ReplayRenderDeviceWord)
{
    CPlugMaterial material;
    // The word packs device, sub-device and quality in its three low bytes: 0x00030104 gives
    // device 3, sub-device 1 and quality 4, which the comparison below names PC3, 1 and VHigh.
    material.SetReplayRenderDefinition(MakeDefinition(0x00030104u, {CPlugBitmapRenderWater::MwClassId}));
    ASSERT_EQ(material.DeviceMaterialCount(), 1u);
    EXPECT_EQ(material.DeviceMaterials()[0].renderDevice, Device(PlugRenderDevice_PC3, 1, PlugRenderQuality_VHigh));
    // A copy, so that the later calls cannot change what they are compared with.
    const MaterialRenderDefinition accepted = material.ReplayRenderDefinition();

    // The first word has device 4 and the second quality 5, each one past the highest value
    // accepted above. A refused definition leaves both the entry and the stored definition as they
    // were.
    for (u32 rejected : {0x00040000u, 0x00000005u}) {
        material.SetReplayRenderDefinition(MakeDefinition(rejected, {CPlugBitmapRenderWater::MwClassId}));
        ASSERT_EQ(material.DeviceMaterialCount(), 1u) << std::hex << rejected;
        EXPECT_EQ(material.DeviceMaterials()[0].renderDevice,
                  Device(PlugRenderDevice_PC3, 1, PlugRenderQuality_VHigh));
        EXPECT_EQ(material.ReplayRenderDefinition(), accepted);
    }
}

TEST(CPlugMaterial, ReplayRenderBuildsOnePassPerRender)
{
    CPlugMaterial material;
    material.SetReplayRenderDefinition(
        MakeDefinition(0, {0, CPlugBitmapRenderWater::MwClassId, CPlugBitmapRenderScene3d::MwClassId}));
    ASSERT_EQ(material.DeviceMaterialCount(), 1u);
    CPlugShader* shader = material.GetSupportedShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(dynamic_cast<CPlugShaderApply*>(shader), nullptr);
    EXPECT_EQ(shader->ArchiveFlags(), 0x00800000u);
    // Three bitmaps give two passes, because a class id of zero asks for no render. The stored
    // definition still keeps all three, as the last check shows.
    ASSERT_EQ(shader->GetPassToRenderCount(), 2u);

    CPlugBitmap* bitmap = nullptr;
    CPlugBitmapAddress* address = nullptr;
    CPlugBitmapRender* water = shader->FindBitmapRenderByClassId(CPlugBitmapRenderWater::MwClassId, &bitmap, &address);
    ASSERT_NE(water, nullptr);
    // The out-parameters lead to the objects of the same pass: the address is the first one
    // rendered before the shader, it points back to that shader, and its bitmap has no image
    // because its pixels come from a render.
    EXPECT_EQ(address, shader->GetRenderBeforeAt(0));
    EXPECT_EQ(address->Shader(), shader);
    EXPECT_EQ(address->TextureCoordinateSet(), 0u);
    EXPECT_EQ(bitmap->Image(), nullptr);
    EXPECT_EQ(bitmap->PixelUpdateKind(), CPlugBitmap::PixelUpdate_Render);
    EXPECT_NE(shader->FindBitmapRenderByClassId(CPlugBitmapRenderScene3d::MwClassId, nullptr, nullptr), nullptr);
    EXPECT_EQ(material.ReplayRenderDefinition().Bitmaps().size(), 3u);
}

TEST(CPlugMaterial, ReplayRenderClassIdsDecideTheResult)
{
    // Expected outcome for a list of class ids. When stored is false, passCount is not looked at.
    struct Case {
        std::vector<u32> classIds;
        bool stored;
        u32 passCount;  // 0: no device material
    };
    const Case cases[] = {
        {{0}, true, 0},
        {{0x09088000u}, true, 1},
        {{0x09086000u, 0x0A01D000u}, true, 2},
        {{0x09089000u}, false, 0},
        {{0x09087000u, 0x12345000u}, false, 0},
    };
    auto previous = MakeMwNod<CPlugShaderApply>();
    for (const Case& c : cases) {
        CPlugMaterial material;
        // An entry already in place tells the outcomes apart: a refused definition keeps it, an
        // accepted one removes it.
        material.ShaderAdd(previous.Get(), PlugRenderDevice_PC0, PlugRenderQuality_VLow);
        const MaterialRenderDefinition definition = MakeDefinition(0x00030004u, c.classIds);
        material.SetReplayRenderDefinition(definition);
        // Refusal applies to the definition as a whole: nothing is stored, no part of it is built,
        // and the earlier shader stays active.
        if (!c.stored) {
            EXPECT_EQ(material.ReplayRenderDefinition(), MaterialRenderDefinition{});
            ASSERT_EQ(material.DeviceMaterialCount(), 1u);
            EXPECT_EQ(material.DeviceMaterials()[0].ActiveShader(), previous.Get());
            continue;
        }
        EXPECT_EQ(material.ReplayRenderDefinition(), definition);
        // Accepted but without any render, the definition is stored and the old entry is removed
        // with nothing to take its place.
        if (c.passCount == 0) {
            EXPECT_EQ(material.DeviceMaterialCount(), 0u);
            continue;
        }
        // The earlier entry was for PC0 and this one is for PC3, so a count of 1 means the list
        // was replaced, not added to.
        ASSERT_EQ(material.DeviceMaterialCount(), 1u);
        EXPECT_EQ(material.DeviceMaterials()[0].ActiveShader()->GetPassToRenderCount(), c.passCount);
    }
}

TEST(CPlugMaterial, ReplayRenderWithoutBitmapsEmptiesTheDevices)
{
    auto shader = MakeMwNod<CPlugShaderApply>();
    CPlugMaterial material(shader.Get());
    // Device 9 and quality 9 are beyond the limits that get a word refused when there are bitmaps.
    // With none, the definition is stored all the same and the device list is emptied.
    const MaterialRenderDefinition definition = MakeDefinition(0x00090009u, {});
    material.SetReplayRenderDefinition(definition);
    EXPECT_EQ(material.DeviceMaterialCount(), 0u);
    EXPECT_EQ(material.ReplayRenderDefinition(), definition);
    // Back to the test's own reference, so emptying the list released the shader.
    EXPECT_EQ(shader->RefCount(), 1u);
}

TEST(CPlugMaterial, DoesContainNullMatchesAMaterialWithoutActiveShader)
{
    CPlugMaterial material;
    auto shader = MakeMwNod<CPlugShaderApply>();
    material.ShaderAdd(shader.Get(), PlugRenderDevice_PC0, PlugRenderQuality_VLow);
    EXPECT_EQ(material.DoesContainShader(nullptr, nullptr), 0);

    auto fid = MakeMwNod<CSystemFid>();
    shader->SetFid(fid.Get());
    // The shader had no fid when it was added for PC0 but has one now, so only this second entry
    // has a source to load from.
    material.ShaderAdd(shader.Get(), PlugRenderDevice_PC1, PlugRenderQuality_VLow);
    // Loading replaces the active shader by the file's node, which the
    // node loader never yields.
    EXPECT_EQ(material.ShaderLoadAll(), 0);
    u32 index = 99;
    EXPECT_EQ(material.DoesContainShader(nullptr, &index), 1);
    // The first entry had nothing to load and keeps its active shader, so the first entry without
    // one is at index 1. That is also the supported entry, hence the null from GetSupportedShader
    // below.
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(material.DeviceMaterials()[0].LoadedShaderAt(1), shader.Get());
    EXPECT_EQ(material.GetSupportedShader(), nullptr);
}

TEST(CPlugMaterial, AggregateQueriesVisitEveryLoadedShader)
{
    auto plain = MakeMwNod<CPlugShaderApply>();
    auto rich = MakeMwNod<CPlugShaderApply>();
    rich->Requirement().SetTextureCoordinateCount(3);
    rich->Requirement().SetRequiresVertexColor(true);
    rich->Requirement().SetRequiresSecondTangent(true);
    // Switched off on both shaders so that the geometry query can report no normal, and so that
    // the later check has something to turn back on.
    rich->Requirement().SetRequiresVertexNormal(false);
    plain->Requirement().SetRequiresVertexNormal(false);
    CPlugMaterial material;
    material.ShaderAdd(plain.Get(), PlugRenderDevice_PC0, PlugRenderQuality_VLow);
    material.ShaderAdd(rich.Get(), PlugRenderDevice_PC2, PlugRenderQuality_VLow);

    EXPECT_EQ(material.AllShadersGetTexCoordMaxCount(), 3u);
    EXPECT_EQ(material.AreAllShadersLoaded(), 1);
    // Neither 0 nor 1, so a result that was not written would show.
    int first = 7;
    int second = 7;
    material.AllShadersGetNeedTangents(first, second);
    EXPECT_EQ(first, 0);
    // One shader needing the second tangent is enough for the whole material; likewise the
    // coordinate count above is the largest found, 3.
    EXPECT_EQ(second, 1);

    SPlugVDcls declarations;
    // Required beforehand to show that the query overwrites the declarations instead of adding to
    // them. Texture coordinates are not reported even though one shader uses three sets.
    declarations.Require(EPlugVDcl_TexCoord0);
    material.AllShadersGetGeometryRequirement(declarations);
    EXPECT_FALSE(declarations.Requires(EPlugVDcl_TexCoord0));
    EXPECT_FALSE(declarations.Requires(EPlugVDcl_Normal));
    EXPECT_TRUE(declarations.Requires(EPlugVDcl_Color0));
    EXPECT_FALSE(declarations.Requires(EPlugVDcl_TangentU));
    EXPECT_TRUE(declarations.Requires(EPlugVDcl_TangentV));

    // Unlike the queries above, this changes the shaders: it switches the normal requirement on in
    // both. It has to run after the check that no normal is required.
    material.AllShadersCheckGeometryRequirement();
    EXPECT_TRUE(plain->RequiresVertexNormal());
    EXPECT_TRUE(rich->RequiresVertexNormal());

    CPlugMaterial::SItAllShader it;
    std::vector<CPlugShader*> visited;
    while (material.AllShadersHaveNext(it)) {
        visited.push_back(material.AllShadersGetNextShader(it));
    }
    // The iterator walks two slots in each device material, so each shader comes up twice: 2
    // entries * 2 slots = 4 visits. Code that counts or edits through it has to allow for repeats.
    EXPECT_EQ(visited, (std::vector<CPlugShader*>{plain.Get(), plain.Get(), rich.Get(), rich.Get()}));
}

TEST(CPlugMaterial, CustomMaterialLinksToOneMaterial)
{
    auto custom = MakeMwNod<CPlugMaterialCustom>();
    CPlugMaterial first;
    CPlugMaterial second;
    first.SetMaterialCustom(custom.Get());
    EXPECT_EQ(first.CustomMaterial(), custom.Get());
    EXPECT_EQ(custom->FidParameters().Count(), 1u);

    second.SetMaterialCustom(custom.Get());
    // The custom material is already linked to first, so the call has no effect on either side. To
    // move it, the old owner must let go first, as done below.
    EXPECT_EQ(second.CustomMaterial(), nullptr);
    EXPECT_EQ(first.CustomMaterial(), custom.Get());

    first.SetMaterialCustom(nullptr);
    second.SetMaterialCustom(custom.Get());
    EXPECT_EQ(second.CustomMaterial(), custom.Get());
}

TEST(CPlugMaterial, DestructionUnlinksTheCustomMaterial)
{
    auto custom = MakeMwNod<CPlugMaterialCustom>();
    {
        CPlugMaterial doomed;
        doomed.SetMaterialCustom(custom.Get());
        // One reference is the test's and one the material's; after the block only the test's is
        // left.
        EXPECT_EQ(custom->RefCount(), 2u);
    }
    EXPECT_EQ(custom->RefCount(), 1u);
    CPlugMaterial next;
    // This would be refused, as for any custom material still linked elsewhere, if the destructor
    // had only dropped its reference and not cleared the link.
    next.SetMaterialCustom(custom.Get());
    EXPECT_EQ(next.CustomMaterial(), custom.Get());
}

TEST(CPlugMaterial, ModelledMaterialLoadsWithItsCustomMaterial)
{
    auto model = MakeMwNod<CPlugMaterial>();
    auto modelFid = MakeMwNod<CSystemFid>();
    model->SetFid(modelFid.Get());
    ModelledMaterial material;
    material.SetModelMaterial(model.Get());
    auto custom = MakeMwNod<CPlugMaterialCustom>();
    material.SetMaterialCustom(custom.Get());

    auto shaderFid = MakeMwNod<CSystemFid>(EAssetType::PlugShader);
    auto shader = MakeMwNod<CPlugShaderApply>();
    shader->SetFid(shaderFid.Get());
    material.ShaderAdd(shader.Get(), PlugRenderDevice_PC0, PlugRenderQuality_VLow);
    // Taken before loading, because a load for a modelled material with a custom one must close
    // any parameter scope it opens, even when it yields no shader.
    const u32 scopes = CSystemFidParameters::ActiveScopeCount();
    EXPECT_EQ(material.ShaderLoadAll(), 0);
    EXPECT_EQ(CSystemFidParameters::ActiveScopeCount(), scopes);
    // The active source records the fid the load was tried with, although no shader came out of
    // it.
    EXPECT_EQ(material.DeviceMaterials()[0].ActiveShaderSource(), shaderFid.Get());
}

TEST(CPlugMaterial, ModifyTreeBeforeOptimClaimsTheTree)
{
    CMwNodRef<CPlugMaterial> material = MakeMwNod<CPlugMaterial>();
    CMwNodRef<CPlugTree> tree = MakeMwNod<CPlugTree>();
    CMwNodRef<CPlugShader> shader = MakeMwNod<CPlugShaderApply>();
    CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeMwNod<CPlugVisualIndexedTriangles>();
    tree->SetVisual(visual.Get(), shader.Get(), nullptr, 0);  // a tree without a shader takes no material
    material->ModifyTreeBeforeOptim(tree.Get());
    // The claim is visible from the tree, which now names this material as its own.
    EXPECT_EQ(tree->Material(), material.Get());
    material->ModifyTreeBeforeOptim(nullptr);  // nothing to claim
}

}  // namespace c_plug_material_test
