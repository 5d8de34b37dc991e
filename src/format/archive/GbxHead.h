#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"

#include <array>
#include <vector>

namespace DodoFormat {

// The fixed 17 bytes that open every GBX file: "GBX", the u16 version, four
// format bytes, the root class id (as stored, without legacy remapping) and
// the size of the user data that follows them.
struct GbxHead {
    static constexpr u32 Size = 17;
    static constexpr u32 FormatOffset = 5;
    static constexpr u32 ClassIdOffset = 9;
    static constexpr u32 UserDataSizeOffset = 13;
    static constexpr u8 CompressedStorage = 'C';

    u16 version = 0;
    // 'B' (binary), the storage of the reference table and of the body ('C'
    // compressed, 'U' not), then 'R' or 'E'.
    std::array<u8, 4> format{};
    u32 classId = 0;
    u32 userDataSize = 0;

    bool BodyIsCompressed() const { return format[2] == CompressedStorage; }

    // The reference table follows the user data.
    u32 ReferenceTableOffset() const { return Size + userDataSize; }
};

// A buffer of more than 16 bytes that starts with "GBX".
bool HasGbxMagic(const u8* data, u32 size);

// The head of a whole file in memory; the user data must lie inside the file.
bool ParseGbxHead(const u8* data, u32 size, GbxHead& head);

// One chunk of the user data's chunk table.
struct GbxHeaderChunk {
    static constexpr u32 HeavyFlag = 0x80000000u;

    u32 chunkId = 0;
    // Where its bytes lie, counted like the cursor's offsets.
    u32 offset = 0;
    u32 size = 0;
    bool heavy = false;
};

// The chunk table at the cursor: a u32 count (at most maxCount), count pairs
// of chunk id and size (the heavy flag in the top bit), then the chunks'
// bytes in table order, which must fill the rest of the cursor exactly.
// Moves nothing on failure.
bool ReadGbxHeaderChunks(ByteCursor& cursor, u32 maxCount, std::vector<GbxHeaderChunk>& chunks);

}  // namespace DodoFormat
