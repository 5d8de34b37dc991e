/*
 * Adds the reading steps of material render data to a byte cursor: bounded strings and lists, node
 * references and sized chunks. Reads start at the body offset of the reference table, which also
 * serves to resolve node references. Several methods go back to their starting offset on failure,
 * so a caller can try another layout from there.
 */
#include "format/assets/material/MaterialRenderCursor.h"

#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/GbxReferenceTable.h"

namespace DodoFormat {

namespace material_render_cursor_detail {

constexpr u32 MaxString = 0x10000u;
constexpr u32 MaxList = 0x100000u;

}  // namespace material_render_cursor_detail

MaterialRenderCursor::MaterialRenderCursor(const u8* data, u32 size, const GbxReferenceTable& table)
    : ByteCursor(data, size, table.bodyOffset), table_(table)
{
}

bool MaterialRenderCursor::ReadString(std::string& text)
{
    return ByteCursor::ReadString(text, material_render_cursor_detail::MaxString);
}

// A count of 3 with 16-byte elements skips 48 bytes after the count. The count is limited before
// anything is skipped, and any failure returns to the count.
bool MaterialRenderCursor::SkipCountedElements(u32 elementSize)
{
    const u32 start = Offset();
    u32 count = 0;
    if (ReadNat(count) && count <= material_render_cursor_detail::MaxList && SkipElements(count, elementSize)) {
        return true;
    }
    Seek(start);
    return false;
}

bool MaterialRenderCursor::SkipNatArray() { return SkipCountedElements(4); }

bool MaterialRenderCursor::SkipNatArray16() { return SkipCountedElements(16); }

// An empty reference is a success and leaves ref at its defaults. Unlike ReadNoneOrExternalRef,
// this method does no seeking back itself.
bool MaterialRenderCursor::ReadNodeRef(NodeRef& ref)
{
    ref = NodeRef{};
    NodeReference reference;
    if (!ReadNodeReference(*this, table_, reference)) {
        return false;
    }
    if (reference.IsNone()) {
        return true;
    }
    ref.index = reference.index;
    ref.external = reference.external;
    ref.kind = reference.IsExternal() ? ERefKind::External : ERefKind::Inline;
    return true;
}

bool MaterialRenderCursor::ReadNoneOrExternalRef(NodeRef& ref)
{
    const u32 start = Offset();
    // An inline node is refused and the position restored, but ref still holds what was read, so
    // use it only on success.
    if (ReadNodeRef(ref) && ref.kind != ERefKind::Inline) {
        return true;
    }
    Seek(start);
    return false;
}

bool MaterialRenderCursor::ReadNoneOrExternalRef()
{
    NodeRef ref;
    return ReadNoneOrExternalRef(ref);
}

// Both the marker and the stored size are peeked at, so a mismatch is found before the cursor
// moves.
bool MaterialRenderCursor::SkipSizedChunk(u32 size)
{
    u32 stored = 0;
    return PeekNat32(stored) && stored == GbxChunkMarkers::Skip && PeekNat32At(Offset() + 4, stored) &&
           stored == size && SkipMarkedChunk();
}

bool MaterialRenderCursor::SkipGpuFxList()
{
    namespace d = material_render_cursor_detail;
    const u32 start = Offset();
    u32 count = 0;
    bool ok = ReadNat(count) && count <= d::MaxList;
    // One id reader serves the whole list, since a later name may refer back to an earlier one.
    MaterialIdWords names;
    std::string name;
    for (u32 i = 0; ok && i < count; ++i) {
        u32 a = 0;
        u32 b = 0;
        u32 flag = 0;
        ok = ReadIdString(names, name) && ReadNat(a) && ReadNat(b) && ReadNat(flag) && flag <= 1 && a <= d::MaxList &&
             b <= d::MaxList;
        // Widened to 64 bits because two factors of 0x100000 give 2^40 words. The byte count must
        // still fit 32 bits: 3 by 5 words skip 60 bytes.
        const u64 words = static_cast<u64>(a) * b;
        ok = ok && words * 4u <= 0xFFFFFFFFu && SkipBytes(words * 4u);
    }
    if (!ok) {
        Seek(start);
    }
    return ok;
}

}  // namespace DodoFormat
