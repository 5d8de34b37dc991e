#include "format/assets/material/PlugMaterialGbx.h"

#include "engine/game/material/MaterialSurfaceDefinitionFormatAccess.h"
#include "format/archive/GbxReferenceTable.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/LittleEndian.h"

#include <new>

namespace DodoFormat {

namespace material_gbx_detail {

constexpr u32 EndMarker = GbxChunkMarkers::End;
constexpr u32 SkipMarker = GbxChunkMarkers::Skip;
constexpr u32 NoNode = 0xFFFFFFFFu;
constexpr u32 MaxListCount = 0x100000u;
constexpr u32 MaxStringLength = 0x10000u;
constexpr u32 MaxIdStrings = 0x100000u;
constexpr u32 InitialFlags = 0x800E0000u;
// Inline nodes nest through their references; real files nest a few levels,
// and the bound keeps a crafted chain from exhausting the stack.
constexpr u32 MaxInlineDepth = 256;

}  // namespace material_gbx_detail

u32 NormalizeMaterialFlags(u32 value, u32 chunkId)
{
    if (chunkId == 0x09079002u) {
        return (value & 0x7E1FFFFFu) | 0x80000000u;
    }
    if (chunkId == 0x0907900Au) {
        return value | 0x80000000u;
    }
    return value;
}

bool IsMaterialNodeRefChunk(u32 chunkId)
{
    return chunkId == 0x09079001u || chunkId == 0x09079007u || chunkId == 0x0907900Bu;
}

bool IsMaterialParameterListChunk(u32 chunkId)
{
    return chunkId == 0x09079008u || chunkId == 0x09079009u || chunkId == 0x0907900Cu || chunkId == 0x0907900Du;
}

bool MaterialListEntryHasExtraNodeRefs(u32 chunkId)
{
    return chunkId == 0x09079009u || chunkId == 0x0907900Cu || chunkId == 0x0907900Du;
}

bool MaterialListHasTrailingNatArray(u32 chunkId)
{
    return chunkId == 0x0907900Cu || chunkId == 0x0907900Du;
}

MaterialGbxCursor::MaterialGbxCursor(const u8* data, u32 size, const GbxReferenceTable& table)
    : data_(data), size_(size), position_(table.bodyOffset), table_(table)
{
    try {
        visited_.assign(static_cast<std::size_t>(table.nodeCount) + 1u, 0);
        valid_ = true;
    } catch (const std::bad_alloc&) {
        valid_ = false;
    }
}

bool MaterialGbxCursor::ReadNat(u32& value)
{
    if (Remaining() < 4) {
        return false;
    }
    const u8* p = data_ + position_;
    value = LoadLittleEndianU32(p);
    position_ += 4;
    return true;
}

u32 MaterialGbxCursor::PeekNat() const
{
    if (Remaining() < 4) {
        return 0;
    }
    const u8* p = data_ + position_;
    return LoadLittleEndianU32(p);
}

bool MaterialGbxCursor::SkipBytes(u64 count)
{
    if (count > Remaining()) {
        return false;
    }
    position_ += static_cast<u32>(count);
    return true;
}

bool MaterialGbxCursor::ReadByte(u8& value)
{
    if (Remaining() < 1) {
        return false;
    }
    value = data_[position_++];
    return true;
}

bool MaterialGbxCursor::SkipNat()
{
    return SkipBytes(4);
}

bool MaterialGbxCursor::SkipNatArray()
{
    u32 count = 0;
    return ReadNat(count) && SkipBytes(static_cast<u64>(count) * 4u);
}

bool MaterialGbxCursor::SkipString()
{
    u32 length = 0;
    return ReadNat(length) && length <= material_gbx_detail::MaxStringLength && SkipBytes(length);
}

bool MaterialGbxCursor::SkipIdWord(IdState& state)
{
    u32 word = 0;
    if (!ReadNat(word)) {
        return false;
    }
    if (state.version == 0 && word >= 1 && word <= 3) {
        state.version = word;
        if (!ReadNat(word)) {
            return false;
        }
    }
    if (state.version == 1) {
        if (word == 0) {
            return true;
        }
        return word <= 3 && SkipString();
    }
    const u32 top = word >> 30;
    if (top != 1 && top != 2) {
        return true;
    }
    const u32 index = word & 0x0FFFFFFFu;
    if (index != 0) {
        if (state.version == 3) {
            return index <= state.stringCount;
        }
        if (state.version == 0) {
            return false;
        }
    }
    if (state.version == 3) {
        if (state.stringCount >= material_gbx_detail::MaxIdStrings) {
            return false;
        }
        ++state.stringCount;
    }
    return SkipString();
}

const GbxExternalReference* MaterialGbxCursor::FindExternalReference(u32 nodeIndex) const
{
    return table_.FindExternal(nodeIndex);
}

bool MaterialGbxCursor::ReadNodeRef(bool& wasNone)
{
    wasNone = false;
    u32 index = 0;
    if (!ReadNat(index)) {
        return false;
    }
    if (index == material_gbx_detail::NoNode) {
        wasNone = true;
        return true;
    }
    if (index == 0 || index > table_.nodeCount) {
        return false;
    }
    if (FindExternalReference(index) != nullptr || visited_[index] != 0) {
        return true;
    }
    u32 classId = 0;
    if (!ReadNat(classId)) {
        return false;
    }
    // Marked first so that a node naming itself ends as a back reference.
    visited_[index] = 1;
    return SkipInlineNode(classId);
}

bool MaterialGbxCursor::SkipInlineNode(u32 classId)
{
    if (depth_ >= material_gbx_detail::MaxInlineDepth) {
        return false;
    }
    ++depth_;
    bool ok = false;
    switch (classId) {
    case 0x0903A000u:
        ok = SkipMaterialCustomNode();
        break;
    case 0x09026000u:
        ok = SkipShaderApplyNode();
        break;
    case 0x09012000u:
        ok = SkipNode09012000();
        break;
    default:
        ok = false;
        break;
    }
    --depth_;
    return ok;
}

bool MaterialGbxCursor::SkipNodeRef()
{
    bool wasNone = false;
    return ReadNodeRef(wasNone);
}

bool MaterialGbxCursor::SkipNodeRefArray()
{
    u32 count = 0;
    if (!ReadNat(count) || count > Remaining() / 4u) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!SkipNodeRef()) {
            return false;
        }
    }
    return true;
}

bool MaterialGbxCursor::ReadExternalNodeRef()
{
    u32 index = 0;
    if (!ReadNat(index)) {
        return false;
    }
    if (index == material_gbx_detail::NoNode) {
        return true;
    }
    return index != 0 && index <= table_.nodeCount && FindExternalReference(index) != nullptr;
}

bool MaterialGbxCursor::SkipSkippableChunk()
{
    u32 size = 0;
    return ExpectNat(material_gbx_detail::SkipMarker) && ReadNat(size) && SkipBytes(size);
}

bool MaterialGbxCursor::ExpectNat(u32 expected)
{
    u32 value = 0;
    return ReadNat(value) && value == expected;
}

bool MaterialGbxCursor::SkipMaterialCustomNode()
{
    IdState ids;
    for (;;) {
        u32 chunkId = 0;
        if (!ReadNat(chunkId)) {
            return false;
        }
        u32 count = 0;
        switch (chunkId) {
        case material_gbx_detail::EndMarker:
            return true;
        case 0x0903A004u:
            if (!ReadNat(count) || count > material_gbx_detail::MaxListCount || !SkipBytes(static_cast<u64>(count) * 4u)) {
                return false;
            }
            break;
        case 0x0903A006u:
            if (!ReadNat(count) || count > material_gbx_detail::MaxListCount) {
                return false;
            }
            for (u32 i = 0; i < count; ++i) {
                if (!SkipIdWord(ids) || !SkipNat() || !SkipNodeRef()) {
                    return false;
                }
            }
            break;
        case 0x0903A00Au:
            for (int list = 0; list < 2; ++list) {
                if (!ReadNat(count) || count > material_gbx_detail::MaxListCount) {
                    return false;
                }
                for (u32 i = 0; i < count; ++i) {
                    u32 a = 0;
                    u32 b = 0;
                    u32 flag = 0;
                    if (!SkipIdWord(ids) || !ReadNat(a) || !ReadNat(b) || !ReadNat(flag) || flag > 1 ||
                        a > material_gbx_detail::MaxListCount || b > material_gbx_detail::MaxListCount) {
                        return false;
                    }
                    const u64 product = static_cast<u64>(a) * b;
                    if (product > 0x3FFFFFFFu || !SkipBytes(product * 4u)) {
                        return false;
                    }
                }
            }
            break;
        case 0x0903A00Cu:
            if (!ReadNat(count) || count > material_gbx_detail::MaxListCount) {
                return false;
            }
            for (u32 i = 0; i < count; ++i) {
                u32 flag = 0;
                if (!SkipIdWord(ids) || !ReadNat(flag) || flag > 1) {
                    return false;
                }
            }
            break;
        case 0x0903A00Du: {
            u32 flags = 0;
            if (!ReadNat(flags) || !SkipBytes((flags & 1u) != 0 ? 16u : 12u)) {
                return false;
            }
            break;
        }
        case 0x0903A00Fu:
            if (!SkipSkippableChunk()) {
                return false;
            }
            break;
        case 0x0903A011u:
            if (!ExpectNat(material_gbx_detail::SkipMarker) || !ExpectNat(4) || !SkipBytes(4)) {
                return false;
            }
            break;
        default:
            return false;
        }
    }
}

bool MaterialGbxCursor::SkipShaderApplyNode()
{
    for (;;) {
        u32 chunkId = 0;
        if (!ReadNat(chunkId)) {
            return false;
        }
        bool ok = false;
        switch (chunkId) {
        case material_gbx_detail::EndMarker:
            return true;
        case 0x0900200Eu:
            ok = SkipNodeRef() && SkipNodeRefArray() && SkipNodeRef() && SkipNodeRefArray();
            break;
        case 0x09002016u:
            ok = SkipBytes(12) && SkipNodeRef() && SkipBytes(2);
            break;
        case 0x09004003u:
            ok = SkipBytes(88);
            break;
        case 0x09026002u:
            ok = SkipNodeRefArray();
            break;
        case 0x09026004u:
            ok = SkipBytes(4);
            break;
        case 0x09026008u:
            ok = SkipBytes(8);
            break;
        default:
            ok = false;
            break;
        }
        if (!ok) {
            return false;
        }
    }
}

bool MaterialGbxCursor::SkipNode09012000()
{
    IdState ids;
    if (!ExpectNat(0x0907E008u) || !SkipIdWord(ids) || !SkipNodeRef() || !SkipBytes(8)) {
        return false;
    }
    u8 flag = 0;
    if (!ExpectNat(0x09047007u) || !SkipBytes(4) || !SkipNodeRef() || !ReadByte(flag) || flag > 1) {
        return false;
    }
    if (flag == 1 && !SkipBytes(24)) {
        return false;
    }
    return ExpectNat(0x09047009u) && SkipBytes(4) && ExpectNat(0x09012004u) && SkipBytes(4) &&
           ExpectNat(material_gbx_detail::EndMarker);
}

namespace material_gbx_detail {

bool SkipParameterList(MaterialGbxCursor& cursor, u32 chunkId)
{
    bool wasNone = false;
    if (!cursor.ReadNodeRef(wasNone)) {
        return false;
    }
    if (!wasNone) {
        return true;
    }
    u32 count = 0;
    if (!cursor.ReadNat(count) || count > 0x10000000u) {
        return false;
    }
    const bool extra = MaterialListEntryHasExtraNodeRefs(chunkId);
    for (u32 i = 0; i < count; ++i) {
        u32 kind = 0;
        if (!cursor.SkipNat() || !cursor.ReadNat(kind)) {
            return false;
        }
        if (kind == 1) {
            if (!cursor.ReadExternalNodeRef()) {
                return false;
            }
        } else if (kind == 0) {
            if (!cursor.SkipNodeRef()) {
                return false;
            }
        } else {
            return false;
        }
        if (extra && (!cursor.ReadExternalNodeRef() || !cursor.ReadExternalNodeRef())) {
            return false;
        }
    }
    return !MaterialListHasTrailingNatArray(chunkId) || cursor.SkipNatArray();
}

}  // namespace material_gbx_detail

std::optional<MaterialSurfaceDefinition> ParsePlugMaterialGbx(const u8* data, u32 size)
{
    if (data == nullptr) {
        return std::nullopt;
    }
    u32 classId = 0;
    GbxReferenceTable table;
    if (!ParseGbxReferenceTable(data, size, classId, table) || classId != PlugMaterialClassId) {
        return std::nullopt;
    }
    MaterialGbxCursor cursor(data, size, table);
    if (!cursor.IsValid()) {
        return std::nullopt;
    }
    u32 flags = material_gbx_detail::InitialFlags;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat(chunkId)) {
            return std::nullopt;
        }
        bool ok = false;
        if (chunkId == material_gbx_detail::EndMarker) {
            if (cursor.Remaining() != 0) {
                return std::nullopt;
            }
            return MaterialSurfaceDefinitionFormatAccess::FromMaterialFlags(flags);
        }
        if (IsMaterialNodeRefChunk(chunkId)) {
            ok = cursor.SkipNodeRef();
        } else if (IsMaterialParameterListChunk(chunkId)) {
            ok = material_gbx_detail::SkipParameterList(cursor, chunkId);
        } else if (chunkId == 0x09079002u || chunkId == 0x0907900Au || chunkId == 0x0907900Eu) {
            u32 value = 0;
            ok = cursor.ReadNat(value);
            flags = NormalizeMaterialFlags(value, chunkId);
        } else if (chunkId == 0x0907900Fu) {
            ok = cursor.SkipNat();
        } else {
            ok = cursor.Remaining() >= 8 && cursor.PeekNat() == material_gbx_detail::SkipMarker &&
                 cursor.SkipSkippableChunk();
        }
        if (!ok) {
            return std::nullopt;
        }
    }
}

}  // namespace DodoFormat
