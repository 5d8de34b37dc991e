/*
 * Walks block-info and block-unit chunks field by field and keeps none of their values.
 * ReadBlockInfoFamilyChunk checks the context, then sends the unit class to one table and a range
 * of block-info classes to the other. Some handlers use the reader directly and depend on that
 * check. A class outside both groups, or a chunk its table does not list, fails.
 */
#include "format/archive/ids/GameIds.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"

// Block infos and block units: walked so that the nodes they refer to are
// parsed where they stand and the id table stays in step.

namespace DodoFormat {

namespace block_info_node_reader_detail {

namespace F = ArchiveFields;
namespace Block = GameIds::BlockInfo;
namespace Unit = GameIds::BlockUnitInfo;
namespace Collector = GameIds::Collector;

// A count, then that many node-reference lists.
bool WalkListOfNodeRefLists(ArchiveChunkContext& context)
{
    // Each inner list carries its own count, limited like the outer one, so an empty inner list
    // still takes one word.
    u32 count = 0;
    if (!ReadChunkCount(context, MaxArchiveListCount, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!WalkChunkField(context, F::NodeRefList)) {
            return false;
        }
    }
    return true;
}

// The main body that later chunk versions extend at the end.
bool ReadBlockInfoBody(ArchiveChunkContext& context, u32 chunkId)
{
    if (!WalkChunk<F::Id, F::Bytes(20), F::Bytes(4), F::NodeRef, F::NodeRefList, F::NodeRefList>(context, chunkId)
        || !WalkListOfNodeRefLists(context) || !WalkListOfNodeRefLists(context)) {
        return false;
    }
    // The tails add up: V4 has 7 more bytes, V5 has 7 and then 2, V8 has those 9 and a string.
    // MainChunk and MainChunkV1 end with the shared body. A version with a tail has to be named
    // here as well as in the table, or its tail stays unread and the next read starts too early.
    const bool sevenBytes = chunkId == Block::MainChunkV4 || chunkId == Block::MainChunkV5 || chunkId == Block::MainChunkV8;
    const bool twoBytes = chunkId == Block::MainChunkV5 || chunkId == Block::MainChunkV8;
    return (!sevenBytes || context.reader->Skip(7)) && (!twoBytes || context.reader->Skip(2))
        && (chunkId != Block::MainChunkV8 || context.reader->SkipString());
}

// A text, a flag word and, when it is set, a reference; then an id.
bool ReadDescription(ArchiveChunkContext& context, u32)
{
    // Any nonzero flag announces the reference, not just 1. The id follows in either case.
    u32 flag = 0;
    return WalkChunkField(context, F::String) && context.reader->ReadU32(flag)
        && (flag == 0 || WalkChunkField(context, F::NodeRef)) && WalkChunkField(context, F::Id);
}

constexpr auto kBlockUnitChunks = MakeChunkTable<ArchiveChunkContext>({
    {Unit::PlacementChunk, WalkChunk<F::Bytes(24), F::NodeRefList>},
    {Unit::SurfaceChunk, WalkChunk<F::Id, F::Bytes(8)>},
    // Its "SKIP" header is passed over before the chunk reaches the reader.
    {Unit::UndergroundChunk, WalkChunk<F::Bytes(4)>},
    {Unit::PylonChunk, WalkChunk<F::NodeRef, F::Id, F::Bytes(8)>},
    {Unit::HelperMaskChunk, WalkChunk<F::Bytes(4)>},
    {Unit::TerrainModifierChunk, WalkChunk<F::Id>},
});

// One table serves the whole class range, so a chunk listed for pylons, roads or clips is accepted
// under each of those classes. The entries with an empty WalkChunk succeed without reading
// anything, while an unlisted id fails.
constexpr auto kBlockInfoChunks = MakeChunkTable<ArchiveChunkContext>({
    {Collector::FlagsChunk, WalkChunk<F::Bytes(4)>},
    {Collector::IconChunk, WalkChunk<F::Bytes(24)>},
    {Collector::DescriptionChunk, ReadDescription},
    {Collector::CollectionIdChunk, WalkChunk<F::Id>},
    {Collector::IdentityChunk, WalkChunk<F::Id, F::Id, F::Id>},
    {Block::MainChunk, ReadBlockInfoBody},
    {Block::MainChunkV1, ReadBlockInfoBody},
    {Block::MainChunkV4, ReadBlockInfoBody},
    {Block::MainChunkV5, ReadBlockInfoBody},
    {Block::MainChunkV8, ReadBlockInfoBody},
    {Block::NameChunk, WalkChunk<>},
    {Block::NameAfterEightBytesChunk, WalkChunk<>},
    {Block::NameAfterFourBytesChunk, WalkChunk<>},
    {Block::SpawnChunk, WalkChunk<>},
    {Block::HelperMobilsChunk, WalkChunk<>},
    {Block::HelperMobilsWithCommonChunk, WalkChunk<>},
    {Block::Chunk(0x009), WalkChunk<F::Bytes(4)>},
    {Block::GroundAndAirSpawnChunk, WalkChunk<F::Bytes(96)>},
    {Block::Chunk(0x00D), WalkChunk<F::Bytes(4)>},
    {Block::HelperMobilsWithCommonChunkV2, WalkChunk<F::Bytes(4), F::NodeRef, F::NodeRef, F::NodeRef>},
    {Block::RespawnTransformChunk, WalkChunk<F::Bytes(4)>},
    {GameIds::BlockInfoPylon::SourcesChunk, WalkChunk<F::NodeRef, F::NodeRef, F::NodeRef>},
    {GameIds::BlockInfoRoad::RoadChunk, WalkChunk<F::NodeRef>},
    {GameIds::BlockInfoClip::NameChunk, WalkChunk<F::Id>},
});

bool IsBlockInfoClass(u32 classId)
{
    // The mask admits only ids whose low 12 bits are clear: 0x03057000 is the last one accepted,
    // and 0x03056001 is refused.
    return classId >= Block::ClassId && classId <= 0x03057000u && (classId & 0xFFFu) == 0;
}

}  // namespace block_info_node_reader_detail

bool ReadBlockInfoFamilyChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    using namespace block_info_node_reader_detail;
    if (context.reader == nullptr || context.idTable == nullptr || context.nodeRefReader == nullptr) {
        return false;
    }
    // The class id picks the table and the chunk id the entry, so a unit chunk under a block-info
    // class fails: the other table does not list it.
    if (classId == Unit::ClassId) {
        return ReadListedChunk(kBlockUnitChunks, context, chunkId);
    }
    return IsBlockInfoClass(classId) && ReadListedChunk(kBlockInfoChunks, context, chunkId);
}

}  // namespace DodoFormat
