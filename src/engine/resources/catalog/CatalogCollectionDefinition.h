/*
 * Holds the scene's settings for one collection as a plain value, with nested surface replacements
 * and optional water settings.
 */
#pragma once

#include "engine/resources/catalog/CatalogCollectionWaterDefinition.h"
#include "engine/resources/catalog/CatalogConstructionZoneKind.h"
#include "engine/resources/catalog/CatalogSurfaceReplacementDefinition.h"

#include <optional>
#include <string>
#include <vector>

// What the scene needs of one collection (environment).
struct CatalogCollectionDefinition {
    std::string name;
    std::optional<std::string> defaultBaseIdentifier;
    std::optional<std::string> defaultPylonIdentifier;
    CatalogConstructionZoneKind defaultZoneKind = CatalogConstructionZoneKind::None;
    float squareSize = 32.0f;
    float squareHeight = 8.0f;
    std::vector<CatalogSurfaceReplacementDefinition> surfaceReplacements;
    std::optional<CatalogCollectionWaterDefinition> water;

    // Compares floats exactly and surfaceReplacements in order, so the same pairs listed in
    // another order make two definitions unequal.
    friend bool operator==(const CatalogCollectionDefinition&, const CatalogCollectionDefinition&) = default;
};
