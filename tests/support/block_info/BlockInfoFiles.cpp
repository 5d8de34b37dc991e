/*
 * Writes block-info files with chosen units, variants, mobils and solids, and offers the pieces to
 * other builders. A file is the collector prefix, the main chunk head, the ground and air unit
 * lists, the ground variants, a zero for the air variants, then optional chunks and the end
 * marker. The pieces only append to the body they are given, so the caller is responsible for
 * calling them in this order. Inline nodes share one index space with the external solids, and the
 * builders keep them apart by giving each kind its own range.
 */
#include "support/block_info/BlockInfoFiles.h"

#include "support/gbx/GbxWriter.h"

namespace blockinfotest {

void WriteCollectorPrefix(gbxtest::ChunkWriter& body, const std::string& identifier, const std::string& collection,
                          const std::string& author)
{
    body.U32(0x0301A006u).U32(0);
    body.U32(0x0301A007u);
    for (int i = 0; i < 6; ++i) {
        body.U32(0);
    }
    body.U32(0x0301A009u).String("page").U32(0).Id("Pass");
    body.U32(0x0301A00Au).Id("Icon");
    body.U32(0x0301A00Bu).Id(identifier).Id(collection).Id(author);
}

// The surface chunk is left out altogether when the name is empty, so such a unit has no surface
// entry instead of a blank one. The end marker closes the unit here, and nothing more can be added
// to it afterwards.
void WriteInlineUnit(gbxtest::ChunkWriter& body, u32 nodeIndex, const UnitSpec& unit)
{
    body.NodeRef(nodeIndex).U32(0x03036000u);
    body.U32(0x03036000u).U32(0).U32(unit.helper).U32(0).U32(unit.x).U32(unit.y).U32(unit.z);
    body.U32(static_cast<u32>(unit.clips.size()));
    for (u32 clip : unit.clips) {
        body.NodeRef(clip);
    }
    if (!unit.surface.empty()) {
        body.U32(0x03036001u).Id(unit.surface).U32(0).U32(0);
    }
    body.End();
}

// Units take consecutive indices, so a list of n uses firstNode to firstNode + n - 1 and the
// caller must keep that range free. An empty list is just the count 0.
void WriteUnitList(gbxtest::ChunkWriter& body, u32 firstNode, const std::vector<UnitSpec>& units)
{
    body.U32(static_cast<u32>(units.size()));
    for (std::size_t i = 0; i < units.size(); ++i) {
        WriteInlineUnit(body, firstNode + static_cast<u32>(i), units[i]);
    }
}

void WriteMainChunkHead(gbxtest::ChunkWriter& body, u32 chunkId)
{
    body.U32(chunkId).Id("Block");
    for (int i = 0; i < 5; ++i) {
        body.U32(0);
    }
    body.U32(0).NoNode();
}

void WriteInlineSceneMobil(gbxtest::ChunkWriter& body, u32 nodeIndex, const std::string& name, u32 solidNode,
                           bool withItemWords, u32 itemWord0)
{
    body.NodeRef(nodeIndex).U32(0x0A011000u);
    body.U32(0x0A005001u).Id(name);
    body.U32(0x0A011005u);
    body.U32(0x06003001u).NodeRef(solidNode);
    if (withItemWords) {
        body.U32(0x06003011u).U32(itemWord0).U32(0x123u).U16(1);
    }
    // Two markers are needed: the first ends the nested chunks begun inside 0x0A011005, the second
    // ends the mobil itself.
    body.End();
    body.End();
}

// Index ranges limit the spec: ground units start at 10, air units at 40, variant mobils at 60 and
// pylons at 90. More than 30 ground units, 20 air units or, with pylons, 30 variants would run
// into the next range.
std::vector<u8> BuildBlockFile(const BlockFileSpec& spec)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(spec.classId).SetNodeCount(200);
    const u32 solidFolder = gbx.AddFolderPath("Media\\Solid");
    gbx.AddExternalReference(BlockFileSolidNode, "Road.Solid.Gbx", solidFolder);
    gbxtest::ChunkWriter& body = gbx.Body();
    WriteCollectorPrefix(body, spec.identifier, "Stadium");
    WriteMainChunkHead(body);
    // Replaces spec.groundUnits with a single unit at the origin. It is spelled out because
    // WriteInlineUnit would close the node before chunk 0x03036005 could be added.
    if (spec.terrainModifierKind4) {
        body.U32(1).NodeRef(10).U32(0x03036000u);
        body.U32(0x03036000u).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
        body.U32(0x03036005u).U32(0xC0000001u).End();
    } else {
        WriteUnitList(body, 10, spec.groundUnits);
    }
    WriteUnitList(body, 40, spec.airUnits);
    body.U32(spec.groundVariants);
    for (u32 v = 0; v < spec.groundVariants; ++v) {
        body.U32(1);
        WriteInlineSceneMobil(body, 60 + v, spec.mobilName, BlockFileSolidNode);
    }
    body.U32(0);  // air variants
    // Each value equals its position, 0 to 23, so a value read from the wrong place shows where it
    // came from.
    if (spec.spawnChunk) {
        body.U32(0x0304E00Cu);
        for (u32 i = 0; i < 24; ++i) {
            body.Real(static_cast<float>(i));
        }
    }
    if (spec.helperChunk) {
        body.U32(0x0304E00Au).U32(0).NodeRef(BlockFileSolidNode).NoNode();
    }
    if (spec.pylonChunk) {
        body.U32(0x03055000u);
        for (u32 j = 0; j < 3; ++j) {
            WriteInlineSceneMobil(body, 90 + j, "Pylon", BlockFileSolidNode);
        }
    }
    body.End();
    return gbx.Build();
}

// Solid i has index 1 + i and its mobil 200 + i, so mobil order follows the order of spec.solids.
// Units start at 100, which leaves room for 99 solids before the ranges meet.
std::vector<u8> BlockInfoFile(const BlockInfoFileSpec& spec)
{
    constexpr u32 firstSolidNode = 1;
    constexpr u32 firstUnitNode = 100;
    constexpr u32 firstMobilNode = 200;
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(spec.classId).SetNodeCount(400);
    const u32 solidFolder = gbx.AddFolderPath("Media\\Solid");
    for (u32 i = 0; i < spec.solids.size(); ++i) {
        gbx.AddExternalReference(firstSolidNode + i, spec.solids[i], solidFolder, spec.useFile);
    }
    gbxtest::ChunkWriter& body = gbx.Body();
    WriteCollectorPrefix(body, spec.identifier, spec.collection);
    WriteMainChunkHead(body);
    WriteUnitList(body, firstUnitNode, spec.groundUnits);
    WriteUnitList(body, firstUnitNode + 50, {});
    // One ground variant, then its number of mobils; with no solids the variant is still there but
    // empty.
    body.U32(1).U32(static_cast<u32>(spec.solids.size()));
    for (u32 i = 0; i < spec.solids.size(); ++i) {
        WriteInlineSceneMobil(body, firstMobilNode + i, "Mobil", firstSolidNode + i, true, spec.itemWord0);
    }
    body.U32(0);  // air variants
    if (spec.spawns.has_value()) {
        WriteSpawnChunk(body, *spec.spawns);
    }
    body.End();
    return gbx.Build();
}

void WriteSpawnChunk(gbxtest::ChunkWriter& body, const std::array<float, 24>& spawns)
{
    body.U32(0x0304E00Cu);
    for (const float value : spawns) {
        body.Real(value);
    }
}

}  // namespace blockinfotest
