#pragma once

#include "engine/core/Types.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/InstalledPackKeyCatalog.h"
#include "support/pack/PackWriter.h"

#include <memory>
#include <vector>

namespace testpack {

// An opened pack over a writer's files, with the catalog and bytes it reads from.
struct OpenedPack {
    std::vector<u8> catalogBytes;
    DodoFormat::InstalledPackKeyCatalog keys;
    std::vector<u8> bytes;
    CPlugFilePack pack;
};

// Null when the pack does not open.
std::unique_ptr<OpenedPack> OpenPack(const PackWriter& writer, const char* name);

}  // namespace testpack
