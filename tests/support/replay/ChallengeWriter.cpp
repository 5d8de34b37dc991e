/*
 * Turns a map description into the bytes of a challenge archive. The body is written front to back
 * into one ChunkWriter: vehicle, nodes, metadata chunks, blocks, tail chunks and the end chunk;
 * BuildChallengeFile then wraps it in the compressed container. Metadata and tail chunks are
 * callables that write themselves when their turn comes, so their order in the spec is their order
 * in the file.
 */
#include "support/replay/ChallengeWriter.h"

#include "support/gbx/ChunkWriter.h"

namespace replaytest {

namespace GameIds = DodoFormat::GameIds;

using gbxtest::ChunkWriter;

namespace challenge_writer_detail {

void WriteIdent(ChunkWriter& out, const DodoFormat::ReplayIdent& ident)
{
    out.Id(ident.id).Id(ident.collection).Id(ident.author);
}

void WriteCollectors(ChunkWriter& out, const ChallengeSpec& spec)
{
    // A missing list becomes a null reference, while a present but empty one still writes its
    // node, with a count of zero.
    if (!spec.collectors) {
        out.NoNode();
        return;
    }
    out.NodeRef(spec.collectorNodeIndex).U32(GameIds::CollectorList::ClassId);
    out.U32(GameIds::CollectorList::ListChunk).U32(static_cast<u32>(spec.collectors->size()));
    for (const CollectorSpec& collector : *spec.collectors) {
        WriteIdent(out, collector.identifier);
        out.U32(collector.count);
    }
    out.End();
}

void WriteParameters(ChunkWriter& out, const std::optional<ChallengeParametersSpec>& parameters)
{
    if (!parameters) {
        out.NoNode();
        return;
    }
    // The leading content goes in as raw bytes with no length in front, so it has to be made of
    // whole chunks for the last chunk to be found after it.
    out.NodeRef(parameters->nodeIndex).U32(parameters->nodeClass).Bytes(parameters->leadingContent);
    out.U32(parameters->lastChunkId).U32(parameters->timeLimitMs);
    // Chunk 8 of the class, under its current or legacy id, carries the score too.
    if ((parameters->lastChunkId & 0xFFFu) == (GameIds::ChallengeParameters::TimeLimitAndScoreChunk & 0xFFFu)) {
        out.U32(parameters->authorScore);
    }
    out.End();
}

void WriteBlock(ChunkWriter& out, const ChallengeBlockSpec& block)
{
    out.Id(block.name).U8(block.direction).U8(block.x).U8(block.y).U8(block.z).U32(block.flags);
    // The skin name and reference are present just when this bit is set. The blocks of
    // StandardChallenge do without them: 0x00011FC2, for one, is 0x10000 + 0x1FC2, which leaves
    // 0x8000 clear.
    if ((block.flags & 0x8000u) != 0) {
        out.Id(block.skinName);
        block.skin(out);
    }
}

}  // namespace challenge_writer_detail

ChunkWrite LapsChunk(u32 isLapRace, u32 lapCount)
{
    // The values are captured by copy, since the chunk is written later, when the encoder calls
    // it.
    return [isLapRace, lapCount](ChunkWriter& out) {
        out.BeginChunk(GameIds::Challenge::LapsChunk, true).U32(isLapRace).U32(lapCount).EndChunk();
    };
}

ChunkWrite PlayModeChunk(u32 playMode)
{
    return ValueChunk(GameIds::Challenge::PlayModeChunk, playMode);
}

std::vector<u8> EncodeChallengeBody(const ChallengeSpec& spec)
{
    ChunkWriter out;
    out.U32(GameIds::Challenge::VehicleChunk);
    challenge_writer_detail::WriteIdent(out, spec.vehicle);
    out.U32(GameIds::Challenge::NodesChunk);
    challenge_writer_detail::WriteCollectors(out, spec);
    challenge_writer_detail::WriteParameters(out, spec.parameters);
    out.U32(0);
    for (const ChunkWrite& chunk : spec.metadataChunks) {
        chunk(out);
    }
    out.U32(GameIds::Challenge::BlocksChunk);
    challenge_writer_detail::WriteIdent(out, spec.map);
    out.String(spec.mapName);
    challenge_writer_detail::WriteIdent(out, spec.decoration);
    out.U32(spec.sizeX).U32(spec.sizeY).U32(spec.sizeZ).U32(0).U32(0);
    // An override changes the stated count alone; the loop below still writes each block in the
    // spec, so a test can make the two disagree.
    out.U32(spec.blockCountOverride.value_or(static_cast<u32>(spec.blocks.size())));
    for (const ChallengeBlockSpec& block : spec.blocks) {
        challenge_writer_detail::WriteBlock(out, block);
    }
    for (const ChunkWrite& chunk : spec.tailChunks) {
        chunk(out);
    }
    // With endChunk off, the body stops right after the tail chunks, without the closing id and
    // word.
    if (spec.endChunk) {
        out.U32(GameIds::Challenge::EndChunk).U32(0);
    }
    return out.Data();
}

std::vector<u8> BuildChallengeFile(const ChallengeSpec& spec)
{
    return gbxtest::BuildCompressedGbx(spec.container, EncodeChallengeBody(spec));
}

ChallengeSpec StandardChallenge()
{
    ChallengeSpec spec;
    spec.container.classId = GameIds::Challenge::ClassId;
    spec.container.nodeCount = 8;
    spec.container.headerChunks = {{0x03043002u, {1, 2, 3, 4, 5, 6, 7, 8}, false},
                                   {0x03043007u, std::vector<u8>(20, 0x7F), true}};
    spec.vehicle = {"VudirizCar", "Vudiriz", "Maker"};
    spec.collectors = std::vector<CollectorSpec>{{{"Trees", "Vudiriz", "Maker"}, 4}, {{"Rocks", "", "Maker"}, 1}};
    // An engaged optional with default values, which is where the 45000 ms limit comes from. Left
    // empty, it would write a null node.
    spec.parameters = ChallengeParametersSpec{};
    spec.metadataChunks = {SkippableChunk(0x03043017u, {9, 9, 9, 9}), LapsChunk(1, 3), PlayModeChunk(0)};
    spec.map = {"MapUid", "Vudiriz", "Maker"};
    spec.mapName = "Quenwick Test";
    spec.decoration = {"Day", "Vudiriz", "Maker"};
    // The other two sizes keep their default of 32.
    spec.sizeY = 40;
    spec.blocks = {
        {"StartLine", 0, 1, 2, 3, 0x1000u},
        {"RoadTurn", 3, 4, 5, 6, 0x00002041u},
        {"Checkpoint", 2, 7, 8, 9, 0x00011FC2u},
    };
    spec.tailChunks = {SkippableChunk(0x03043022u, {1, 0, 0, 0})};
    return spec;
}

}  // namespace replaytest
