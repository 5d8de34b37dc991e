/*
 * Writes a catalog and a pack under the same key, loads the catalog, then opens the pack through
 * it. Both buffers are members of the returned object, so they last as long as the readers opened
 * over them.
 */
#include "support/pack/OpenedPack.h"

#include "support/pack/KeyCatalogWriter.h"

namespace testpack {

std::unique_ptr<OpenedPack> OpenPack(const PackWriter& writer, const char* name)
{
    auto opened = std::make_unique<OpenedPack>();
    KeyCatalogWriter catalog;
    catalog.AddPack(name, MakePackKey(9));
    opened->catalogBytes = catalog.Build();
    if (!opened->keys.LoadFromMemory(opened->catalogBytes.data(), opened->catalogBytes.size())) {
        return nullptr;
    }
    opened->bytes = writer.Build(MakePackKey(9));
    if (!opened->pack.OpenFromMemory(opened->bytes.data(), opened->bytes.size(), opened->keys, name)) {
        return nullptr;
    }
    return opened;
}

}  // namespace testpack
