#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "format/assets/block_info/InstalledBlockInfoArchive.h"
#include "fuzz/support/FuzzPackInput.h"
#include "fuzz/support/RecordingSolidSources.h"

#include <cstddef>
#include <cstdint>

using namespace DodoFormat;

// Every file of a pack read as a block info in both variants, with its
// mobils, which may lead into the pack's external mobil files; then the
// pack's block-info catalog.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<fuzzpack::PackFile> files = fuzzpack::DecodePackFiles(data, size);
    const auto opened = fuzzpack::OpenPackOf(files, "Stadium");
    if (!opened) {
        return 0;
    }
    RecordingSolidSources solids;
    InstalledBlockInfoArchive archive(&opened->pack, &solids);
    for (const fuzzpack::PackFile& file : files) {
        const BlockInfoAssetHandle handle = archive.FindOrAddDescriptorPath(file.name);
        archive.LoadBlockInfo(handle, 1);
        archive.Mobil(handle, true, 0);
        archive.FirstGroundSurface(handle);
    }
    BlockInfoCatalog catalog;
    PopulateBlockInfoCatalog(opened->pack, archive, catalog);
    return 0;
}
