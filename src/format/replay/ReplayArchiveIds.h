#pragma once

#include "engine/core/Types.h"

// Class and chunk ids of replay files and of the maps they embed, in their
// current (remapped) form.
namespace ReplayArchiveIds {

// Classes.
inline constexpr u32 ReplayRecordClass = 0x03093000u;
// An old replay class that the remapping does not list, accepted as is.
inline constexpr u32 OldReplayRecordClass = 0x2407E000u;
inline constexpr u32 ChallengeClass = 0x03043000u;
inline constexpr u32 GhostClass = 0x03092000u;
inline constexpr u32 CollectorListClass = 0x0301B000u;
inline constexpr u32 ChallengeParametersClass = 0x0305B000u;
inline constexpr u32 GhostSampleBlockClass = 0x0A02B000u;

// Body chunks of the replay record.
inline constexpr u32 ReplayMapChunk = 0x03093002u;
inline constexpr u32 ReplayLegacyGhostsChunk = 0x03093004u;
inline constexpr u32 ReplayGhostsChunk = 0x03093014u;
inline constexpr u32 ReplayAfterGhostsChunk = 0x03093015u;

// Chunks of a ghost.
inline constexpr u32 GhostRaceTimeChunk = 0x03092005u;
inline constexpr u32 GhostRespawnCountChunk = 0x03092008u;
inline constexpr u32 GhostStuntScoreChunk = 0x0309200Au;
inline constexpr u32 GhostFixedEightChunk = 0x0309200Cu;
inline constexpr u32 GhostLegacyVehicleChunk = 0x0309200Du;
inline constexpr u32 GhostNameStringChunk = 0x0309200Fu;
inline constexpr u32 GhostLegacyInputChunk = 0x03092011u;
inline constexpr u32 GhostFixedTwentyFourChunk = 0x03092012u;
inline constexpr u32 GhostVehicleChunk = 0x03092018u;
inline constexpr u32 GhostInputChunk = 0x03092019u;
// The recorded states, a zlib stream.
inline constexpr u32 GhostStateChunk = 0x0303F005u;

// Body chunks of a map.
inline constexpr u32 ChallengeVehicleChunk = 0x0304300Du;
inline constexpr u32 ChallengeNodesChunk = 0x03043011u;
inline constexpr u32 ChallengeLapsChunk = 0x03043018u;
inline constexpr u32 ChallengePlayModeChunk = 0x0304301Cu;
inline constexpr u32 ChallengeBlocksChunk = 0x0304301Fu;
inline constexpr u32 ChallengeEndChunk = 0x03043021u;
inline constexpr u32 CollectorListChunk = 0x0301B000u;
inline constexpr u32 ParametersTimeLimitChunk = 0x0305B007u;
inline constexpr u32 ParametersTimeLimitAndScoreChunk = 0x0305B008u;

}  // namespace ReplayArchiveIds
