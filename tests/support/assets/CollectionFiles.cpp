/*
 * Writes small collection, zone and identity files and puts them into a test pack. AddCollection
 * drives the rest: it adds the collection file, then for each zone the zone file and an identity
 * file for each block file it names. Files refer to one another by name through external
 * references, and a file's body refers to those references by node number, so both sides must use
 * the same numbering and folders.
 */
#include "support/assets/CollectionFiles.h"

#include "support/block_info/BlockInfoFiles.h"
#include "support/gbx/GbxWriter.h"

namespace collectiontest {

std::vector<u8> CollectionFile(const CollectionSpec& spec)
{
    gbxtest::GbxWriter gbx;
    // One node for the collection itself plus one per zone: three zones give a count of 4, with
    // the references numbered 1 to 3.
    gbx.SetClassId(0x03033000u).SetNodeCount(static_cast<u32>(spec.zones.size()) + 1);
    u32 flat = 0;
    u32 frontier = 0;
    for (std::size_t k = 0; k < spec.zones.size(); ++k) {
        const ZoneSpec& zone = spec.zones[k];
        // Picks the index variable for this kind of zone. Zero means the folder is not in the file
        // yet, so each folder is added at most once, and only if a zone uses it.
        u32& folder = zone.frontier ? frontier : flat;
        if (folder == 0) {
            folder = gbx.AddFolderPath(zone.frontier ? "ConstructionZone\\ConstructionZoneFrontier"
                                                     : "ConstructionZone\\ConstructionZoneFlat");
        }
        gbx.AddExternalReference(static_cast<u32>(k) + 1, zone.fileName, folder);
    }
    gbxtest::ChunkWriter& body = gbx.Body();
    body.U32(0x03033009u).Id(Environment).U32(0).U32(static_cast<u32>(spec.zones.size()));
    for (std::size_t k = 0; k < spec.zones.size(); ++k) {
        body.NodeRef(static_cast<u32>(k) + 1);
    }
    // The zero-based index becomes a node number, so the default of 0 refers to node 1. The index
    // is not checked and must be below the number of zones.
    body.NodeRef(spec.defaultZone + 1).U32(0).Real(spec.squareSize).Real(spec.squareHeight);
    body.Id("Name1").Id("Name2").Id(Environment);
    if (spec.chunks) {
        spec.chunks(body);
    }
    body.End();
    return gbx.Build();
}

std::vector<u8> ZoneFile(const ZoneSpec& zone)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(zone.frontier ? 0x0305E000u : 0x0305D000u).SetNodeCount(4);
    const u32 folder = gbx.AddFolderPath("ConstructionBlockInfo\\ConstructionBlockInfoFlat");
    const std::string* files[] = {&zone.blockFile, &zone.clipFile, &zone.pylonFile};
    // Block, clip and pylon keep the fixed numbers 1, 2 and 3. An empty name leaves a gap instead
    // of shifting the rest: without a clip, the pylon is still 3.
    for (u32 i = 0; i < 3; ++i) {
        if (!files[i]->empty()) {
            gbx.AddExternalReference(i + 1, *files[i], folder);
        }
    }
    gbxtest::ChunkWriter& body = gbx.Body();
    const auto ref = [&](u32 i) -> gbxtest::ChunkWriter& {
        return files[i]->empty() ? body.NoNode() : body.NodeRef(i + 1);
    };
    if (zone.frontier) {
        body.U32(0x0305E001u);
        ref(0);
        body.Id(zone.frontierParent).Id(zone.frontierChild);
        body.U32(0x0305C000u).U32(0).U32(0).U32(1).U32(0);
    } else {
        body.U32(0x0305D001u);
        ref(0);
        ref(1);
        body.NoNode();
        ref(2);
    }
    // Tests whether a height was given, not its value, so a height of 0 still writes the chunk.
    if (zone.landHeight) {
        body.U32(0x0305C003u).U32(*zone.landHeight).IdNone().IdNone().U32(zone.frontier ? 1u : 0u);
    }
    body.U32(0x0305C005u).U32(zone.hasWater ? 1u : 0u);
    body.End();
    return gbx.Build();
}

std::vector<u8> IdentityFile(u32 classId, const std::string& identifier, const std::string& collection)
{
    gbxtest::GbxWriter gbx;
    gbx.SetClassId(classId);
    blockinfotest::WriteCollectorPrefix(gbx.Body(), identifier, collection);
    gbx.Body().End();
    return gbx.Build();
}

namespace collection_files_detail {

std::string Stem(const std::string& fileName)
{
    // Cuts at the first dot, so "Grass.TMZone.Gbx" gives "Grass". A name without a dot is returned
    // whole.
    return fileName.substr(0, fileName.find('.'));
}

}  // namespace collection_files_detail

void AddCollection(testpack::PackWriter& writer, const CollectionSpec& spec)
{
    writer.AddFile(CollectionPath, CollectionFile(spec));
    for (const ZoneSpec& zone : spec.zones) {
        writer.AddFile(std::string(zone.frontier ? FrontierZoneFolder : FlatZoneFolder) + zone.fileName,
                       ZoneFile(zone));
        const auto add = [&](const std::string& file, u32 classId) {
            if (!file.empty()) {
                testpack::PackFileOptions options;
                options.classId = classId;
                writer.AddFile(BlockFolder + file,
                               IdentityFile(classId, collection_files_detail::Stem(file), Environment), options);
            }
        };
        add(zone.blockFile, zone.frontier ? 0x03050000u : 0x0304F000u);
        add(zone.clipFile, 0x03053000u);
        add(zone.pylonFile, 0x03055000u);
    }
}

void WriteSurfacePairs(gbxtest::ChunkWriter& body, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    // An empty list still writes its count of 0.
    body.U32(static_cast<u32>(pairs.size()));
    for (const auto& [source, target] : pairs) {
        body.Id(source).Id(target);
    }
}

}  // namespace collectiontest
