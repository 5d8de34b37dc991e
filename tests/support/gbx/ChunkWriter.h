#pragma once

#include "engine/core/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace gbxtest {

// Writes little-endian archive bytes: plain values, id words with their
// lookback table, node references and chunk lists. Every write appends; the
// methods chain.
class ChunkWriter {
public:
    static constexpr u32 EndMarker = 0xFACADE01u;
    static constexpr u32 SkipMarker = 0x534B4950u;  // "SKIP"
    static constexpr u32 LocalName = 0x40000000u;
    static constexpr u32 TranslatedName = 0x80000000u;

    ChunkWriter& U8(u8 value);
    ChunkWriter& U16(u16 value);
    ChunkWriter& U32(u32 value);
    ChunkWriter& Real(float value);
    ChunkWriter& Bytes(const void* data, std::size_t size);
    ChunkWriter& Bytes(const std::vector<u8>& data) { return Bytes(data.data(), data.size()); }
    // u32 length, then the characters.
    ChunkWriter& String(std::string_view text);

    // A name id word: the version word 3 before the first id, then either the
    // 1-based index of a name already written or index 0 and the new name.
    // kindBits is LocalName or TranslatedName.
    ChunkWriter& Id(std::string_view name, u32 kindBits = LocalName);
    ChunkWriter& IdNumber(u32 number);
    ChunkWriter& IdNone();
    // A word exactly as given (no version word, no table), for malformed input.
    ChunkWriter& IdWord(u32 word);
    // Makes the next Id write this version word instead of 3 (2: names always
    // carry their text; 0: write no version word at all).
    ChunkWriter& SetIdVersion(u32 version);

    ChunkWriter& NodeRef(u32 nodeIndex) { return U32(nodeIndex); }
    ChunkWriter& NoNode() { return U32(0xFFFFFFFFu); }

    // A chunk id; a skippable chunk is followed by "SKIP" and its size, which
    // EndChunk fills in. Chunks nest.
    ChunkWriter& BeginChunk(u32 chunkId, bool skippable = false);
    ChunkWriter& EndChunk();
    // The end of a chunk list.
    ChunkWriter& End() { return U32(EndMarker); }

    // Marks that a reader feeds word into its cipher once it has decoded
    // the bytes written so far (see docs/formats/gbx.md); nothing is written.
    struct Feed {
        u32 offset = 0;
        u32 word = 0;
    };
    ChunkWriter& MarkFeed(u32 word);
    const std::vector<Feed>& Feeds() const { return feeds_; }

    const std::vector<u8>& Data() const { return bytes_; }
    u32 Size() const { return static_cast<u32>(bytes_.size()); }
    void PatchU32(u32 offset, u32 value);

private:
    static constexpr u32 NoSizeField = 0xFFFFFFFFu;

    void WriteVersionOnce();

    std::vector<u8> bytes_;
    std::vector<std::string> idTable_;
    std::vector<u32> openChunks_;
    std::vector<Feed> feeds_;
    u32 idVersion_ = 3;
    bool idVersionWritten_ = false;
};

}  // namespace gbxtest
