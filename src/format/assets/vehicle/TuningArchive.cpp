/*
 * Opens a tuning set archive and reads primitive values from it. OpenTuningArchive copies the
 * bytes, checks the header, body and trailer, then locates the byte range of the active tuning.
 * FindChunk searches that range for a chunk id, and TuningArchiveCursor reads or skips values in
 * the copied bytes with bounds checks. Opening must succeed before the range is meaningful.
 */
#include "format/assets/vehicle/TuningArchive.h"
#include "format/archive/LittleEndian.h"

#include <cstring>
#include <new>

namespace DodoFormat {

namespace tuning_archive_detail {

constexpr u32 BodyVersion = 10;
constexpr u32 NoNode = 0xFFFFFFFFu;
constexpr u32 CurvePositionsChunk = 0x05002001u;
constexpr u32 CurveUnusedChunk = 0x05002003u;
constexpr u32 CurveValuesChunk = 0x0501A001u;
constexpr u32 TuningFirstChunk = 0x0A029000u;
constexpr u32 TuningSecondChunk = 0x0A029001u;
// 0x0A029000 holds 12 reals, so 0x0A029001 follows 52 bytes after its id.
constexpr u64 SecondChunkDistance = 52;

u32 LoadU32(const std::vector<u8>& bytes, u64 offset)
{
    return LoadLittleEndianU32(&bytes[offset]);
}

}  // namespace tuning_archive_detail

// Tests every byte offset, since chunks need not be aligned. The position returned is that of the
// id itself, so the payload begins four bytes later; it is left untouched when nothing matches.
bool TuningArchive::FindChunk(u32 chunkId, u64& position) const
{
    if (activeEnd > bytes.size()) {
        return false;
    }
    for (u64 p = activeBegin; p + 4 <= activeEnd; ++p) {
        if (tuning_archive_detail::LoadU32(bytes, p) == chunkId) {
            position = p;
            return true;
        }
    }
    return false;
}

// Checks run from the front of the file to the back, each size test coming before the loads that
// depend on it. The archive keeps its own copy, so the input may be released afterwards.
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
    // Resetting the range first means a failed open leaves it empty, and FindChunk then finds
    // nothing from an earlier archive.
    archive.bodyStart = 0;
    archive.activeBegin = 0;
    archive.activeEnd = 0;
    archive.activeIndex = 0;
    archive.tuningCount = 0;

    const std::vector<u8>& data = archive.bytes;
    const u64 size = data.size();
    // The 25 bytes are the 17 fixed header bytes plus the two words read after the variable part,
    // for the case where that part is empty.
    if (size < 25 || std::memcmp(data.data(), "GBX", 3) != 0 || LoadU32(data, 9) != TuningArchive::ClassId) {
        return TuningArchiveOpenStatus::NotTuningSet;
    }
    // Widening to 64 bits keeps a huge stored length from wrapping. A length of 100 puts the table
    // at 117 and the body at 125.
    const u64 referenceTable = 17 + static_cast<u64>(LoadU32(data, 13));
    if (size < referenceTable + 8 || LoadU32(data, referenceTable + 4) != 0) {
        return TuningArchiveOpenStatus::NotTuningSet;
    }

    // The body is taken to follow these two words directly, which is why a nonzero second word was
    // refused above.
    const u64 bodyStart = referenceTable + 8;
    if (size < bodyStart + 12 || LoadU32(data, bodyStart) != TuningArchive::ClassId ||
        LoadU32(data, bodyStart + 4) != tuning_archive_detail::BodyVersion) {
        return TuningArchiveOpenStatus::BadBodyHeader;
    }
    const u32 tuningCount = LoadU32(data, bodyStart + 8);
    if (tuningCount < 1 || tuningCount > TuningArchive::MaxTuningCount) {
        return TuningArchiveOpenStatus::BadBodyHeader;
    }
    if (LoadU32(data, size - 4) != TuningArchive::EndMarker) {
        return TuningArchiveOpenStatus::NoEndMarker;
    }
    // The file ends with the active index and then the end marker, four bytes each.
    const u32 activeIndex = LoadU32(data, size - 8);
    if (activeIndex >= tuningCount) {
        return TuningArchiveOpenStatus::ActiveIndexOutOfRange;
    }

    // The tunings are not framed, so their chunk lists are found by their two
    // leading chunk ids.
    std::vector<u64> starts;
    try {
        starts.reserve(TuningArchive::MaxTuningCount);
        // The distance runs from the first byte of the first id: 4 bytes of id plus 12 reals of 4
        // bytes make 52. The extra 4 in the bound leaves room to load the second id.
        for (u64 p = bodyStart; p + tuning_archive_detail::SecondChunkDistance + 4 <= size; ++p) {
            if (LoadU32(data, p) == tuning_archive_detail::TuningFirstChunk &&
                LoadU32(data, p + tuning_archive_detail::SecondChunkDistance) ==
                    tuning_archive_detail::TuningSecondChunk) {
                // One match beyond the maximum settles the result, so the scan stops and the list
                // stays within its reserved capacity.
                if (starts.size() == TuningArchive::MaxTuningCount) {
                    return TuningArchiveOpenStatus::TuningCountMismatch;
                }
                starts.push_back(p);
            }
        }
    } catch (const std::bad_alloc&) {
        return TuningArchiveOpenStatus::AllocationFailure;
    }
    if (starts.size() != tuningCount) {
        return TuningArchiveOpenStatus::TuningCountMismatch;
    }

    // The fields are published only after all checks have passed.
    archive.bodyStart = bodyStart;
    archive.activeIndex = activeIndex;
    archive.tuningCount = tuningCount;
    archive.activeBegin = starts[activeIndex];
    // With three tunings and active index 1, the range is starts[1] to starts[2]. The last tuning
    // instead ends before the 8 trailer bytes.
    archive.activeEnd = activeIndex + 1 < tuningCount ? starts[activeIndex + 1] : size - 8;
    return TuningArchiveOpenStatus::Opened;
}

// Counts to the end of the whole file, not of the active tuning. A position past the end gives 0
// rather than wrapping below zero.
u64 TuningArchiveCursor::Remaining() const
{
    const u64 size = archive_->bytes.size();
    return position_ < size ? size - position_ : 0;
}

// On failure neither the value nor the position changes.
bool TuningArchiveCursor::ReadNat(u32& value)
{
    if (Remaining() < 4) {
        return false;
    }
    value = tuning_archive_detail::LoadU32(archive_->bytes, position_);
    position_ += 4;
    return true;
}

bool TuningArchiveCursor::ReadReal(float& value)
{
    u32 bits = 0;
    if (!ReadNat(bits)) {
        return false;
    }
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool TuningArchiveCursor::SkipNat()
{
    if (Remaining() < 4) {
        return false;
    }
    position_ += 4;
    return true;
}

// Moves over a count and that many 4-byte items in one step, so a count of 3 advances 16 bytes.
// The position is unchanged on failure.
bool TuningArchiveCursor::SkipNatArray(u32 bound)
{
    if (Remaining() < 4) {
        return false;
    }
    const u32 count = tuning_archive_detail::LoadU32(archive_->bytes, position_);
    if (count > bound || Remaining() < 4 + 4 * static_cast<u64>(count)) {
        return false;
    }
    position_ += 4 + 4 * static_cast<u64>(count);
    return true;
}

bool TuningArchiveCursor::ReadRealArray(std::vector<float>& values, u32 bound)
{
    values.clear();
    u32 count = 0;
    if (!ReadNat(count)) {
        return false;
    }
    // The count is checked against the bytes left before allocating, so a bad count cannot request
    // a large buffer. The cursor has already passed the count word when this fails.
    if (count > bound || 4 * static_cast<u64>(count) > Remaining()) {
        return false;
    }
    try {
        values.resize(count);
    } catch (const std::bad_alloc&) {
        values.clear();
        return false;
    }
    for (float& value : values) {
        if (!ReadReal(value)) {
            values.clear();
            return false;
        }
    }
    return true;
}

// Steps over a node reference and, if present, the curve node stored with it. On failure the
// cursor may stop partway through, so the caller should not go on reading from it.
bool TuningArchiveCursor::SkipEmbeddedNode()
{
    u32 reference = 0;
    if (!ReadNat(reference)) {
        return false;
    }
    // An absent node is just this one word, with no class id or chunks behind it.
    if (reference == tuning_archive_detail::NoNode) {
        return true;
    }
    u32 classId = 0;
    if (!ReadNat(classId) || classId != TuningArchive::CurveClassId) {
        return false;
    }
    for (;;) {
        u32 chunkId = 0;
        if (!ReadNat(chunkId)) {
            return false;
        }
        switch (chunkId) {
        case TuningArchive::EndMarker:
            return true;
        case tuning_archive_detail::CurvePositionsChunk:
            if (!SkipNatArray(TuningArchive::MaxArrayCount)) {
                return false;
            }
            break;
        case tuning_archive_detail::CurveUnusedChunk:
            if (!SkipNat()) {
                return false;
            }
            break;
        case tuning_archive_detail::CurveValuesChunk:
            if (!SkipNatArray(TuningArchive::MaxArrayCount) || !SkipNat()) {
                return false;
            }
            break;
        // No length is read with a chunk id, so an unknown chunk cannot be stepped over and the
        // whole node is refused.
        default:
            return false;
        }
    }
}

}  // namespace DodoFormat
