#pragma once

#include "engine/core/Types.h"

#include <optional>
#include <string>

// Where a static model came from, for the readers that explain a scene.
struct StaticSceneProvenance {
    std::string blockName;
    std::string collection;
    std::string descriptorPath;
    std::string sceneObjectId;
    std::optional<u64> placementIdentity;
    std::optional<u32> blockInstanceId;
    std::optional<u32> variant;
    u32 componentIndex = 0;
    bool authored = false;

    friend bool operator==(const StaticSceneProvenance&, const StaticSceneProvenance&) = default;
};
