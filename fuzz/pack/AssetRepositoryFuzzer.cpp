#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "fuzz/support/FuzzPackInput.h"
#include "fuzz/support/RecordingSolidSources.h"
#include "fuzz/support/SampleFiles.h"

#include <cstddef>
#include <cstdint>

using namespace DodoFormat;

namespace {

constexpr const char* PackName = "Vudiriz";

}  // namespace

// Every query of the installed-pack repository over one pack in memory, as a
// map load makes them: the catalog and each of its block infos with their
// mobils, the collection, a decoration size, surface replacements and materials.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<fuzzpack::PackFile> files = fuzzpack::DecodePackFiles(data, size);
    const auto opened = fuzzpack::OpenPackOf(files, PackName);
    if (!opened) {
        return 0;
    }
    RecordingSolidSources solids;
    InstalledPackAssetRepository repository(opened->bytes.data(), opened->bytes.size(), opened->keys, PackName,
                                            &solids);
    if (const BlockInfoCatalog* catalog = repository.Catalog()) {
        for (u32 i = 0; i < catalog->Size(); ++i) {
            const BlockInfoAssetHandle asset = catalog->At(i).asset;
            repository.CatalogEntryAt(i);
            repository.Mobil(asset, false, 0);
            repository.FirstGroundSurface(asset);
        }
    }
    repository.Collection(PackName);
    repository.HasSurfaceReplacement(PackName, "Grass", "Dirt");
    repository.DecorationSize(fuzzsample::DecorationMap());
    repository.ResolveMaterial("Road.Material.Gbx");
    for (const fuzzpack::PackFile& file : files) {
        repository.ResolveMaterialPath(file.name);
    }
    return 0;
}
