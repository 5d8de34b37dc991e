#pragma once

#include "engine/core/Types.h"
#include "format/archive/ids/GameIds.h"
#include "format/replay/ReplayIdent.h"
#include "support/gbx/CompressedGbx.h"
#include "support/replay/GhostWriter.h"

#include <optional>
#include <string>
#include <vector>

namespace replaytest {

struct CollectorSpec {
    DodoFormat::ReplayIdent identifier;
    u32 count = 0;
};

// The parameters node is read only for its last chunk before the end marker:
// a time-limit chunk (one word, or the limit and the author score).
struct ChallengeParametersSpec {
    u32 nodeIndex = 2;
    u32 nodeClass = DodoFormat::GameIds::ChallengeParameters::ClassId;
    // Chunks the reader passes over, before the last one.
    std::vector<u8> leadingContent = {0x01, 0xB0, 0x05, 0x03, 0xAA, 0xBB, 0xCC, 0xDD};
    u32 lastChunkId = DodoFormat::GameIds::ChallengeParameters::TimeLimitAndScoreChunk;
    u32 timeLimitMs = 45000;
    u32 authorScore = 12;
};

struct ChallengeBlockSpec {
    std::string name;
    u8 direction = 0;
    u8 x = 0;
    u8 y = 0;
    u8 z = 0;
    u32 flags = 0x1000;
    // With flag 0x8000: a lookback string, then this node reference (and its contents).
    std::string skinName = "Skin";
    ChunkWrite skin = Words({0xFFFFFFFFu});
};

// A map archive. Chunks follow the order the game writes them; metadata
// and tail chunks are written as given.
struct ChallengeSpec {
    gbxtest::CompressedGbxSpec container;
    DodoFormat::ReplayIdent vehicle;
    // None: a null node reference.
    std::optional<std::vector<CollectorSpec>> collectors;
    u32 collectorNodeIndex = 1;
    std::optional<ChallengeParametersSpec> parameters;
    std::vector<ChunkWrite> metadataChunks;
    DodoFormat::ReplayIdent map;
    std::string mapName;
    DodoFormat::ReplayIdent decoration;
    u32 sizeX = 32;
    u32 sizeY = 32;
    u32 sizeZ = 32;
    std::vector<ChallengeBlockSpec> blocks;
    std::optional<u32> blockCountOverride;
    std::vector<ChunkWrite> tailChunks;
    bool endChunk = true;
};

// The laps and play-mode chunks, as skippable chunks.
ChunkWrite LapsChunk(u32 isLapRace, u32 lapCount);
ChunkWrite PlayModeChunk(u32 playMode);

std::vector<u8> EncodeChallengeBody(const ChallengeSpec& spec);
std::vector<u8> BuildChallengeFile(const ChallengeSpec& spec);

// A Vudiriz map "Quenwick Test" (uid "MapUid", author "Maker") of size
// 32 x 40 x 32, decoration "Day", two collectors, a time limit of 45000 ms,
// 3 laps in Race mode and three blocks:
//   "StartLine" North (1, 2, 3) flags 0x1000, "RoadTurn" East (4, 5, 6) flags
//   0x00002041, "Checkpoint" South (7, 8, 9) flags 0x00011FC2.
ChallengeSpec StandardChallenge();

}  // namespace replaytest
