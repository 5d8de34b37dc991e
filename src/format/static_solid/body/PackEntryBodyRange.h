#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/body/ArchiveMemorySpan.h"
#include "format/static_solid/body/PackEntryDescription.h"

#include <string_view>
#include <vector>

class CPlugFilePack;

namespace DodoFormat {

struct PackFileEntry;

enum class ArchiveNodeLoadState : u32 {
    NotRead = 0,
    BodyKept = 1,
    // Read, but no body kept (it could not be parsed).
    Parsed = 2,
};

// Where the stored bytes of one pack entry lie and how they decode: an
// encrypted entry stores an 8-byte IV and whole cipher blocks, a compressed
// one a zlib stream of the compressed size.
struct PackEntryBodyRange : PackEntryDescription {
    // Bodies are decoded into memory whole; a declared size above this is
    // refused before anything is allocated.
    static constexpr u32 MaxBodySize = 256u << 20;

    u32 absoluteDataOffset = 0;
    u32 storedSize = 0;
    ArchiveNodeLoadState loadState = ArchiveNodeLoadState::NotRead;
    std::vector<u8> storedBytes;

    // A single pack entry as a node. Name and path must fit MaxNameLength.
    bool InitializeFromEntry(const PackFileEntry& entry, u32 packDataStart, u32 entryIndexValue, u32 nextIndexValue,
                             std::string_view nameValue, std::string_view pathValue);
    // A listed candidate (or any described entry) as a node.
    bool InitializeFromCandidate(const PackEntryDescription& candidate, u32 packDataStart);

    // Copies the stored bytes out of the pack (again on every call); false
    // when they do not lie inside the pack.
    bool LoadBytes(const CPlugFilePack* pack);
    // The stored bytes when all of them are loaded, else an invalid span.
    ArchiveMemorySpan Bytes() const;

    // The declared size can be decoded: within MaxBodySize and, when
    // compressed, within what a deflate stream of that length can give.
    bool HasDecodableSize() const;

private:
    bool Locate(u32 packDataStart);
};

// Stored bytes of a payload: an IV and the payload rounded up to whole
// blocks when encrypted, else the payload itself.
u32 StoredByteCount(u32 payload, bool encrypted);

}  // namespace DodoFormat
