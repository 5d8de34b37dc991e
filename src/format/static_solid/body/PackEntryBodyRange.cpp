/*
 * Turns a pack entry's description into a checked place in the pack and copies its stored bytes
 * from there. Both initializers reset the whole object, fill in the description and then call
 * Locate, which sets the offset and stored size that LoadBytes relies on. Bytes hands the copy out
 * only while its length equals that stored size.
 */
#include "format/static_solid/body/PackEntryBodyRange.h"

#include "format/pack/CPlugFilePack.h"
#include "format/pack/PackLayout.h"

#include <limits>
#include <new>

namespace DodoFormat {

namespace pack_entry_body_range_detail {

constexpr u32 kMaxEncryptedPayload = 0xFFFFFFF8u;
// Gives an empty body a non-null address, since a span with null data counts as unusable.
const u8 kNoStoredByte = 0;

}  // namespace pack_entry_body_range_detail

u32 StoredByteCount(u32 payload, bool encrypted)
{
    if (!encrypted) {
        return payload;
    }
    // With the 8-byte IV, a payload of 13 rounds up to 16 and takes 24 stored bytes.
    return ((payload + 7u) & ~7u) + static_cast<u32>(PackLayout::IvSize);
}

bool PackEntryBodyRange::Locate(u32 packDataStart)
{
    using namespace pack_entry_body_range_detail;
    const u32 payload = PayloadSize();
    if (payload > kMaxEncryptedPayload || relativeDataOffset > std::numeric_limits<u32>::max() - packDataStart) {
        return false;
    }
    absoluteDataOffset = packDataStart + relativeDataOffset;
    storedSize = StoredByteCount(payload, encrypted);
    return true;
}

bool PackEntryBodyRange::InitializeFromEntry(const PackFileEntry& entry, u32 packDataStart, u32 entryIndexValue,
                                             u32 nextIndexValue, std::string_view nameValue,
                                             std::string_view pathValue)
{
    // The entry's own storage decides: an entry kept in the clear is not
    // deciphered.
    *this = PackEntryBodyRange{};
    return Describe(entry, entryIndexValue, nextIndexValue, nameValue, pathValue) && Locate(packDataStart);
}

bool PackEntryBodyRange::InitializeFromCandidate(const PackEntryDescription& candidate, u32 packDataStart)
{
    *this = PackEntryBodyRange{};
    if (candidate.name.size() > MaxNameLength || candidate.path.size() > MaxNameLength) {
        return false;
    }
    try {
        static_cast<PackEntryDescription&>(*this) = candidate;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return Locate(packDataStart);
}

bool PackEntryBodyRange::LoadBytes(const CPlugFilePack* pack)
{
    if (pack == nullptr || pack->Bytes() == nullptr) {
        return false;
    }
    const std::size_t packSize = pack->Size();
    // The offset is compared first so that the subtraction cannot wrap below zero.
    if (absoluteDataOffset > packSize || packSize - absoluteDataOffset < storedSize) {
        return false;
    }
    const u8* begin = pack->Bytes() + absoluteDataOffset;
    try {
        storedBytes.assign(begin, begin + storedSize);
    } catch (const std::bad_alloc&) {
        storedBytes.clear();
        return false;
    }
    return true;
}

ArchiveMemorySpan PackEntryBodyRange::Bytes() const
{
    // A stored size of zero matches the empty vector, so such a body is valid even before
    // LoadBytes.
    if (storedBytes.size() != storedSize) {
        return ArchiveMemorySpan{};
    }
    return {storedSize == 0 ? &pack_entry_body_range_detail::kNoStoredByte : storedBytes.data(), storedSize, true};
}

bool PackEntryBodyRange::HasDecodableSize() const
{
    if (uncompressedSize > MaxBodySize) {
        return false;
    }
    return !compressed || uncompressedSize <= PackLayout::MaxInflatedSize(compressedSize);
}

}  // namespace DodoFormat
