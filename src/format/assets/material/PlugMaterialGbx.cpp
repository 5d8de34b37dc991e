/*
 * Checks a material file from its first chunk to its last byte and keeps nothing of it but the
 * flags word. ParsePlugMaterialGbx runs the chunk loop, while MaterialGbxCursor steps over
 * references and descends into the inline nodes they introduce. Few chunks state their length, so
 * each skipper must consume exactly its own payload or the next chunk id is misread. The cursor's
 * visited table and depth counter are shared by all nested nodes of one file, so a cursor serves a
 * single pass.
 */
#include "format/assets/material/PlugMaterialGbx.h"

#include "engine/resources/material/MaterialSurfaceDefinitionFormatAccess.h"
#include "format/archive/ChunkTable.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/GbxReferenceTable.h"
#include "format/archive/ids/PlugIds.h"

#include <new>

namespace DodoFormat {

namespace material_gbx_detail {

namespace ids = PlugIds;

// Limit for the lists inside custom materials, and for each factor of a GPU effect entry.
constexpr u32 MaxListCount = 0x100000u;
// A looser limit for parameter lists. Nothing is allocated from the count, so an overlong list
// simply ends when the bytes run out.
constexpr u32 MaxParameterCount = 0x10000000u;
constexpr u32 MaxStringLength = 0x10000u;
// The result for a file without a flags chunk; its low byte, the surface id, is 0.
constexpr u32 InitialFlags = 0x800E0000u;
// Inline nodes nest through their references; real files nest a few levels,
// and the bound keeps a crafted chain from exhausting the stack.
constexpr u32 MaxInlineDepth = 256;

bool ReadBoundedCount(MaterialGbxCursor& cursor, u32& count)
{
    return cursor.ReadNat(count) && count <= MaxListCount;
}

// The chunks of an inline custom material: each id list has its own id words.
struct CustomMaterialWalk {
    // Borrowed from the cursor that started the walk, so skipping here moves that same cursor and
    // shares its visited table.
    MaterialGbxCursor& cursor;
    MaterialIdWords ids;
};

bool SkipNatList(CustomMaterialWalk& w, u32)
{
    u32 count = 0;
    return ReadBoundedCount(w.cursor, count) && w.cursor.SkipBytes(static_cast<u64>(count) * 4u);
}

// Looser than the render reader's version of this list: a bitmap may also be absent or inline
// here, since nothing is loaded.
bool SkipBitmapList(CustomMaterialWalk& w, u32)
{
    u32 count = 0;
    if (!ReadBoundedCount(w.cursor, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!w.cursor.SkipIdWord(w.ids) || !w.cursor.SkipNat() || !w.cursor.SkipNodeRef()) {
            return false;
        }
    }
    return true;
}

// Two lists stand one after the other, and each entry carries a block of a times b words.
bool SkipGpuFxLists(CustomMaterialWalk& w, u32)
{
    for (int list = 0; list < 2; ++list) {
        u32 count = 0;
        if (!ReadBoundedCount(w.cursor, count)) {
            return false;
        }
        for (u32 i = 0; i < count; ++i) {
            u32 a = 0;
            u32 b = 0;
            u32 flag = 0;
            if (!w.cursor.SkipIdWord(w.ids) || !w.cursor.ReadNat(a) || !w.cursor.ReadNat(b) ||
                !w.cursor.ReadNat(flag) || flag > 1 || a > MaxListCount || b > MaxListCount) {
                return false;
            }
            // Both factors can reach 0x100000, so the product needs 64 bits: 0x10000 times 0x10000
            // would wrap to 0 in 32. The limit then keeps the byte count within 32 bits as well.
            // With a = 3 and b = 4, 48 bytes are skipped.
            const u64 product = static_cast<u64>(a) * b;
            if (product > 0x3FFFFFFFu || !w.cursor.SkipBytes(product * 4u)) {
                return false;
            }
        }
    }
    return true;
}

bool SkipFlaggedNames(CustomMaterialWalk& w, u32)
{
    u32 count = 0;
    if (!ReadBoundedCount(w.cursor, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        u32 flag = 0;
        if (!w.cursor.SkipIdWord(w.ids) || !w.cursor.ReadNat(flag) || flag > 1) {
            return false;
        }
    }
    return true;
}

// The payload is 16 bytes when bit 0 of the flags is set and 12 otherwise; the other bits are not
// tested.
bool SkipFlaggedBlock(CustomMaterialWalk& w, u32)
{
    u32 flags = 0;
    return w.cursor.ReadNat(flags) && w.cursor.SkipBytes((flags & 1u) != 0 ? 16u : 12u);
}

bool SkipSkippable(CustomMaterialWalk& w, u32) { return w.cursor.SkipSkippableChunk(); }

// A skippable chunk whose size must be 4.
bool SkipSkippableWord(CustomMaterialWalk& w, u32)
{
    return w.cursor.ExpectNat32(GbxChunkMarkers::Skip) && w.cursor.ExpectNat32(4) && w.cursor.SkipBytes(4);
}

// Pairs each chunk id with the skipper for its payload. A new entry needs a function that ends
// exactly where the next chunk id begins.
constexpr auto CustomMaterialChunks = MakeChunkTable<CustomMaterialWalk>({
    {ids::CustomMaterial::NatArrayChunk, SkipNatList},
    {ids::CustomMaterial::BitmapsChunk, SkipBitmapList},
    {ids::CustomMaterial::GpuFxChunk, SkipGpuFxLists},
    {ids::CustomMaterial::FlaggedNamesChunk, SkipFlaggedNames},
    {ids::CustomMaterial::FlaggedBlockChunk, SkipFlaggedBlock},
    {ids::CustomMaterial::SkippableChunk, SkipSkippable},
    {ids::CustomMaterial::SkippableWordChunk, SkipSkippableWord},
});

bool SkipPassesAndReferences(MaterialGbxCursor& cursor, u32)
{
    return cursor.SkipNodeRef() && cursor.SkipNodeRefArray() && cursor.SkipNodeRef() && cursor.SkipNodeRefArray();
}

// The payload is three words, a reference and two loose bytes. The reference cannot be folded into
// a fixed size, because it may bring an inline body with it.
bool SkipShaderFlags(MaterialGbxCursor& cursor, u32)
{
    return cursor.SkipBytes(12) && cursor.SkipNodeRef() && cursor.SkipBytes(2);
}

bool SkipBindings(MaterialGbxCursor& cursor, u32) { return cursor.SkipNodeRefArray(); }

template <u32 Size>
bool SkipFixed(MaterialGbxCursor& cursor, u32)
{
    return cursor.SkipBytes(Size);
}

constexpr auto ShaderApplyChunks = MakeChunkTable<MaterialGbxCursor>({
    {ids::Shader::PassesChunk, SkipPassesAndReferences},
    {ids::Shader::FlagsChunk, SkipShaderFlags},
    {ids::ShaderApplyBase::Chunk(0x03), SkipFixed<88>},
    {ids::ShaderApply::BindingsChunk, SkipBindings},
    {ids::ShaderApply::Chunk(0x04), SkipFixed<4>},
    {ids::ShaderApply::Chunk(0x08), SkipFixed<8>},
});

}  // namespace material_gbx_detail

// The first form clears bits 21 to 24 and sets bit 31, so 0x01E00005 becomes 0x80000005. The
// second only sets bit 31, and any other chunk id returns the value unchanged.
u32 NormalizeMaterialFlags(u32 value, u32 chunkId)
{
    if (chunkId == PlugIds::Material::FlagsChunk) {
        return (value & 0x7E1FFFFFu) | 0x80000000u;
    }
    if (chunkId == PlugIds::Material::FlagsChunkV2) {
        return value | 0x80000000u;
    }
    return value;
}

bool IsMaterialNodeRefChunk(u32 chunkId)
{
    namespace material = PlugIds::Material;
    return chunkId == material::ShaderChunk || chunkId == material::CustomMaterialChunk ||
           chunkId == material::ShaderChunkV2;
}

// The three list predicates nest: a list with a trailing array also has the extra references, and
// one with extra references is also a parameter list. ModelChunk satisfies all three,
// ParametersChunk only this one.
bool IsMaterialParameterListChunk(u32 chunkId)
{
    return chunkId == PlugIds::Material::ParametersChunk || MaterialListEntryHasExtraNodeRefs(chunkId);
}

bool MaterialListEntryHasExtraNodeRefs(u32 chunkId)
{
    return chunkId == PlugIds::Material::ParametersWithReferencesChunk || MaterialListHasTrailingNatArray(chunkId);
}

bool MaterialListHasTrailingNatArray(u32 chunkId)
{
    return chunkId == PlugIds::Material::ParametersWithArrayChunk || chunkId == PlugIds::Material::ModelChunk;
}

// Starts at the body, behind the reference table. The table is held by reference and must outlive
// the cursor. valid_ is declared after visits_, so the visited table exists by the time Reset runs
// on it.
MaterialGbxCursor::MaterialGbxCursor(const u8* data, u32 size, const GbxReferenceTable& table)
    : ByteCursor(data, size, table.bodyOffset), table_(table), valid_(visits_.Reset(table.nodeCount))
{
}

// A stored zero gives the same result as too few bytes, so 0 alone does not show that the data has
// ended.
u32 MaterialGbxCursor::PeekNat() const
{
    u32 value = 0;
    return PeekNat32(value) ? value : 0;
}

// The count has no cap of its own, so the length is computed in 64 bits: 0x40000001 times 4 would
// wrap to 4 in 32 bits and pass. On failure the cursor returns to the count.
bool MaterialGbxCursor::SkipNatArray()
{
    const u32 start = Offset();
    u32 count = 0;
    if (ReadNat(count) && SkipBytes(static_cast<u64>(count) * 4u)) {
        return true;
    }
    Seek(start);
    return false;
}

bool MaterialGbxCursor::SkipString() { return ByteCursor::SkipString(material_gbx_detail::MaxStringLength); }

// Succeeds for an absent, external or already visited node without reading further; only the first
// visit to an internal node has a body to skip. wasNone separates the absent case, which
// SkipParameterList needs.
bool MaterialGbxCursor::ReadNodeRef(bool& wasNone)
{
    wasNone = false;
    NodeReference reference;
    if (!ReadNodeReference(*this, table_, reference)) {
        return false;
    }
    if (reference.IsNone()) {
        wasNone = true;
        return true;
    }
    // Marked before the body is read, so that a node naming itself ends as a back reference.
    if (reference.IsExternal() || !visits_.FirstVisit(reference.index)) {
        return true;
    }
    u32 classId = 0;
    return ReadNat(classId) && SkipInlineNode(classId);
}

// Nodes may be open 256 deep; one more is refused. An unknown class fails because its length
// cannot be told. The single exit after the switch keeps the depth balanced for failing nodes too.
bool MaterialGbxCursor::SkipInlineNode(u32 classId)
{
    if (depth_ >= material_gbx_detail::MaxInlineDepth) {
        return false;
    }
    ++depth_;
    bool ok = false;
    switch (classId) {
    case PlugIds::CustomMaterial::ClassId:
        ok = SkipMaterialCustomNode();
        break;
    case PlugIds::ShaderApply::ClassId:
        ok = SkipShaderApplyNode();
        break;
    case PlugIds::BitmapBinding::ClassId:
        ok = SkipBitmapBindingNode();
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
    // A reference takes at least four bytes, so a count that cannot fit fails at once: with 10
    // bytes left, 3 is refused.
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

// Despite its name it also accepts an absent reference; just internal ones fail.
bool MaterialGbxCursor::ReadExternalNodeRef()
{
    NodeReference reference;
    return ReadNodeReference(*this, table_, reference) && !reference.IsInternal();
}

bool MaterialGbxCursor::SkipMaterialCustomNode()
{
    // Each node starts with fresh id words, even when it is nested in another.
    material_gbx_detail::CustomMaterialWalk walk{*this, {}};
    return ReadChunkList(*this, walk, material_gbx_detail::CustomMaterialChunks);
}

// The cursor is passed twice because it is also the walk's state: these chunks need no id words.
bool MaterialGbxCursor::SkipShaderApplyNode() { return ReadChunkList(*this, *this, material_gbx_detail::ShaderApplyChunks); }

// Unlike the other two nodes, this one has a fixed sequence of chunks, so each id is expected in
// turn and another order fails. The end marker is consumed here.
bool MaterialGbxCursor::SkipBitmapBindingNode()
{
    namespace ids = PlugIds;
    MaterialIdWords names;
    if (!ExpectNat32(ids::SamplerName::NameChunk) || !SkipIdWord(names) || !SkipNodeRef() || !SkipBytes(8)) {
        return false;
    }
    u8 flag = 0;
    if (!ExpectNat32(ids::BitmapBindingBase::BitmapChunk) || !SkipBytes(4) || !SkipNodeRef() || !ReadByte(flag) ||
        flag > 1) {
        return false;
    }
    if (flag == 1 && !SkipBytes(24)) {
        return false;
    }
    return ExpectNat32(ids::BitmapBindingBase::WordChunk) && SkipBytes(4) &&
           ExpectNat32(ids::BitmapBinding::LastChunk) && SkipBytes(4) && ExpectNat32(GbxChunkMarkers::End);
}

namespace material_gbx_detail {

// The opening reference decides the form: if it names a node, the chunk ends there, and if it is
// absent, a counted list follows.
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
    if (!cursor.ReadNat(count) || count > MaxParameterCount) {
        return false;
    }
    // Fixed for the whole chunk: every entry carries the two extra references or none does.
    const bool extra = MaterialListEntryHasExtraNodeRefs(chunkId);
    for (u32 i = 0; i < count; ++i) {
        u32 kind = 0;
        if (!cursor.SkipNat() || !cursor.ReadNat(kind)) {
            return false;
        }
        // Kind 1 rules out an inline node, kind 0 allows one, and any other value is rejected.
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
    if (!ParseGbxReferenceTable(data, size, classId, table) || classId != PlugIds::Material::ClassId) {
        return std::nullopt;
    }
    MaterialGbxCursor cursor(data, size, table);
    if (!cursor.IsValid()) {
        return std::nullopt;
    }
    // Each flags chunk replaces the word instead of adding to it, so the last one in the file
    // decides the result.
    u32 flags = material_gbx_detail::InitialFlags;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat(chunkId)) {
            return std::nullopt;
        }
        bool ok = false;
        if (chunkId == GbxChunkMarkers::End) {
            if (cursor.Remaining() != 0) {
                return std::nullopt;
            }
            return MaterialSurfaceDefinitionFormatAccess::FromMaterialFlags(flags);
        }
        if (IsMaterialNodeRefChunk(chunkId)) {
            ok = cursor.SkipNodeRef();
        } else if (IsMaterialParameterListChunk(chunkId)) {
            ok = material_gbx_detail::SkipParameterList(cursor, chunkId);
        } else if (chunkId == PlugIds::Material::FlagsChunk || chunkId == PlugIds::Material::FlagsChunkV2 ||
                   chunkId == PlugIds::Material::FlagsChunkV3) {
            u32 value = 0;
            ok = cursor.ReadNat(value);
            flags = NormalizeMaterialFlags(value, chunkId);
        } else if (chunkId == PlugIds::Material::WordChunk) {
            ok = cursor.SkipNat();
        } else {
            // An unknown chunk is tolerated only if it carries the skip marker and its size;
            // without them there is no way to find the next id.
            ok = cursor.SkipSkippableChunk();
        }
        if (!ok) {
            return std::nullopt;
        }
    }
}

}  // namespace DodoFormat
