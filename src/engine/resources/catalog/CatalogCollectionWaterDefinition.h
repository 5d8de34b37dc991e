/*
 * Groups a collection's water offsets and flags with its zone list as one comparable value.
 */
#pragma once

#include "engine/resources/catalog/CatalogWaterZoneDefinition.h"

#include <vector>

// A collection's water settings and its zones, in collection order.
struct CatalogCollectionWaterDefinition {
    float surfaceOffset = -1000.0f;
    float secondaryOffset = -1000.0f;
    float renderCullOffset = -1000.0f;
    bool defaultWater = true;
    bool geometryWaterPlanes = false;
    bool defaultZoneHasWater = false;
    std::vector<CatalogWaterZoneDefinition> zones;

    // Zone order counts: the same zones in another order compare unequal.
    friend bool operator==(const CatalogCollectionWaterDefinition&,
                           const CatalogCollectionWaterDefinition&) = default;
};
