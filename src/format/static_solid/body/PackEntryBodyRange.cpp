#include "format/static_solid/body/PackEntryBodyRange.h"

#include "format/pack/CPlugFilePack.h"
#include "format/pack/PackLayout.h"
#include "format/static_solid/loading/PackEntryCandidate.h"

#include <limits>
#include <new>

namespace DodoFormat {

namespace {

constexpr u32 kMaxEncryptedPayload = 0xFFFFFFF8u;
const u8 kNoStoredByte = 0;

bool AssignRangeName(std::string& out, std::string_view text)
{
    if (text.size() > PackEntryBodyRange::MaxNameLength) {
        return false;
    }
    try {
        out.assign(text);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

u32 StoredByteCount(u32 payload, bool encrypted)
{
    if (!encrypted) {
        return payload;
    }
    return ((payload + 7u) & ~7u) + static_cast<u32>(PackLayout::IvSize);
}

bool PackEntryBodyRange::InitializeSizes(u32 packDataStart)
{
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
    *this = PackEntryBodyRange{};
    entryIndex = entryIndexValue;
    nextIndex = nextIndexValue;
    classId = entry.classId;
    relativeDataOffset = entry.offset;
    compressedSize = entry.compressedSize;
    uncompressedSize = entry.size;
    compressed = entry.IsCompressed();
    // The entry's own storage decides: an entry kept in the clear is not
    // deciphered.
    encrypted = entry.IsEncrypted();
    return AssignRangeName(name, nameValue) && AssignRangeName(path, pathValue) && InitializeSizes(packDataStart);
}

bool PackEntryBodyRange::InitializeFromCandidate(const PackEntryCandidate& candidate, u32 packDataStart)
{
    *this = PackEntryBodyRange{};
    entryIndex = candidate.entryIndex;
    nextIndex = candidate.nextIndex;
    classId = candidate.classId;
    relativeDataOffset = candidate.relativeDataOffset;
    compressedSize = candidate.compressedSize;
    uncompressedSize = candidate.uncompressedSize;
    compressed = candidate.compressed;
    encrypted = candidate.encrypted;
    return AssignRangeName(name, candidate.name) && AssignRangeName(path, candidate.path)
        && InitializeSizes(packDataStart);
}

bool PackEntryBodyRange::LoadBytes(const CPlugFilePack* pack)
{
    if (pack == nullptr || pack->Bytes() == nullptr) {
        return false;
    }
    const std::size_t packSize = pack->Size();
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
    if (storedBytes.size() != storedSize) {
        return ArchiveMemorySpan{};
    }
    return {storedSize == 0 ? &kNoStoredByte : storedBytes.data(), storedSize, true};
}

bool PackEntryBodyRange::HasDecodableSize() const
{
    if (uncompressedSize > MaxBodySize) {
        return false;
    }
    return !compressed || uncompressedSize <= PackLayout::MaxInflatedSize(compressedSize);
}

}  // namespace DodoFormat
