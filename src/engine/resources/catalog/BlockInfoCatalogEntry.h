#pragma once

#include "engine/core/Types.h"
#include "engine/resources/catalog/BlockInfoAssetHandle.h"
#include "engine/resources/catalog/EBlockType.h"

#include <optional>
#include <string>

// One installed block info as the catalog knows it.
struct BlockInfoCatalogEntry {
    std::string identifier;
    std::string collection;
    // The descriptor file the catalog selected for this block info.
    std::string selectedDescriptorPath;
    EBlockType blockType = EBlockType::Classic;
    BlockInfoAssetHandle asset;
    std::optional<u32> collectionLandZoneHeight;
};
