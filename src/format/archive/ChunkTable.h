#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"
#include "format/archive/GbxChunkMarkers.h"

#include <cstddef>

namespace DodoFormat {

// The reader of one chunk body: it reads from its node reader's cursor and
// answers whether the chunk was read. The chunk id tells apart the chunks
// that share one reader.
template <typename NodeReader>
using ChunkReadFunction = bool (*)(NodeReader& reader, u32 chunkId);

template <typename NodeReader>
struct ChunkHandler {
    u32 chunkId = 0;
    ChunkReadFunction<NodeReader> read = nullptr;
};

// The chunks a node reader knows, from chunk id to handler. A reader defines
// its table once, as a constexpr constant; a chunk id listed twice does not
// compile. (constexpr rather than consteval: clang 14 miscompiles lambdas
// converted to function pointers inside immediate functions.)
template <typename NodeReader, std::size_t Count>
class ChunkTable {
public:
    constexpr explicit ChunkTable(const ChunkHandler<NodeReader> (&handlers)[Count])
    {
        for (std::size_t i = 0; i < Count; ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (handlers[j].chunkId == handlers[i].chunkId) {
                    throw "a chunk id is listed twice";
                }
            }
            handlers_[i] = handlers[i];
        }
    }

    // The handler of the chunk id, or null when the node reader does not know it.
    const ChunkHandler<NodeReader>* Find(u32 chunkId) const
    {
        for (const ChunkHandler<NodeReader>& handler : handlers_) {
            if (handler.chunkId == chunkId) {
                return &handler;
            }
        }
        return nullptr;
    }

private:
    ChunkHandler<NodeReader> handlers_[Count]{};
};

template <typename NodeReader, std::size_t Count>
constexpr ChunkTable<NodeReader, Count> MakeChunkTable(const ChunkHandler<NodeReader> (&handlers)[Count])
{
    return ChunkTable<NodeReader, Count>(handlers);
}

// What a chunk list does with a chunk its table does not list.
enum class EUnlistedChunk : u8 {
    // The node fails.
    Fail,
    // It must carry the "SKIP" marker and its size, and is stepped over.
    SkipMarked,
    // It is stepped over when it carries the "SKIP" marker; otherwise the node
    // ends there, with the chunk id consumed and the next word left unread.
    SkipMarkedElseEnd,
};

struct ChunkListRules {
    EUnlistedChunk unlisted = EUnlistedChunk::Fail;
    // Rewrites a chunk id before it is looked up (old files number some
    // chunks under other classes); none keeps ids as stored.
    u32 (*remap)(u32 chunkId) = nullptr;
};

// Reads chunk after chunk up to the end marker (consumed) and hands each
// body to its handler. True at the end of the node; false when a chunk fails
// or the bytes run out. On failure the cursor stays inside the failed chunk.
template <typename NodeReader, std::size_t Count>
bool ReadChunkList(ByteCursor& cursor, NodeReader& reader, const ChunkTable<NodeReader, Count>& table,
    const ChunkListRules& rules = {})
{
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat32(chunkId)) {
            return false;
        }
        if (rules.remap != nullptr) {
            chunkId = rules.remap(chunkId);
        }
        if (chunkId == GbxChunkMarkers::End) {
            return true;
        }
        if (const ChunkHandler<NodeReader>* handler = table.Find(chunkId)) {
            if (!handler->read(reader, chunkId)) {
                return false;
            }
            continue;
        }
        switch (rules.unlisted) {
        case EUnlistedChunk::Fail:
            return false;
        case EUnlistedChunk::SkipMarked:
            if (!cursor.SkipMarkedChunk()) {
                return false;
            }
            break;
        case EUnlistedChunk::SkipMarkedElseEnd: {
            u32 marker = 0;
            if (!cursor.PeekNat32(marker) || marker != GbxChunkMarkers::Skip) {
                return true;
            }
            if (!cursor.SkipMarkedChunk()) {
                return false;
            }
            break;
        }
        }
    }
}

}  // namespace DodoFormat
