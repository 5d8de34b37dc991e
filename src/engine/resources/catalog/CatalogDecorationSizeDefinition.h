#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmNat3.h"

#include <string>

// A decoration's map size and default zone height, with the files read.
struct CatalogDecorationSizeDefinition {
    GmNat3 mapSize;
    u32 defaultZoneHeight = 0;
    bool decorationSizeEmbedded = false;
    std::string selectedDecorationPath;
    std::string selectedDecorationSizePath;
    std::string selectedBaseScenePath;
};
