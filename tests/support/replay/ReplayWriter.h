#pragma once

#include "engine/core/Types.h"
#include "support/gbx/CompressedGbx.h"
#include "support/replay/ChallengeWriter.h"
#include "support/replay/GhostWriter.h"

#include <vector>

namespace replaytest {

// A replay file: the container and the body chunks, in the order given.
struct ReplaySpec {
    gbxtest::CompressedGbxSpec container;
    std::vector<ChunkWrite> body;
};

// Body chunks: the embedded map (its size, then the whole map file) and the
// ghost chunk, which runs to the end of the body.
ChunkWrite MapChunk(std::vector<u8> challengeFile);
ChunkWrite GhostsChunk(const GhostListSpec& ghosts);

std::vector<u8> EncodeReplayBody(const ReplaySpec& spec);
std::vector<u8> BuildReplayFile(const ReplaySpec& spec);

// The standard map, a skippable chunk, then one ghost: StandardGhost with
// StandardInputs(1230, eventCount).
ReplaySpec StandardReplay(u32 eventCount = 6);
// The container of a replay (class, format letters and a header chunk).
gbxtest::CompressedGbxSpec ReplayContainer();

}  // namespace replaytest
