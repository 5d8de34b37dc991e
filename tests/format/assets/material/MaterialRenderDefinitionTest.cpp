#include "format/archive/ids/PlugIds.h"
#include "format/assets/material/InstalledMaterialArchive.h"
#include "format/assets/material/MaterialRenderDefinitionReader.h"
#include "format/assets/material/PlugMaterialGbx.h"
#include "format/assets/material/ShaderApplyFile.h"
#include "support/gbx/GbxWriter.h"
#include "support/pack/OpenedPack.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace DodoFormat;

namespace {

constexpr const char* Folder = "Stadium\\Media\\Material\\";
constexpr u32 End = 0xFACADE01u;

std::string InFolder(const std::string& name)
{
    return Folder + name;
}

// The stored key word whose device key is `key`.
u32 KeyWord(u32 key)
{
    return ((key >> 16) & 0xFFu) | ((key >> 24) << 8) | (((key >> 8) & 0xFFu) << 16) | ((key & 0xFFu) << 24);
}

void Binding(gbxtest::ChunkWriter& b, u32 node, const std::string& sampler, u32 bitmapNode)
{
    b.NodeRef(node).U32(0x09012000u);
    b.U32(0x0907E008u).IdWord(0x40000000u).String(sampler).NodeRef(bitmapNode).U32(0).U32(0);
    b.U32(0x09047007u).U32(0).NoNode().U8(0);
    b.U32(0x09047009u).U32(0).U32(0x09012004u).U32(0).U32(End);
}

struct Spec {
    std::vector<u32> keys = {0x30004u};
    u32 shaderFlags = 0x00800000u;
    bool waterRender = true;
    bool shaderFlagsChunk = true;
    u32 shaderPackClass = PlugIds::ShaderApply::ClassId;
    bool flagsChunkInMaterial = false;
};

std::vector<u8> MaterialFile(const Spec& spec)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(PlugIds::Material::ClassId).SetNodeCount(4);
    gbx.AddExternalReference(1, "WaterModel.Material.Gbx", 0);
    gbx.AddExternalReference(2, "Foam.Bitmap.Gbx", 0);
    gbxtest::ChunkWriter& b = gbx.Body();
    if (spec.flagsChunkInMaterial) {
        b.U32(0x09079002u).U32(13);
    }
    b.U32(0x09079007u).NodeRef(3).U32(0x0903A000u);
    b.U32(0x0903A006u).U32(1).IdWord(0x40000000u).String("Foam").U32(0).NodeRef(2).U32(End);
    b.U32(0x0907900Du).NodeRef(1).U32(0x0907900Eu).U32(0).U32(End);
    return gbx.Build();
}

std::vector<u8> ModelFile(const Spec& spec)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(PlugIds::Material::ClassId).SetNodeCount(4);
    gbx.AddExternalReference(1, "Water.Shader.Gbx", 0);
    gbxtest::ChunkWriter& b = gbx.Body();
    b.U32(0x0907900Du).NoNode().U32(static_cast<u32>(spec.keys.size()) + 2);
    for (u32 key : spec.keys) {
        b.U32(KeyWord(key)).U32(1).NodeRef(1).NoNode().NoNode();
    }
    // Two inline shader parameters on the same node: the second is not read again.
    b.U32(KeyWord(0x90000u)).U32(0).NodeRef(3).U32(PlugIds::ShaderApply::ClassId).U32(0x09026004u).U32(0).U32(End);
    b.NoNode().NoNode();
    b.U32(KeyWord(0x90000u)).U32(0).NodeRef(3).NoNode().NoNode();
    b.U32(1).U32(7).U32(End);
    return gbx.Build();
}

std::vector<u8> ShaderFile(const Spec& spec)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(PlugIds::ShaderApply::ClassId).SetNodeCount(5);
    gbx.AddExternalReference(1, "Other.Bitmap.Gbx", 0);
    gbx.AddExternalReference(2, "Waves.Bitmap.Gbx", 0);
    gbxtest::ChunkWriter& b = gbx.Body();
    if (spec.shaderFlagsChunk) {
        b.U32(0x09002016u).U32(0).U32(spec.shaderFlags).U32(0).NoNode().U16(0);
    }
    b.U32(0x09026002u).U32(2);
    Binding(b, 3, "Foam", 1);
    Binding(b, 4, "Waves", 2);
    b.U32(0x09026008u).U32(0).U32(0).U32(End);
    return gbx.Build();
}

std::vector<u8> BitmapFile(const std::function<void(gbxtest::ChunkWriter&)>& chunks)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(PlugIds::Bitmap::ClassId).SetNodeCount(4);
    gbx.AddExternalReference(3, "Source.Dds", 0);
    chunks(gbx.Body());
    gbx.Body().U32(End);
    return gbx.Build();
}

void WaterBitmapChunks(gbxtest::ChunkWriter& b)
{
    b.U32(0x09011018u).NodeRef(1).U32(0x0902F000u).U32(1).U32(0).U32(0);
    for (int i = 0; i < 6; ++i) {
        b.U32(0);
    }
    b.NodeRef(2).U32(PlugIds::BitmapRenderWater::ClassId).U32(0x0908600Cu).NoNode().U32(0x09087006u).U32(0x534B4950u).U32(4);
    b.U32(0).U32(End);
}

testpack::PackWriter RenderPack(const Spec& spec)
{
    const auto with = [](u32 classId) {
        testpack::PackFileOptions options;
        options.classId = classId;
        return options;
    };
    testpack::PackWriter writer;
    writer.AddFile(InFolder("Water.Material.Gbx"), MaterialFile(spec), with(PlugIds::Material::ClassId));
    writer.AddFile(InFolder("WaterModel.Material.Gbx"), ModelFile(spec), with(PlugIds::Material::ClassId));
    writer.AddFile(InFolder("Water.Shader.Gbx"), ShaderFile(spec), with(spec.shaderPackClass));
    writer.AddFile(InFolder("Foam.Bitmap.Gbx"), BitmapFile([](gbxtest::ChunkWriter& b) { b.U32(0x09011030u); }),
                   with(PlugIds::Bitmap::ClassId));
    writer.AddFile(InFolder("Waves.Bitmap.Gbx"),
                   BitmapFile(spec.waterRender ? WaterBitmapChunks
                                               : [](gbxtest::ChunkWriter& b) { b.U32(0x09011019u).U32(0); }),
                   with(PlugIds::Bitmap::ClassId));
    return writer;
}

std::optional<MaterialRenderDefinition> Render(const Spec& spec)
{
    auto opened = testpack::OpenPack(RenderPack(spec), "Stadium");
    EXPECT_TRUE(opened);
    if (!opened) {
        return std::nullopt;
    }
    return LoadMaterialRenderDefinition(opened->pack, InFolder("Water.Material.Gbx").c_str());
}

TEST(MaterialRenderDefinitionTest, DeviceKeyFormula)
{
    EXPECT_EQ(MaterialDeviceKey(0x04030201u), 0x02010304u);
    EXPECT_EQ(MaterialDeviceKey(KeyWord(0x30004u)), 0x30004u);
    EXPECT_EQ(MaterialDeviceKey(KeyWord(0xA1B2C3D4u)), 0xA1B2C3D4u);
}

TEST(MaterialRenderDefinitionTest, ReadsTheWaterShaderOfTheModel)
{
    const std::optional<MaterialRenderDefinition> render = Render(Spec{});
    ASSERT_TRUE(render);
    EXPECT_EQ(render->MaterialPlainPath(), InFolder("Water.Material.Gbx"));
    EXPECT_EQ(render->MaterialSelectedPath(), InFolder("Water.Material.Gbx"));
    EXPECT_EQ(render->MaterialModelPlainPath(), InFolder("WaterModel.Material.Gbx"));
    EXPECT_EQ(render->ShaderPlainPath(), InFolder("Water.Shader.Gbx"));
    EXPECT_EQ(render->ShaderSelectedPath(), InFolder("Water.Shader.Gbx"));
    EXPECT_EQ(render->ShaderFlags(), 0x00800000u);
    EXPECT_EQ(render->ShaderRenderDeviceWord(), 0x30004u);
    ASSERT_EQ(render->Bitmaps().size(), 2u);
    // The shader's Foam binding names another file; the custom material's sampler wins.
    const MaterialRenderBitmapDefinition& foam = render->Bitmaps()[0];
    EXPECT_EQ(foam.samplerName, "Foam");
    EXPECT_EQ(foam.plainPath, InFolder("Foam.Bitmap.Gbx"));
    EXPECT_EQ(foam.bitmapClassId, PlugIds::Bitmap::ClassId);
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
    const Case cases[] = {
        {{0x30004u, 0x40000u, 0x30005u}, 0x30004u},
        {{0x40000u, 0x50000u}, 0x40000u},
        {{0x10000u, 0x30004u, 0x20000u}, 0x20000u},
    };
    for (const Case& c : cases) {
        Spec spec;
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
        Spec spec;
    };
    Spec flags1;
    flags1.shaderFlags = 0x00400000u;
    Spec flags3;
    flags3.shaderFlags = 0x00C00000u;
    Spec dry;
    dry.waterRender = false;
    Spec noFlagsChunk;
    noFlagsChunk.shaderFlagsChunk = false;
    Spec wrongClass;
    wrongClass.shaderPackClass = 0x09005000u;
    Spec materialFlags;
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
        std::optional<u32> render;
    };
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
        u32 render = 0xFFu;
        const bool ok = ReadBitmapFile(file.data(), static_cast<u32>(file.size()), render);
        EXPECT_EQ(ok, c.render.has_value()) << c.what;
        if (ok && c.render) {
            EXPECT_EQ(render, *c.render) << c.what;
        }
        for (std::size_t size = 0; ok && size < file.size(); size += 5) {
            EXPECT_FALSE(ReadBitmapFile(file.data(), static_cast<u32>(size), render)) << c.what << " " << size;
        }
    }
}

TEST(MaterialRenderDefinitionTest, ArchiveKeepsTheRenderBesideTheSurface)
{
    Spec spec;
    spec.flagsChunkInMaterial = false;
    auto opened = testpack::OpenPack(RenderPack(spec), "Stadium");
    ASSERT_TRUE(opened);
    InstalledMaterialArchive archive(opened->pack);
    const auto water = archive.ResolveMaterial("Water.Material.Gbx");
    ASSERT_TRUE(water);
    EXPECT_EQ(water->material.render.ShaderFlags(), 0x00800000u);
    EXPECT_EQ(water->material.render.Bitmaps().size(), 2u);
    // The model is a material file too; its render does not read.
    const auto model = archive.ResolveMaterial("WaterModel.Material.Gbx");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->material.render, MaterialRenderDefinition{});
}

}  // namespace
