#pragma once

#include "engine/core/Types.h"

#include <string>

namespace vantorel::detail {

// The outcome of preloading a replay's map into a session. The values are
// the legacy cause codes of the matching failure reasons.
enum class ReplayChallengePreloadResult : u32 {
    Success = 0,
    InvalidRequest = 1,
    AllocationFailed = 2,
    WaterDefinitionFailed = 3,
    SceneDefinitionFailed = 4,
    ChallengeConstructionFailed = 5,
    StaticSceneFailed = 6,
};

// What refused the map, when a step knows: a sentence and the asset it
// concerns (a block-info file, a solid, a block or the collection).
struct ReplayChallengePreloadFailure {
    std::string detail;
    std::string asset;
};

}  // namespace vantorel::detail
