/*
 * Opens a compressed archive in steps that build on one another: the head and header chunks, the
 * reference table, the position of the body, then its decompression. CheckHead and LocateBody take
 * the cursor by value, so each starts from an unmoved copy and seeks to its own offset. The kind
 * selects the accepted classes, formats and size limits, and also how an oversized body is
 * reported.
 */
#include "format/replay/ReplayGbxContainer.h"

#include "format/archive/ByteCursor.h"
#include "format/archive/GbxHead.h"
#include "format/archive/RemapArchiveClassId.h"
#include "format/archive/ids/GameIds.h"
#include "format/pack/Lzo1xDecompress.h"
#include "format/replay/ReplayReadLimits.h"

#include <array>
#include <limits>
#include <new>

namespace DodoFormat {

namespace replay_gbx_container_detail {

using Result = ReplayGbxOpenResult;

constexpr u32 MinFileSize = 29;
constexpr u32 HeaderChunkIndexOffset = 21;
constexpr u32 MaxHeaderChunks = 4096;

bool AcceptsClass(ReplayGbxKind kind, u32 classId)
{
    if (kind == ReplayGbxKind::Challenge) {
        return RemapArchiveClassId(classId) == GameIds::Challenge::ClassId;
    }
    // The old replay class is compared as stored, before any remapping; other ids must remap to
    // the current class.
    return classId == GameIds::ReplayRecord::OldClassId ||
           RemapArchiveClassId(classId) == GameIds::ReplayRecord::ClassId;
}

// Binary, uncompressed references, compressed body; maps may also be 'E'.
bool AcceptsFormat(ReplayGbxKind kind, const std::array<u8, 4>& format)
{
    const bool lastAccepted = format[3] == 'R' || (kind == ReplayGbxKind::Challenge && format[3] == 'E');
    return format[0] == 'B' && format[1] == 'U' && format[2] == 'C' && lastAccepted;
}

// The head and the header chunks, which end where the reference table starts.
// The header chunks' contents are not read; they need not fill the user data.
bool CheckHead(ByteCursor file, ReplayGbxKind kind, u32& classId, u32& userDataEnd)
{
    GbxHead head;
    u32 headerChunkCount = 0;
    // The order matters: the size is tested before the head is parsed, and the head's fields are
    // read only after parsing succeeded. The user data needs at least 4 bytes because it begins
    // with the header chunk count.
    if (file.Size() < MinFileSize || !ParseGbxHead(file.Data(), file.Size(), head) || head.version < 3 ||
        head.version > 6 || !AcceptsClass(kind, head.classId) || !AcceptsFormat(kind, head.format) ||
        head.userDataSize < 4 || !file.Seek(GbxHead::Size) || !file.ReadNat32(headerChunkCount) ||
        headerChunkCount > MaxHeaderChunks) {
        return false;
    }
    classId = head.classId;
    userDataEnd = head.ReferenceTableOffset();
    // Each index entry takes 8 bytes, an id and a size. User data ending at 45 leaves 24 bytes
    // after offset 21, room for 3 entries, so a count of 4 is refused. Dividing avoids a product
    // that could overflow.
    if ((userDataEnd - HeaderChunkIndexOffset) / 8 < headerChunkCount) {
        return false;
    }
    // A second cursor stands at the first chunk's data, just after the index (at 37 for two
    // chunks), and is bounded by the end of the user data. It advances by each size that the file
    // cursor reads from the index.
    ByteCursor chunkData(file.Data(), userDataEnd, HeaderChunkIndexOffset + 8 * headerChunkCount);
    for (u32 i = 0; i < headerChunkCount; ++i) {
        u32 chunkId = 0;
        u32 chunkSize = 0;
        file.ReadNat32(chunkId);
        file.ReadNat32(chunkSize);
        // The size word also carries the heavy flag, which must be masked off or the skip would
        // count it as length.
        if (!chunkData.Skip(chunkSize & ~GbxHeaderChunk::HeavyFlag)) {
            return false;
        }
    }
    return true;
}

// The two sizes at the body offset, and where the compressed bytes lie.
Result LocateBody(ByteCursor file, ReplayGbxKind kind, u32 bodyOffset, u32& uncompressedSize,
                  std::span<const u8>& compressed)
{
    u32 compressedSize = 0;
    // An empty body is refused on either side, and the compressed bytes must lie wholly inside the
    // file.
    if (!file.Seek(bodyOffset) || !file.ReadNat32(uncompressedSize) || !file.ReadNat32(compressedSize) ||
        uncompressedSize == 0 || compressedSize == 0 || !file.ReadView(compressedSize, compressed)) {
        return Result::Refused;
    }
    if (kind == ReplayGbxKind::Challenge) {
        // A map's body fills its file; a replay may carry bytes after its body.
        if (!file.AtEnd() || uncompressedSize > ReplayReadLimits::MaxChallengeBodyBytes) {
            return Result::Refused;
        }
    } else if (uncompressedSize > ReplayReadLimits::MaxReplayBodyBytes) {
        // Not Refused: the caller reads that as "no replay" and may try the bytes as a map, while
        // this file was recognized and is merely too large.
        return Result::DecompressionFailed;
    }
    return Result::Success;
}

Result Decompress(std::span<const u8> compressed, u32 uncompressedSize, std::vector<u8>& body)
{
    try {
        // The size comes from the file, so it is allocated only after LocateBody has held it to
        // the limit.
        body.assign(uncompressedSize, 0);
    } catch (const std::bad_alloc&) {
        return Result::AllocationFailed;
    }
    // Goes in as the room available and comes back as the number of bytes written.
    u64 produced = body.size();
    const int status = Lzo1xDecompressSafe(compressed.data(), compressed.size(), body.data(), &produced);
    // The output must match the stated size exactly, and a body under 4 bytes could not hold even
    // one chunk id.
    if (status != 0 || produced != uncompressedSize || uncompressedSize < 4) {
        body.clear();
        return Result::DecompressionFailed;
    }
    return Result::Success;
}

}  // namespace replay_gbx_container_detail

ReplayGbxOpenResult OpenReplayGbx(std::span<const u8> file, ReplayGbxKind kind, ReplayGbxArchive& archive)
{
    using namespace replay_gbx_container_detail;
    // Cleared first, so that an archive used before does not keep its old body when an early check
    // fails.
    archive.body.clear();
    // The cursor and the offsets are 32-bit, so a larger size would be cut by the cast below.
    if (file.size() > std::numeric_limits<u32>::max()) {
        return Result::Refused;
    }
    const ByteCursor cursor(file.data(), static_cast<u32>(file.size()));
    u32 classId = 0;
    u32 userDataEnd = 0;
    if (!CheckHead(cursor, kind, classId, userDataEnd)) {
        return Result::Refused;
    }
    u32 tableClassId = 0;
    // The table must report the same class as the head, and at least 8 bytes must lie between the
    // user data and the body: user data ending at 100 needs a body offset of 108 or more.
    if (!ParseGbxReferenceTable(file.data(), cursor.Size(), tableClassId, archive.table) || tableClassId != classId ||
        archive.table.bodyOffset < userDataEnd + 8) {
        return Result::Refused;
    }
    u32 uncompressedSize = 0;
    std::span<const u8> compressed;
    const Result located = LocateBody(cursor, kind, archive.table.bodyOffset, uncompressedSize, compressed);
    if (located != Result::Success) {
        return located;
    }
    return Decompress(compressed, uncompressedSize, archive.body);
}

}  // namespace DodoFormat
