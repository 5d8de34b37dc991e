/*
 * Describes one construction zone by the identifiers of its blocks, its height and depth, and its
 * water flags.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/resources/catalog/CatalogConstructionZoneKind.h"

#include <optional>
#include <string>

// A flat or frontier zone of a collection with the block infos that build it.
struct CatalogWaterZoneDefinition {
    std::string identifier;
    std::string blockInfoIdentifier;
    std::optional<std::string> clipIdentifier;
    std::optional<std::string> selectedClipDescriptorPath;
    std::optional<std::string> pylonIdentifier;
    std::optional<std::string> selectedPylonDescriptorPath;
    std::optional<std::string> frontierParentIdentifier;
    std::optional<std::string> frontierChildIdentifier;
    // Starts as None, so whoever fills in a zone has to set the kind.
    CatalogConstructionZoneKind kind = CatalogConstructionZoneKind::None;
    u32 height = 0;
    u32 depth = 0;
    bool oldZone = false;
    bool hasWater = false;

    // An absent optional and one holding an empty string compare unequal.
    friend bool operator==(const CatalogWaterZoneDefinition&, const CatalogWaterZoneDefinition&) = default;
};
