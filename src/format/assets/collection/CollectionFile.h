#pragma once

#include "engine/core/Types.h"
#include "format/assets/asset_gbx/AssetGbxHeader.h"

#include <string>
#include <string_view>
#include <vector>

class CPlugFilePack;

namespace DodoFormat {

// One collection file read out of a pack. Its header has no pack attached,
// so its references are routed under the default environment.
struct CollectionFile {
    static constexpr std::size_t MaxNameLength = 255;

    std::vector<u8> bytes;
    AssetGbxHeader header;
    // The pack path read last.
    std::string name;
};

// Reads "Collections\<name>.TMCollection.Gbx", else the ".TMElementColl.Gbx"
// file. The name is plain data in the path.
bool OpenCollectionFile(CollectionFile& file, const CPlugFilePack* pack, std::string_view collectionName);

}  // namespace DodoFormat
