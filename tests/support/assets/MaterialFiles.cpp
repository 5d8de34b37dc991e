/*
 * Builds small material, shader, bitmap and remap files in memory and gathers them into packs for
 * tests. A builder sets a class id, registers external files under node indices, then writes the
 * body word by word; the body names those files by the same indices, so the two must be changed
 * together. RemapPack joins its files through folder and file names that add up to the pack paths,
 * while RenderPack keeps its files side by side in one folder. One RenderSpec goes to the
 * material, model and shader builders, which each read different fields of it.
 */
#include "support/assets/MaterialFiles.h"

#include "format/archive/ids/PlugIds.h"
#include "support/gbx/GbxWriter.h"

namespace materialtest {

namespace PlugIds = DodoFormat::PlugIds;

namespace material_files_detail {

constexpr u32 End = 0xFACADE01u;

// The word passed in is not at the end of the chunk: two more words and the end marker follow it.
// A test can therefore spoil this one word while the rest of the listing stays as it was.
std::vector<u8> CollectionListing(u32 lastWord)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(0x03033000u);
    gbx.AddExternalReference(1, "Dirt.TMTerrainModifier.Gbx", gbx.AddFolderPath("Stadium\\TerrainModifier"));
    gbx.Body().U32(0x0303301Du).U32(0).U32(lastWord).U32(1).U32(1).End();
    return gbx.Build();
}

std::vector<u8> TerrainModifier()
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(0x0303C000u);
    gbx.AddExternalReference(1, "Dirt.Replacement.Gbx", gbx.AddFolderPath("MaterialReplacement"));
    gbx.Body().U32(0x0303C000u).U32(1).String("Stadium\\Media\\Material");
    return gbx.Build();
}

// The byte 3 before the entries matches their number, so it has to change when an entry is added.
// An entry is a class id, a name and three words, of which the second is a node index: RoadDirt
// carries 2, the reference to Road.Material.Gbx, and GrassDirt carries 3, Grass.Material.Gbx. The
// parameter is the final word of the third entry, so the two entries before it are the same
// whatever value is passed.
std::vector<u8> Replacement(u32 lastEntryWord)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(0x03031000u).SetNodeCount(3);
    const u32 folder = gbx.AddFolderPath("Media\\Material");
    gbx.AddExternalReference(2, "Road.Material.Gbx", folder, 1);
    gbx.AddExternalReference(3, "Grass.Material.Gbx", folder, 1);
    gbxtest::ChunkWriter& body = gbx.Body();
    body.U32(0x03031003u).String("a").String("b").U32(0x03031004u).U8(4).String("c").String("d").String("e");
    body.U8(3);
    body.U32(PlugIds::Material::ClassId).String("RoadDirt").U32(1).U32(2).U32(0);
    body.U32(PlugIds::Material::ClassId).String("GrassDirt").U32(0).U32(3).U32(0);
    body.U32(0x09026000u).String("Other").U32(1).U32(3).U32(lastEntryWord);
    return gbx.Build();
}

// Writes a whole node in place: index, class id, its chunks and its own end marker. A caller can
// thus put several in a row inside a chunk, but each call in a file needs a node index of its own,
// because an index that was met before is not read again.
void Binding(gbxtest::ChunkWriter& b, u32 node, const std::string& sampler, u32 bitmapNode)
{
    b.NodeRef(node).U32(0x09012000u);
    b.U32(0x0907E008u).IdWord(0x40000000u).String(sampler).NodeRef(bitmapNode).U32(0).U32(0);
    b.U32(0x09047007u).U32(0).NoNode().U8(0);
    b.U32(0x09047009u).U32(0).U32(0x09012004u).U32(0).U32(End);
}

// Nodes 1 and 2 are external files, and node 3 is written inline inside chunk 0x09079007. The end
// marker after the reference to node 2 closes node 3, not the material, whose next chunk
// 0x0907900D links the model through node 1.
std::vector<u8> MaterialFile(const RenderSpec& spec)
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

std::vector<u8> ModelFile(const RenderSpec& spec)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(PlugIds::Material::ClassId).SetNodeCount(4);
    gbx.AddExternalReference(1, "Water.Shader.Gbx", 0);
    gbxtest::ChunkWriter& b = gbx.Body();
    // The count covers the keys of the spec plus the two fixed entries written after the loop, so
    // the default single key gives 3. Adding or dropping a fixed entry means changing the 2.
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

// Sampler Foam is bound to Other.Bitmap.Gbx here but to Foam.Bitmap.Gbx in MaterialFile, and
// RenderPack adds only the second file. The two sources of that binding can therefore be told
// apart. Waves is bound here alone.
std::vector<u8> ShaderFile(const RenderSpec& spec)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(PlugIds::ShaderApply::ClassId).SetNodeCount(5);
    gbx.AddExternalReference(1, "Other.Bitmap.Gbx", 0);
    gbx.AddExternalReference(2, "Waves.Bitmap.Gbx", 0);
    gbxtest::ChunkWriter& b = gbx.Body();
    // Without this chunk the value of spec.shaderFlags is not written anywhere.
    if (spec.shaderFlagsChunk) {
        b.U32(0x09002016u).U32(0).U32(spec.shaderFlags).U32(0).NoNode().U16(0);
    }
    b.U32(0x09026002u).U32(2);
    Binding(b, 3, "Foam", 1);
    Binding(b, 4, "Waves", 2);
    b.U32(0x09026008u).U32(0).U32(0).U32(End);
    return gbx.Build();
}

}  // namespace material_files_detail

std::vector<u8> MaterialWithSurface(u32 surface)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(PlugIds::Material::ClassId);
    gbx.Body().U32(0x0907900Au).U32(surface).End();
    return gbx.Build();
}

// The chain holds only while names and paths agree. The listing refers to folder
// Stadium\TerrainModifier and file Dirt.TMTerrainModifier.Gbx, which together are the path used
// here; the modifier names the folder MaterialReplacement without the leading Stadium. The
// surfaces 16 and 6 differ so that a test can see which of the two materials it got.
testpack::PackWriter RemapPack(u32 listWord, u32 lastEntryWord)
{
    testpack::PackWriter writer;
    writer.AddFile(RoadPath, MaterialWithSurface(16));
    writer.AddFile(RoadDirtPath, MaterialWithSurface(6));
    writer.AddFile("Collections\\Stadium.TMCollection.Gbx", material_files_detail::CollectionListing(listWord));
    writer.AddFile("Stadium\\TerrainModifier\\Dirt.TMTerrainModifier.Gbx", material_files_detail::TerrainModifier());
    writer.AddFile("Stadium\\MaterialReplacement\\Dirt.Replacement.Gbx",
                   material_files_detail::Replacement(lastEntryWord));
    return writer;
}

std::string InFolder(const std::string& name)
{
    return Folder + name;
}

u32 KeyWord(u32 key)
{
    // Moves each byte to a new place without losing one, so different keys give different words.
    // With 0x12345678 the bytes come out as 0x78561234, and the default key 0x30004 becomes
    // 0x04000003.
    return ((key >> 16) & 0xFFu) | ((key >> 24) << 8) | (((key >> 8) & 0xFFu) << 16) | ((key & 0xFFu) << 24);
}

// The callback adds chunks only; the end marker of the bitmap is written after it returns. Index 3
// is taken by the source image, which leaves 1 and 2 for nodes the callback writes inline, as
// WaterBitmapChunks does.
std::vector<u8> BitmapFile(const std::function<void(gbxtest::ChunkWriter&)>& chunks)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(PlugIds::Bitmap::ClassId).SetNodeCount(4);
    gbx.AddExternalReference(3, "Source.Dds", 0);
    chunks(gbx.Body());
    gbx.Body().U32(material_files_detail::End);
    return gbx.Build();
}

void WaterBitmapChunks(gbxtest::ChunkWriter& b)
{
    b.U32(0x09011018u).NodeRef(1).U32(0x0902F000u).U32(1).U32(0).U32(0);
    for (int i = 0; i < 6; ++i) {
        b.U32(0);
    }
    // The 4 equals the byte size of the single zero word that follows it. The end marker after
    // that word closes node 2, and BitmapFile adds another for the bitmap itself.
    b.NodeRef(2).U32(PlugIds::BitmapRenderWater::ClassId).U32(0x0908600Cu).NoNode().U32(0x09087006u).U32(0x534B4950u).U32(4);
    b.U32(0).U32(material_files_detail::End);
}

testpack::PackWriter RenderPack(const RenderSpec& spec)
{
    const auto with = [](u32 classId) {
        testpack::PackFileOptions options;
        options.classId = classId;
        return options;
    };
    testpack::PackWriter writer;
    writer.AddFile(InFolder("Water.Material.Gbx"), material_files_detail::MaterialFile(spec),
                   with(PlugIds::Material::ClassId));
    writer.AddFile(InFolder("WaterModel.Material.Gbx"), material_files_detail::ModelFile(spec),
                   with(PlugIds::Material::ClassId));
    // shaderPackClass changes only the class recorded in the pack entry. ShaderFile writes the
    // ShaderApply id into the file regardless, so a spec can make the two disagree.
    writer.AddFile(InFolder("Water.Shader.Gbx"), material_files_detail::ShaderFile(spec), with(spec.shaderPackClass));
    writer.AddFile(InFolder("Foam.Bitmap.Gbx"), BitmapFile([](gbxtest::ChunkWriter& b) { b.U32(0x09011030u); }),
                   with(PlugIds::Bitmap::ClassId));
    // Both branches of the conditional must become the same function pointer type. The lambda
    // converts to one only because it captures nothing.
    writer.AddFile(InFolder("Waves.Bitmap.Gbx"),
                   BitmapFile(spec.waterRender ? WaterBitmapChunks
                                               : [](gbxtest::ChunkWriter& b) { b.U32(0x09011019u).U32(0); }),
                   with(PlugIds::Bitmap::ClassId));
    return writer;
}

}  // namespace materialtest
