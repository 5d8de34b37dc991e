#include "format/assets/AssetFileLimits.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/InstalledPackKeyCatalog.h"
#include "support/pack/KeyCatalogWriter.h"
#include "support/pack/PackWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace DodoFormat;

namespace {

// What the asset readers take of one entry.
constexpr u64 kLargestEntryBytes = MaxAssetFileBytes;

const InstalledPackKeyCatalog& FuzzCatalog()
{
    static const InstalledPackKeyCatalog* catalog = [] {
        testpack::KeyCatalogWriter writer;
        writer.AddPack("Vudiriz", testpack::MakePackKey(5));
        const std::vector<u8> bytes = writer.Build();
        auto* loaded = new InstalledPackKeyCatalog();
        loaded->LoadFromMemory(bytes.data(), bytes.size());
        return loaded;
    }();
    return *catalog;
}

}  // namespace

// Half of the inputs are a plain head (its length in the first two bytes)
// and a data area; they are sealed with the pack's key so that the table
// checks behind the authentication code are reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const InstalledPackKeyCatalog& catalog = FuzzCatalog();
    CPlugFilePack pack;
    std::vector<u8> bytes;
    if (size < 3 || (data[0] & 1) == 0) {
        bytes.assign(data, data + size);
    } else {
        std::size_t headSize = (static_cast<std::size_t>(data[1]) | (static_cast<std::size_t>(data[2]) << 8)) & ~std::size_t{7};
        if (headSize > size - 3) {
            headSize = (size - 3) & ~std::size_t{7};
        }
        bytes = testpack::SealPackHead(testpack::MakePackKey(5), std::vector<u8>(data + 3, data + 3 + headSize));
        bytes.insert(bytes.end(), data + 3 + headSize, data + size);
    }
    if (!pack.OpenFromMemory(bytes.data(), bytes.size(), catalog, "Vudiriz")) {
        return 0;
    }
    std::vector<u8> out;
    char name[2048];
    char resolved[2048];
    for (const CPlugFilePack::FileEntry& entry : pack.Files()) {
        if (pack.GetFileFullName(entry, name, sizeof name)) {
            pack.ReadFile(name, out, kLargestEntryBytes);
            pack.ResolveFileName(name, resolved, sizeof resolved);
        }
    }
    return 0;
}
