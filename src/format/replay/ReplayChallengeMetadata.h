#pragma once

#include "engine/core/Types.h"
#include "engine/game/challenge/EChallengePlayMode.h"
#include "format/replay/ReplayIdent.h"

#include <optional>
#include <string>
#include <vector>

namespace DodoFormat {

// The stunt time limit of a map whose parameters name none.
inline constexpr u32 DefaultChallengeStuntsTimeLimitMs = 60000;

struct ReplayChallengeCollector {
    ReplayIdent identifier;
    u32 count = 0;

    friend bool operator==(const ReplayChallengeCollector&, const ReplayChallengeCollector&) = default;
};

// What a map says about the race run on it.
struct ReplayChallengeMetadata {
    std::string mapName;
    ReplayIdent vehicle;
    std::optional<EChallengePlayMode> playMode;
    std::optional<u32> stuntsTimeLimitMs;
    bool isLapRace = false;
    u32 lapCount = 0;
    std::vector<ReplayChallengeCollector> collectors;

    friend bool operator==(const ReplayChallengeMetadata&, const ReplayChallengeMetadata&) = default;
};

}  // namespace DodoFormat
