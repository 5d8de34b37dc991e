/*
 * Checks how the render definition of a water material is gathered from a pack: from the material
 * to its model, on to the shader chosen for the device, and to the bitmaps bound by name.
 * RenderSpec describes one test pack, and its default values give a complete water material. The
 * failure tests change one field each, so a missing definition points to that field.
 * ReadBitmapFile is also tested alone, and a final test goes through the material archive.
 */
#include "format/archive/ids/PlugIds.h"
#include "format/assets/material/InstalledMaterialArchive.h"
#include "format/assets/material/MaterialRenderDefinitionReader.h"
#include "format/assets/material/PlugMaterialGbx.h"
#include "format/assets/material/ShaderApplyFile.h"
#include "support/assets/MaterialFiles.h"
#include "support/gbx/GbxWriter.h"
#include "support/pack/OpenedPack.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace material_render_definition_test {

using namespace DodoFormat;

using namespace materialtest;

std::optional<MaterialRenderDefinition> Render(const RenderSpec& spec)
{
    // The pack name has to agree with the one RenderPack and InFolder work with, since the lookup
    // uses a full path.
    auto opened = testpack::OpenPack(RenderPack(spec), "Stadium");
    EXPECT_TRUE(opened);
    if (!opened) {
        return std::nullopt;
    }
    return LoadMaterialRenderDefinition(opened->pack, InFolder("Water.Material.Gbx").c_str());
}

TEST(MaterialRenderDefinitionTest, DeviceKeyFormula)
{
    // The low half moves up unchanged and the high half moves down with its two bytes swapped:
    // 0x0403 and 0x0201 become 0x0201 and 0x0304.
    EXPECT_EQ(MaterialDeviceKey(0x04030201u), 0x02010304u);
    // KeyWord is the inverse, so tests can write the key they want: 0x30004 is stored as
    // 0x04000003.
    EXPECT_EQ(MaterialDeviceKey(KeyWord(0x30004u)), 0x30004u);
    EXPECT_EQ(MaterialDeviceKey(KeyWord(0xA1B2C3D4u)), 0xA1B2C3D4u);
}

TEST(MaterialRenderDefinitionTest, ReadsTheWaterShaderOfTheModel)
{
    const std::optional<MaterialRenderDefinition> render = Render(RenderSpec{});
    ASSERT_TRUE(render);
    EXPECT_EQ(render->MaterialPlainPath(), InFolder("Water.Material.Gbx"));
    EXPECT_EQ(render->MaterialSelectedPath(), InFolder("Water.Material.Gbx"));
    EXPECT_EQ(render->MaterialModelPlainPath(), InFolder("WaterModel.Material.Gbx"));
    EXPECT_EQ(render->ShaderPlainPath(), InFolder("Water.Shader.Gbx"));
    EXPECT_EQ(render->ShaderSelectedPath(), InFolder("Water.Shader.Gbx"));
    EXPECT_EQ(render->ShaderFlags(), 0x00800000u);
    // This is the decoded key of the chosen shader entry, not the word as stored in the file.
    EXPECT_EQ(render->ShaderRenderDeviceWord(), 0x30004u);
    ASSERT_EQ(render->Bitmaps().size(), 2u);
    // The shader's Foam binding names another file; the custom material's sampler wins.
    const MaterialRenderBitmapDefinition& foam = render->Bitmaps()[0];
    EXPECT_EQ(foam.samplerName, "Foam");
    EXPECT_EQ(foam.plainPath, InFolder("Foam.Bitmap.Gbx"));
    EXPECT_EQ(foam.bitmapClassId, PlugIds::Bitmap::ClassId);
    // A class id of 0 means that the bitmap has no render node, which is allowed as long as
    // another bitmap is a water one.
    EXPECT_EQ(foam.renderClassId, 0u);
    const MaterialRenderBitmapDefinition& waves = render->Bitmaps()[1];
    EXPECT_EQ(waves.samplerName, "Waves");
    EXPECT_EQ(waves.selectedPath, InFolder("Waves.Bitmap.Gbx"));
    EXPECT_EQ(waves.renderClassId, PlugIds::BitmapRenderWater::ClassId);
}

TEST(MaterialRenderDefinitionTest, ChoosesTheLastEntryAtOrBelowTheDeviceLimit)
{
    struct Case {
        std::vector<u32> keys;
        u32 chosen;
    };
    // The limit is 0x30004. In the first case 0x30005 is just above it, so 0x30004 stays chosen.
    // In the second nothing fits and the first entry is taken. In the third 0x20000 wins over the
    // larger 0x30004 because it comes later.
    const Case cases[] = {
        {{0x30004u, 0x40000u, 0x30005u}, 0x30004u},
        {{0x40000u, 0x50000u}, 0x40000u},
        {{0x10000u, 0x30004u, 0x20000u}, 0x20000u},
    };
    for (const Case& c : cases) {
        RenderSpec spec;
        spec.keys = c.keys;
        const std::optional<MaterialRenderDefinition> render = Render(spec);
        ASSERT_TRUE(render);
        EXPECT_EQ(render->ShaderRenderDeviceWord(), c.chosen);
    }
}

TEST(MaterialRenderDefinitionTest, OnlyWaterShadersGiveADefinition)
{
    struct Case {
        const char* what;
        RenderSpec spec;
    };
    // The two bits at 0x00C00000 form a small number. The default 0x00800000 is 2, the accepted
    // value; this spec gives 1 and the next one 3.
    RenderSpec flags1;
    flags1.shaderFlags = 0x00400000u;
    RenderSpec flags3;
    flags3.shaderFlags = 0x00C00000u;
    RenderSpec dry;
    dry.waterRender = false;
    RenderSpec noFlagsChunk;
    noFlagsChunk.shaderFlagsChunk = false;
    RenderSpec wrongClass;
    wrongClass.shaderPackClass = 0x09005000u;
    RenderSpec materialFlags;
    materialFlags.flagsChunkInMaterial = true;
    const Case cases[] = {{"flag bits 1", flags1},        {"flag bits 3", flags3},
                          {"no water bitmap", dry},       {"shader without flags chunk", noFlagsChunk},
                          {"shader entry of another class", wrongClass}, {"material flags chunk", materialFlags}};
    for (const Case& c : cases) {
        EXPECT_FALSE(Render(c.spec)) << c.what;
    }
}

TEST(MaterialRenderDefinitionTest, BitmapFiles)
{
    struct Case {
        const char* what;
        std::function<void(gbxtest::ChunkWriter&)> chunks;
        // The render class id expected from the file, with 0 for none. An empty optional means
        // that the file must be refused.
        std::optional<u32> render;
    };
    // Writes a bitmap chunk whose source node is stored in place, as node 1 with its class id and
    // contents. It stops right before the render reference, which the caller has to add.
    const auto inlineSource = [](gbxtest::ChunkWriter& b, u32 kind) {
        b.U32(0x09011018u).NodeRef(1).U32(0x0902F000u).U32(kind).U32(0).U32(0);
        for (int i = 0; i < 6; ++i) {
            b.U32(0);
        }
    };
    const Case cases[] = {
        {"empty chunk", [](gbxtest::ChunkWriter& b) { b.U32(0x09011030u); }, 0u},
        {"water render", WaterBitmapChunks, PlugIds::BitmapRenderWater::ClassId},
        {"render none", [&](gbxtest::ChunkWriter& b) { inlineSource(b, 1); b.NoNode(); }, 0u},
        {"external render", [&](gbxtest::ChunkWriter& b) { inlineSource(b, 1); b.NodeRef(3); }, std::nullopt},
        {"source kind 9", [&](gbxtest::ChunkWriter& b) { inlineSource(b, 9); b.NoNode(); }, std::nullopt},
        {"external source has no render",
         [](gbxtest::ChunkWriter& b) {
             // Node 3 is external, so no class id or contents follow it. No render reference is
             // written after the six words either, and the file is still complete.
             b.U32(0x09011018u).NodeRef(3);
             for (int i = 0; i < 6; ++i) {
                 b.U32(0);
             }
         },
         0u},
        {"unknown chunk", [](gbxtest::ChunkWriter& b) { b.U32(0x09011031u); }, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::vector<u8> file = BitmapFile(c.chunks);
        // Starts at a value no case expects, so a reader that succeeds without setting the result
        // is noticed.
        u32 render = 0xFFu;
        const bool ok = ReadBitmapFile(file.data(), static_cast<u32>(file.size()), render);
        EXPECT_EQ(ok, c.render.has_value()) << c.what;
        if (ok && c.render) {
            EXPECT_EQ(render, *c.render) << c.what;
        }
        // Runs for accepted files only, and tries cut lengths 0, 5, 10 and so on, which fall
        // inside words as well as between them.
        for (std::size_t size = 0; ok && size < file.size(); size += 5) {
            EXPECT_FALSE(ReadBitmapFile(file.data(), static_cast<u32>(size), render)) << c.what << " " << size;
        }
    }
}

TEST(MaterialRenderDefinitionTest, ArchiveKeepsTheRenderBesideTheSurface)
{
    RenderSpec spec;
    spec.flagsChunkInMaterial = false;
    auto opened = testpack::OpenPack(RenderPack(spec), "Stadium");
    ASSERT_TRUE(opened);
    InstalledMaterialArchive archive(opened->pack);
    // The archive reads surface and render separately. If the render cannot be read, as for the
    // model below, the material still resolves and carries an empty definition.
    const auto water = archive.ResolveMaterial("Water.Material.Gbx");
    ASSERT_TRUE(water);
    EXPECT_EQ(water->material.render.ShaderFlags(), 0x00800000u);
    EXPECT_EQ(water->material.render.Bitmaps().size(), 2u);
    // The model is a material file too; its render does not read.
    const auto model = archive.ResolveMaterial("WaterModel.Material.Gbx");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->material.render, MaterialRenderDefinition{});
}

}  // namespace material_render_definition_test
