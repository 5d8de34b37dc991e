/*
 * Reads the fixed head of a GBX file and the chunk table in its user data. Both parsers fill local
 * values and hand them over at the end, so a failure leaves the caller's results as they were.
 */
#include "format/archive/GbxHead.h"

#include <cstring>
#include <new>

namespace DodoFormat {

bool HasGbxMagic(const u8* data, u32 size)
{
    return data != nullptr && size > 16 && std::memcmp(data, "GBX", 3) == 0;
}

bool ParseGbxHead(const u8* data, u32 size, GbxHead& head)
{
    if (!HasGbxMagic(data, size)) {
        return false;
    }
    ByteCursor cursor(data, size, 3);
    GbxHead read;
    // These reads go unchecked because the magic test already requires at least 17 bytes, the size
    // of the head.
    cursor.ReadNat16(read.version);
    cursor.ReadBytes(read.format);
    cursor.ReadNat32(read.classId);
    cursor.ReadNat32(read.userDataSize);
    if (read.userDataSize > size - GbxHead::Size) {
        return false;
    }
    head = read;
    return true;
}

bool ReadGbxHeaderChunks(ByteCursor& cursor, u32 maxCount, std::vector<GbxHeaderChunk>& chunks)
{
    ByteCursor table = cursor;
    u32 count = 0;
    // Dividing the remaining bytes by 8 bounds the allocation and keeps 8 * count from
    // overflowing.
    if (!table.ReadNat32(count) || count > maxCount || count > table.Remaining() / 8) {
        return false;
    }
    try {
        std::vector<GbxHeaderChunk> read(count);
        u32 offset = table.Offset() + 8 * count;
        for (GbxHeaderChunk& chunk : read) {
            u32 size = 0;
            table.ReadNat32(chunk.chunkId);
            table.ReadNat32(size);
            chunk.heavy = (size & GbxHeaderChunk::HeavyFlag) != 0;
            chunk.size = size & ~GbxHeaderChunk::HeavyFlag;
            // offset never passes the cursor's size, so this subtraction cannot wrap. A stored
            // size of 0x80000010 means a heavy chunk of 16 bytes.
            if (chunk.size > cursor.Size() - offset) {
                return false;
            }
            chunk.offset = offset;
            offset += chunk.size;
        }
        if (offset != cursor.Size()) {
            return false;
        }
        cursor.Seek(offset);
        chunks = std::move(read);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace DodoFormat
