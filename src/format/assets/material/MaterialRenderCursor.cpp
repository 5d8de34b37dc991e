#include "format/assets/material/MaterialRenderCursor.h"

#include "format/archive/GbxReferenceTable.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/LittleEndian.h"

namespace DodoFormat {

namespace material_render_cursor_detail {

constexpr u32 MaxString = 0x10000u;
constexpr u32 MaxList = 0x100000u;
constexpr u32 SkipMarker = GbxChunkMarkers::Skip;

}  // namespace material_render_cursor_detail

MaterialRenderCursor::MaterialRenderCursor(const u8* data, u32 size, const GbxReferenceTable& table)
    : data_(data), size_(size), position_(table.bodyOffset), table_(table)
{
}

bool MaterialRenderCursor::ReadNat(u32& value)
{
    if (Remaining() < 4) {
        return false;
    }
    const u8* p = data_ + position_;
    value = LoadLittleEndianU32(p);
    position_ += 4;
    return true;
}

bool MaterialRenderCursor::SkipBytes(u64 count)
{
    if (count > Remaining()) {
        return false;
    }
    position_ += static_cast<u32>(count);
    return true;
}

bool MaterialRenderCursor::SkipElements(u32 count, u32 elementSize)
{
    const u64 total = static_cast<u64>(count) * elementSize;
    return elementSize != 0 && total <= 0xFFFFFFFFu && SkipBytes(total);
}

bool MaterialRenderCursor::ReadByte(u8& value)
{
    if (Remaining() < 1) {
        return false;
    }
    value = data_[position_++];
    return true;
}

bool MaterialRenderCursor::ReadString(std::string& text)
{
    u32 length = 0;
    if (!ReadNat(length) || length > material_render_cursor_detail::MaxString || length > Remaining()) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(data_ + position_), length);
    position_ += length;
    return true;
}

bool MaterialRenderCursor::SkipNatArray()
{
    u32 count = 0;
    return ReadNat(count) && count <= material_render_cursor_detail::MaxList && SkipElements(count, 4);
}

bool MaterialRenderCursor::SkipNatArray16()
{
    u32 count = 0;
    return ReadNat(count) && count <= material_render_cursor_detail::MaxList && SkipElements(count, 16);
}

bool MaterialRenderCursor::ReadNodeRef(NodeRef& ref)
{
    ref = NodeRef{};
    if (!ReadNat(ref.index)) {
        return false;
    }
    if (ref.index == 0xFFFFFFFFu) {
        return true;
    }
    if (ref.index == 0 || ref.index > table_.nodeCount) {
        return false;
    }
    ref.external = table_.FindExternal(ref.index);
    ref.kind = ref.external != nullptr ? ERefKind::External : ERefKind::Inline;
    return true;
}

bool MaterialRenderCursor::ReadNoneOrExternalRef(NodeRef& ref)
{
    return ReadNodeRef(ref) && ref.kind != ERefKind::Inline;
}

bool MaterialRenderCursor::ReadNoneOrExternalRef()
{
    NodeRef ref;
    return ReadNoneOrExternalRef(ref);
}

bool MaterialRenderCursor::SkipSizedChunk(u32 size)
{
    return ExpectNat(material_render_cursor_detail::SkipMarker) && ExpectNat(size) && SkipBytes(size);
}

bool MaterialRenderCursor::ExpectNat(u32 expected)
{
    u32 value = 0;
    return ReadNat(value) && value == expected;
}

bool MaterialRenderCursor::ReadIdString(IdNameTable& table, std::string& name)
{
    name.clear();
    u32 word = 0;
    if (!ReadNat(word)) {
        return false;
    }
    if (table.version == 0 && word >= 1 && word <= 3) {
        table.version = word;
        if (!ReadNat(word)) {
            return false;
        }
    }
    if (table.version == 1) {
        if (word == 0) {
            return true;
        }
        return word <= 3 && ReadString(name);
    }
    const u32 top = word >> 30;
    if (top != 1 && top != 2) {
        return true;
    }
    const u32 index = word & 0x0FFFFFFFu;
    if (index != 0 && table.version == 3) {
        if (index > table.names.size()) {
            return false;
        }
        name = table.names[index - 1];
        return true;
    }
    if (index != 0 && table.version == 0) {
        return false;
    }
    if (!ReadString(name)) {
        return false;
    }
    if (table.version == 3) {
        if (table.names.size() > 0xFFFFFu) {
            return false;
        }
        table.names.push_back(name);
    }
    return true;
}

bool MaterialRenderCursor::SkipGpuFxList()
{
    u32 count = 0;
    if (!ReadNat(count) || count > material_render_cursor_detail::MaxList) {
        return false;
    }
    IdNameTable names;
    std::string name;
    for (u32 i = 0; i < count; ++i) {
        u32 a = 0;
        u32 b = 0;
        u32 flag = 0;
        if (!ReadIdString(names, name) || !ReadNat(a) || !ReadNat(b) || !ReadNat(flag) || flag > 1 ||
            a > material_render_cursor_detail::MaxList || b > material_render_cursor_detail::MaxList) {
            return false;
        }
        const u64 words = static_cast<u64>(a) * b;
        if (words * 4u > 0xFFFFFFFFu || !SkipBytes(words * 4u)) {
            return false;
        }
    }
    return true;
}

}  // namespace DodoFormat
