#pragma once

// Replays of the synthetic installed game whose ghost is what our own
// simulation drives, so that validation tests need no recorded numbers:
//
//   auto game = gametest::SyntheticInstalledGame::Create();
//   validationtest::GhostReplay replay = validationtest::MatchingGhostReplay(*game, {}, options);
//   replay.ghostPositions[3].x += 0.5f;                    // now it diverges at sample 3
//   std::vector<u8> bytes = validationtest::GhostReplayBytes(replay);

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/challenge/EChallengePlayMode.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/replay/GhostWriter.h"
#include "vantorel/validation/ReplayValidation.h"

#include <optional>
#include <string>
#include <vector>

namespace validationtest {

// A replay of a synthetic map: one ghost with these inputs and samples.
struct GhostReplay {
    gametest::SyntheticMap map = gametest::SmallCircuit();
    EChallengePlayMode playMode = EChallengePlayMode::Race;
    std::string decoration = gametest::DecorationName;
    replaytest::InputChunkSpec inputs = replaytest::StandardInputs();
    u32 raceTimeMs = 1230;
    u32 respawnCount = 0;
    std::optional<u32> stuntScore;
    u32 samplePeriodMs = 100;
    // Zeros through the race time when empty.
    std::vector<GmVec3> ghostPositions;
};

std::vector<u8> GhostReplayBytes(const GhostReplay& replay);

// Where a validation's run put the car.
struct SimulatedGhost {
    // The written position at each compared ghost sample.
    std::vector<GmVec3> positions;
    // The run's own finish on the race clock, when the car finished.
    std::optional<u32> raceTimeMs;
};

// Runs the replay's inputs once as a validation with these options does
// (Reference steps); throws when the run cannot be made.
SimulatedGhost SimulateGhost(const gametest::SyntheticInstalledGame& game, const GhostReplay& replay,
                             const vantorel::ValidationOptions& options);

// The replay with its ghost samples replaced by the simulated positions.
GhostReplay MatchingGhostReplay(const gametest::SyntheticInstalledGame& game, GhostReplay replay,
                                const vantorel::ValidationOptions& options);

}  // namespace validationtest
