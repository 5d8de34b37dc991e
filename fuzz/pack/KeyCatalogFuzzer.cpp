#include "format/pack/InstalledPackKeyCatalog.h"
#include "support/pack/KeyCatalogWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace DodoFormat;

// The authentication code stops random bytes at the door, so half of the
// inputs are sealed first: a count word, then the body to decode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InstalledPackKeyCatalog catalog;
    if (size < 5 || (data[0] & 1) == 0) {
        catalog.LoadFromMemory(data, size);
        return 0;
    }
    const u32 count = static_cast<u32>(data[1]) | (static_cast<u32>(data[2]) << 8) |
                      (static_cast<u32>(data[3]) << 16) | (static_cast<u32>(data[4]) << 24);
    const std::vector<u8> sealed = testpack::SealCatalogBody(std::vector<u8>(data + 5, data + size), count);
    if (catalog.LoadFromMemory(sealed.data(), sealed.size())) {
        for (const InstalledPackKeyCatalog::Entry& entry : catalog.Entries()) {
            catalog.FindPack(entry.name);
        }
    }
    return 0;
}
