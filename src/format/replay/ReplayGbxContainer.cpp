#include "format/replay/ReplayGbxContainer.h"

#include "format/archive/ByteCursor.h"
#include "format/archive/RemapArchiveClassId.h"
#include "format/pack/Lzo1xDecompress.h"
#include "format/replay/ReplayArchiveIds.h"
#include "format/replay/ReplayReadLimits.h"

#include <limits>
#include <new>

namespace replay_gbx_container_detail {

using DodoFormat::ByteCursor;
using Result = ReplayGbxOpenResult;

constexpr u32 MinFileSize = 29;
constexpr u32 HeadSize = 17;
constexpr u32 HeaderChunkIndexOffset = 21;
constexpr u32 MaxHeaderChunks = 4096;
constexpr u32 HeavyChunkFlag = 0x80000000u;

bool AcceptsClass(ReplayGbxKind kind, u32 classId)
{
    if (kind == ReplayGbxKind::Challenge) {
        return RemapArchiveClassId(classId) == ReplayArchiveIds::ChallengeClass;
    }
    return classId == ReplayArchiveIds::OldReplayRecordClass ||
           RemapArchiveClassId(classId) == ReplayArchiveIds::ReplayRecordClass;
}

// Binary, uncompressed references, compressed body; maps may also be 'E'.
bool AcceptsFormat(ReplayGbxKind kind, const u8* format)
{
    const bool lastAccepted = format[3] == 'R' || (kind == ReplayGbxKind::Challenge && format[3] == 'E');
    return format[0] == 'B' && format[1] == 'U' && format[2] == 'C' && lastAccepted;
}

// The head and the header chunks, which end where the reference table starts.
bool CheckHead(ByteCursor file, ReplayGbxKind kind, u32& classId, u32& userDataEnd)
{
    const u32 size = file.Size();
    u16 version = 0;
    u32 userDataSize = 0;
    u32 headerChunkCount = 0;
    if (size < MinFileSize || file.Data()[0] != 'G' || file.Data()[1] != 'B' || file.Data()[2] != 'X' ||
        !file.Seek(3) || !file.ReadNat16(version) || !file.Seek(9) || !file.ReadNat32(classId) ||
        !file.ReadNat32(userDataSize) || !file.ReadNat32(headerChunkCount)) {
        return false;
    }
    if (version < 3 || version > 6 || !AcceptsClass(kind, classId) || !AcceptsFormat(kind, file.Data() + 5)) {
        return false;
    }
    if (headerChunkCount > MaxHeaderChunks || userDataSize < 4 || userDataSize > size ||
        size - userDataSize < HeadSize) {
        return false;
    }
    userDataEnd = userDataSize + HeadSize;
    if (userDataEnd > size || userDataEnd < HeaderChunkIndexOffset ||
        (userDataEnd - HeaderChunkIndexOffset) / 8 < headerChunkCount) {
        return false;
    }
    ByteCursor chunkData(file.Data(), userDataEnd, HeaderChunkIndexOffset + 8 * headerChunkCount);
    file.Seek(HeaderChunkIndexOffset);
    for (u32 i = 0; i < headerChunkCount; ++i) {
        u32 chunkId = 0;
        u32 chunkSize = 0;
        file.ReadNat32(chunkId);
        file.ReadNat32(chunkSize);
        if (!chunkData.Skip(chunkSize & ~HeavyChunkFlag)) {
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
        return Result::DecompressionFailed;
    }
    return Result::Success;
}

Result Decompress(std::span<const u8> compressed, u32 uncompressedSize, std::vector<u8>& body)
{
    try {
        body.assign(uncompressedSize, 0);
    } catch (const std::bad_alloc&) {
        return Result::AllocationFailed;
    }
    u64 produced = body.size();
    const int status = Lzo1xDecompressSafe(compressed.data(), compressed.size(), body.data(), &produced);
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
    archive.body.clear();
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
