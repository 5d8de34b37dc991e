/*
 * Opens a tuning-set file and provides the bounded reads the chunk decoders run on it.
 * OpenTuningArchive copies the bytes, checks the head, the reference table and the body header,
 * then uses the trailing words and a scan for tuning starts to store the byte range of the active
 * tuning. That range is meaningful only after Opened is returned. A TuningArchiveCursor then walks
 * the chunks in it and can step over a whole curve node through the CurveChunks table, while
 * FindChunk searches the range for an id word.
 */
#include "format/assets/vehicle_assets/TuningArchive.h"

#include "format/archive/ChunkTable.h"
#include "format/archive/GbxHead.h"
#include "format/archive/NodeReference.h"

#include <limits>
#include <new>

namespace DodoFormat {

namespace tuning_archive_detail {

constexpr u32 BodyVersion = 10;
// The first chunk holds 12 reals, so the second follows 52 bytes after its id.
constexpr u64 SecondChunkDistance = 52;

u32 LoadU32(const std::vector<u8>& bytes, u64 offset)
{
    u32 word = 0;
    ByteCursor(bytes.data(), static_cast<u32>(bytes.size())).PeekNat32At(static_cast<u32>(offset), word);
    return word;
}

bool SkipPositions(TuningArchiveCursor& cursor, u32) { return cursor.SkipNatArray(TuningArchive::MaxArrayCount); }

bool SkipName(TuningArchiveCursor& cursor, u32) { return cursor.SkipNat(); }

// The value array is followed by one more word, the interpolation, which has to be skipped too or
// the next chunk id would be read from the wrong place.
bool SkipValues(TuningArchiveCursor& cursor, u32)
{
    return cursor.SkipNatArray(TuningArchive::MaxArrayCount) && cursor.SkipNat();
}

constexpr auto CurveChunks = MakeChunkTable<TuningArchiveCursor>({
    {FunctionIds::Func::PositionsChunk, SkipPositions},
    {FunctionIds::Func::NameChunk, SkipName},
    {FunctionIds::Curve::ValuesChunk, SkipValues},
});

}  // namespace tuning_archive_detail

// Leaves position untouched when nothing is found. The cursor ends at activeEnd, so a match in a
// later tuning is not reported.
bool TuningArchive::FindChunk(u32 chunkId, u64& position) const
{
    if (activeEnd > bytes.size()) {
        return false;
    }
    const ByteCursor active(bytes.data(), static_cast<u32>(activeEnd), static_cast<u32>(activeBegin));
    u32 found = 0;
    if (!active.FindWord([chunkId](u32 word) { return word == chunkId; }, found)) {
        return false;
    }
    position = found;
    return true;
}

TuningArchiveOpenStatus OpenTuningArchive(TuningArchive& archive, const std::vector<u8>& bytes)
{
    using tuning_archive_detail::LoadU32;
    if (bytes.empty()) {
        return TuningArchiveOpenStatus::EmptyInput;
    }
    try {
        archive.bytes = bytes;
    } catch (const std::bad_alloc&) {
        return TuningArchiveOpenStatus::AllocationFailure;
    }
    // Cleared before the checks, so a rejected file leaves an empty active range and not the range
    // of a previously opened one.
    archive.bodyStart = 0;
    archive.activeBegin = 0;
    archive.activeEnd = 0;
    archive.activeIndex = 0;
    archive.tuningCount = 0;

    const std::vector<u8>& data = archive.bytes;
    const u64 size = data.size();
    GbxHead head;
    // The size test comes first because cursor offsets are 32 bits wide and the casts below would
    // cut a larger size short.
    if (size > std::numeric_limits<u32>::max() || !ParseGbxHead(data.data(), static_cast<u32>(size), head) ||
        head.classId != TuningArchive::ClassId) {
        return TuningArchiveOpenStatus::NotTuningSet;
    }
    // The reference table must hold no external references.
    ByteCursor cursor(data.data(), static_cast<u32>(size), head.ReferenceTableOffset());
    u32 nodeCount = 0;
    if (!cursor.ReadNat32(nodeCount) || !cursor.ExpectNat32(0)) {
        return TuningArchiveOpenStatus::NotTuningSet;
    }

    const u64 bodyStart = cursor.Offset();
    u32 tuningCount = 0;
    if (!cursor.ExpectNat32(TuningArchive::ClassId) || !cursor.ExpectNat32(tuning_archive_detail::BodyVersion) ||
        !cursor.ReadNat32(tuningCount) || tuningCount < 1 || tuningCount > TuningArchive::MaxTuningCount) {
        return TuningArchiveOpenStatus::BadBodyHeader;
    }
    // The file ends with two words, the active index and then the end marker, hence the reads at
    // size - 8 and size - 4.
    if (LoadU32(data, size - 4) != TuningArchive::EndMarker) {
        return TuningArchiveOpenStatus::NoEndMarker;
    }
    const u32 activeIndex = LoadU32(data, size - 8);
    if (activeIndex >= tuningCount) {
        return TuningArchiveOpenStatus::ActiveIndexOutOfRange;
    }

    // The tunings are not framed, so their chunk lists are found by their two
    // leading chunk ids.
    std::vector<u64> starts;
    try {
        starts.reserve(TuningArchive::MaxTuningCount);
        // Steps by single bytes, as a tuning may start at any alignment. The bound keeps the
        // second id, 4 bytes at p + 52, inside the file.
        for (u64 p = bodyStart; p + tuning_archive_detail::SecondChunkDistance + 4 <= size; ++p) {
            if (LoadU32(data, p) == SceneIds::CarTuning::FirstChunk &&
                LoadU32(data, p + tuning_archive_detail::SecondChunkDistance) == SceneIds::CarTuning::SecondChunk) {
                if (starts.size() == TuningArchive::MaxTuningCount) {
                    return TuningArchiveOpenStatus::TuningCountMismatch;
                }
                starts.push_back(p);
            }
        }
    } catch (const std::bad_alloc&) {
        return TuningArchiveOpenStatus::AllocationFailure;
    }
    // An exact match is required, since a chance match or a missed start would shift the entries
    // that activeIndex selects from.
    if (starts.size() != tuningCount) {
        return TuningArchiveOpenStatus::TuningCountMismatch;
    }

    archive.bodyStart = bodyStart;
    archive.activeIndex = activeIndex;
    archive.tuningCount = tuningCount;
    archive.activeBegin = starts[activeIndex];
    // A tuning ends where the next begins, and the last ends before the two trailing words. With
    // three tunings, index 1 gives starts[1] to starts[2], and index 2 gives starts[2] to size -
    // 8.
    archive.activeEnd = activeIndex + 1 < tuningCount ? starts[activeIndex + 1] : size - 8;
    return TuningArchiveOpenStatus::Opened;
}

// A position above 32 bits is clamped, because a plain cast would wrap it to a low offset:
// 0x100000004 would become 4.
TuningArchiveCursor::TuningArchiveCursor(const TuningArchive& archive, u64 position)
    : ByteCursor(archive.bytes.data(), static_cast<u32>(archive.bytes.size()),
                 position > std::numeric_limits<u32>::max() ? std::numeric_limits<u32>::max() : static_cast<u32>(position))
{
}

bool TuningArchiveCursor::SkipNatArray(u32 bound)
{
    u32 count = 0;
    // The count is only peeked, so a refusal leaves the cursor in front of it. The product is
    // taken in 64 bits so that it cannot wrap. A count of 3 skips 16 bytes.
    if (!PeekNat32(count) || count > bound || static_cast<u64>(count) * 4 > Remaining() - 4) {
        return false;
    }
    return Skip(4 + 4 * count);
}

bool TuningArchiveCursor::ReadRealArray(std::vector<float>& values, u32 bound)
{
    values.clear();
    u32 count = 0;
    if (!PeekNat32(count) || count > bound || 4 * static_cast<u64>(count) > Remaining() - 4) {
        return false;
    }
    // The resize precedes the first cursor move, so a failed allocation also leaves the cursor on
    // the count. It is reported as an ordinary failed read.
    try {
        values.resize(count);
    } catch (const std::bad_alloc&) {
        values.clear();
        return false;
    }
    Skip(4);
    ReadReals(values);
    return true;
}

bool TuningArchiveCursor::SkipEmbeddedNode()
{
    const u32 start = Offset();
    u32 reference = 0;
    if (!ReadNat(reference)) {
        return false;
    }
    if (reference == NoneNodeIndex) {
        return true;
    }
    // Any reference other than none must be followed by the curve class id and a chunk list. The
    // index itself is not compared with anything.
    if (ExpectNat32(TuningArchive::CurveClassId) && ReadChunkList(*this, *this, tuning_archive_detail::CurveChunks)) {
        return true;
    }
    Seek(start);
    return false;
}

}  // namespace DodoFormat
