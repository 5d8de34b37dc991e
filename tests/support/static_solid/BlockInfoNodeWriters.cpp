/*
 * Writes one main chunk of a block info straight into the writer's body: chunk id, name, 24 filler
 * bytes, one node reference and four zero words. The chunk id then decides how much trailing data
 * follows, so callers pick the layout through chunkId alone.
 */
#include "support/static_solid/BlockInfoNodeWriters.h"

namespace solidtest {

namespace block_info_node_writers_detail {

constexpr u32 kMainChunkV4 = BlockInfoClass + 0x04;
constexpr u32 kMainChunkV5 = BlockInfoClass + 0x05;
constexpr u32 kMainChunkV8 = BlockInfoClass + 0x08;

}  // namespace block_info_node_writers_detail

void WriteBlockInfoMain(StaticSolidFileWriter& writer, u32 chunkId, std::string_view name,
                        const NodeRefWriter& reference, std::string_view text)
{
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(chunkId).Id(name);
    for (u32 i = 0; i < 24; ++i) {
        body.U8(static_cast<u8>(i));
    }
    reference(writer);
    body.U32(0).U32(0).U32(0).U32(0);
    // The two flags add up: chunk 04 gets 7 bytes, 05 and 08 get 7 + 2 = 9, and other ids get
    // none.
    const bool sevenBytes = chunkId == block_info_node_writers_detail::kMainChunkV4 ||
                            chunkId == block_info_node_writers_detail::kMainChunkV5 ||
                            chunkId == block_info_node_writers_detail::kMainChunkV8;
    const bool twoBytes = chunkId == block_info_node_writers_detail::kMainChunkV5 ||
                          chunkId == block_info_node_writers_detail::kMainChunkV8;
    for (u32 i = 0; i < (sevenBytes ? 7u : 0u) + (twoBytes ? 2u : 0u); ++i) {
        body.U8(0xA0);
    }
    if (chunkId == block_info_node_writers_detail::kMainChunkV8) {
        body.String(text);
    }
}

}  // namespace solidtest
