#pragma once

#include "engine/core/Types.h"
#include "engine/resources/catalog/EBlockType.h"

#include <string>

// A collection zone's land height for the block info that builds the zone.
struct BlockInfoCatalogLandZoneHeightAssignment {
    std::string identifier;
    // Also matched when not empty.
    std::string alternateIdentifier;
    std::string collection;
    EBlockType blockType = EBlockType::Flat;
    u32 height = 0;
};
