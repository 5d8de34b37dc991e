/*
 * Checks the small value types that describe a material: its surface id, its render paths and
 * bitmaps, and the handles that refer to it. The surface tests push a definition into a recording
 * struct through ApplyTo, so both the resulting id and the number of setter calls can be checked.
 * The render test fills one definition, copies it and then empties the original, to show that the
 * copy keeps its own bitmap list.
 */
#include "engine/resources/material/GmLocalMaterialIndex.h"
#include "engine/resources/material/MaterialAssetHandle.h"
#include "engine/resources/material/MaterialRenderDefinition.h"
#include "engine/resources/material/MaterialSurfaceDefinition.h"
#include "engine/resources/material/MaterialSurfaceDefinitionFormatAccess.h"

#include <gtest/gtest.h>

namespace material_definition_test {

// Starts at Grass, an id that neither surface test applies, so an untouched id can be told from an
// applied one.
struct RecordingMaterial {
    int calls = 0;
    EPlugSurfaceMaterialId id = EPlugSurfaceMaterialId_Grass;
    void SetSurfaceMaterialId(EPlugSurfaceMaterialId value)
    {
        ++calls;
        id = value;
    }
};

TEST(MaterialSurfaceDefinition, UndefinedIsConcreteAndLeavesTheMaterialAlone)
{
    const MaterialSurfaceDefinition surface;
    EXPECT_FALSE(surface.IsDefined());
    EXPECT_EQ(surface.MaterialId(), EPlugSurfaceMaterialId_Concrete);
    RecordingMaterial material;
    surface.ApplyTo(material);
    EXPECT_EQ(material.calls, 0);
    EXPECT_EQ(material.id, EPlugSurfaceMaterialId_Grass);
}

TEST(MaterialSurfaceDefinition, FlagsWordGivesItsLowByte)
{
    // The low byte of 0x8012340D is 0x0D, which reads as Water; the bits set above it must not
    // affect the id.
    const MaterialSurfaceDefinition surface = MaterialSurfaceDefinitionFormatAccess::FromMaterialFlags(0x8012340Du);
    EXPECT_TRUE(surface.IsDefined());
    EXPECT_EQ(surface.MaterialId(), EPlugSurfaceMaterialId_Water);
    RecordingMaterial material;
    surface.ApplyTo(material);
    EXPECT_EQ(material.calls, 1);
    EXPECT_EQ(material.id, EPlugSurfaceMaterialId_Water);
}

TEST(MaterialRenderDefinition, DefaultsSettersAndBitmaps)
{
    MaterialRenderDefinition render;
    EXPECT_TRUE(render.MaterialPlainPath().empty());
    EXPECT_TRUE(render.Bitmaps().empty());
    EXPECT_EQ(render.ShaderFlags(), 0u);
    EXPECT_EQ(render.ShaderRenderDeviceWord(), 0u);

    render.SetMaterialPaths("a.Material.Gbx", "A.MATERIAL.GBX");
    render.SetShaderPaths("s.Shader.Gbx", "S.SHADER.GBX");
    render.SetShaderRenderDeviceWord(0x00030201u);
    ASSERT_TRUE(render.AppendBitmap({"Diffuse", "d.dds", "D.DDS", 0x09011000u, 0}));
    EXPECT_EQ(render.MaterialSelectedPath(), "A.MATERIAL.GBX");
    EXPECT_EQ(render.ShaderPlainPath(), "s.Shader.Gbx");
    ASSERT_EQ(render.Bitmaps().size(), 1u);
    EXPECT_EQ(render.Bitmaps()[0].samplerName, "Diffuse");

    const MaterialRenderDefinition copy = render;
    EXPECT_EQ(copy, render);
    render.ReplaceBitmaps({});
    EXPECT_TRUE(render.Bitmaps().empty());
    EXPECT_EQ(copy.Bitmaps().size(), 1u);
}

TEST(MaterialAssetHandle, StoresIndexPlusOne)
{
    EXPECT_FALSE(MaterialAssetHandle{}.IsValid());
    const MaterialAssetHandle handle = MaterialAssetHandle::FromRepositoryIndex(0);
    // Index 0 is stored as 1, so the first entry is valid while a default-made handle is not.
    EXPECT_EQ(handle.value, 1u);
    EXPECT_TRUE(handle.IsValid());
    EXPECT_EQ(MaterialAssetHandle::FromRepositoryIndex(41).RepositoryIndex(), 41u);
    // The largest 16-bit index comes back unchanged, and a default index reads as 0, the same as a
    // real first entry.
    EXPECT_EQ(GmLocalMaterialIndex::FromIndex(0xFFFFu).Index(), 0xFFFFu);
    EXPECT_EQ(GmLocalMaterialIndex{}.Index(), 0u);
}

}  // namespace material_definition_test
