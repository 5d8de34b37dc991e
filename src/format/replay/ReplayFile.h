#pragma once

#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "format/replay/ReplayChallengeMetadata.h"
#include "format/replay/ReplayGhostTrajectory.h"
#include "format/replay/ReplayIdent.h"
#include "format/replay/ReplayInputTimeline.h"

#include <utility>

namespace DodoFormat {

// Which replay chunk carried the ghosts.
struct ReplayGhostChunkVersion {
    // The current ghost chunk.
    bool current = true;
    // Always true in a decoded file.
    bool recognized = true;
    // The older ghost chunk; the replay validation refuses such a version.
    bool legacy = false;

    friend bool operator==(const ReplayGhostChunkVersion&, const ReplayGhostChunkVersion&) = default;
};

// A decoded replay, or a standalone map without inputs or ghost.
class ReplayFile {
public:
    ReplayFile() = default;
    ReplayFile(ReplayInputTimeline inputTimeline, ReplayGhostTrajectory ghostTrajectory,
               ReplayGhostStateSize ghostStateSize, ReplayGhostChunkVersion ghostChunkVersion,
               CGameCtnReplayMapInput mapInput, ReplayChallengeMetadata challengeMetadata,
               ReplayIdent vehicleIdentifier, bool hasValidationInput)
        : inputTimeline_(std::move(inputTimeline)),
          ghostTrajectory_(std::move(ghostTrajectory)),
          ghostStateSize_(ghostStateSize),
          ghostChunkVersion_(ghostChunkVersion),
          mapInput_(std::move(mapInput)),
          challengeMetadata_(std::move(challengeMetadata)),
          vehicleIdentifier_(std::move(vehicleIdentifier)),
          hasValidationInput_(hasValidationInput)
    {
    }

    // The recorded inputs of the first ghost.
    const ReplayInputTimeline& InputTimeline() const { return inputTimeline_; }
    // The positions of the first ghost.
    const ReplayGhostTrajectory& GhostTrajectory() const { return ghostTrajectory_; }
    const ReplayGhostStateSize& GhostStateSize() const { return ghostStateSize_; }
    const ReplayGhostChunkVersion& GhostChunkVersion() const { return ghostChunkVersion_; }
    const CGameCtnReplayMapInput& MapInput() const { return mapInput_; }
    const ReplayChallengeMetadata& ChallengeMetadata() const { return challengeMetadata_; }
    // The car that drove the replay, or the map's car.
    const ReplayIdent& VehicleIdentifier() const { return vehicleIdentifier_; }
    // The first ghost recorded inputs (a non-zero event duration).
    bool HasValidationInput() const { return hasValidationInput_; }

private:
    ReplayInputTimeline inputTimeline_;
    ReplayGhostTrajectory ghostTrajectory_;
    ReplayGhostStateSize ghostStateSize_;
    ReplayGhostChunkVersion ghostChunkVersion_;
    CGameCtnReplayMapInput mapInput_;
    ReplayChallengeMetadata challengeMetadata_;
    ReplayIdent vehicleIdentifier_;
    bool hasValidationInput_ = false;
};

}  // namespace DodoFormat
