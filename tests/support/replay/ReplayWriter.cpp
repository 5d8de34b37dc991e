/*
 * Builds the bytes of a replay file from a spec. Each body chunk is a closure that appends itself
 * to one shared ChunkWriter, so the order of the body vector is the order in the file, and the
 * finished body goes with the container to BuildCompressedGbx. StandardReplay fills such a spec
 * with ready-made parts.
 */
#include "support/replay/ReplayWriter.h"

#include "support/gbx/ChunkWriter.h"

#include <utility>

namespace replaytest {

namespace GameIds = DodoFormat::GameIds;

ChunkWrite MapChunk(std::vector<u8> challengeFile)
{
    return [file = std::move(challengeFile)](gbxtest::ChunkWriter& out) {
        out.U32(GameIds::ReplayRecord::MapChunk).U32(static_cast<u32>(file.size())).Bytes(file);
    };
}

ChunkWrite GhostsChunk(const GhostListSpec& ghosts)
{
    // The ghosts are encoded here and not when the chunk is written, so a later change to the
    // caller's spec does not reach the closure.
    return [bytes = EncodeGhostList(ghosts)](gbxtest::ChunkWriter& out) { out.Bytes(bytes); };
}

std::vector<u8> EncodeReplayBody(const ReplaySpec& spec)
{
    gbxtest::ChunkWriter out;
    for (const ChunkWrite& chunk : spec.body) {
        chunk(out);
    }
    return out.Data();
}

std::vector<u8> BuildReplayFile(const ReplaySpec& spec)
{
    return gbxtest::BuildCompressedGbx(spec.container, EncodeReplayBody(spec));
}

gbxtest::CompressedGbxSpec ReplayContainer()
{
    gbxtest::CompressedGbxSpec container;
    container.classId = GameIds::ReplayRecord::ClassId;
    container.headerChunks = {{0x03093000u, {3, 0, 0, 0, 0xAB, 0xCD}, false}, {0x03093001u, {0x55, 0x66}, true}};
    return container;
}

ReplaySpec StandardReplay(u32 eventCount)
{
    GhostListSpec ghosts;
    ghosts.ghosts = {StandardGhost(StandardInputs(1230, eventCount))};
    ReplaySpec spec;
    spec.container = ReplayContainer();
    spec.body = {
        MapChunk(BuildChallengeFile(StandardChallenge())),
        SkippableChunk(0x03093007u, {1, 2, 3, 4, 5}),
        GhostsChunk(ghosts),
    };
    return spec;
}

}  // namespace replaytest
