/*
 * Treats the input as a set of pack files, opens them as one in-memory pack and runs the
 * collection readers over it. The archive has to load first, because the water definition and the
 * zones are read through it, and the catalog has to be populated before the zones are applied to
 * it. No result is checked, so a run fails only by crashing.
 */
#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "format/assets/block_info/InstalledBlockInfoArchive.h"
#include "format/assets/collection/CollectionArchive.h"
#include "format/assets/collection/CollectionSurfaceReplacementList.h"
#include "format/assets/collection/CollectionWater.h"
#include "fuzz/support/FuzzPackInput.h"

#include <cstddef>
#include <cstdint>

using namespace DodoFormat;

namespace {

constexpr const char* Collection = "Vudiriz";

}  // namespace

// The pack's collection with the zone files it names, its water and land
// heights applied to the pack's catalog, and its surface replacements.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto opened = fuzzpack::OpenPackOf(fuzzpack::DecodePackFiles(data, size), Collection);
    if (!opened) {
        return 0;
    }
    const CPlugFilePack& pack = opened->pack;
    CollectionArchive archive;
    if (LoadCollectionArchive(archive, &pack, Collection)) {
        CatalogCollectionWaterDefinition water;
        LoadCollectionWaterDefinition(archive, &pack, Collection, water);
        InstalledBlockInfoArchive blocks(&pack, nullptr);
        BlockInfoCatalog catalog;
        PopulateBlockInfoCatalog(pack, blocks, catalog);
        ApplyCollectionZonesToCatalog(archive, &pack, Collection, catalog);
    }
    // Outside the branch above, so the replacements are read even when the collection archive does
    // not load.
    CollectionSurfaceReplacementList replacements;
    LoadCollectionSurfaceReplacements(replacements, &pack, Collection);
    return 0;
}
