/*
 * Reads shader-apply files, the same nodes standing inline in a model material, and the bitmap
 * files they name. LoadShaderApplyFile fetches a file and passes it to WalkShaderApply, which
 * stores the flags and has ReadBindings produce one bitmap for each binding, either from the
 * overrides or through ResolveBitmap and ReadBitmapFile. ReadShaderApplyNode runs the same walk on
 * an inline node but keeps nothing. Loops accept only the chunks they list, since most have no
 * stored length that would let an unknown one be skipped. The load functions hand over results
 * only once a file has been read to its end.
 */
#include "format/assets/material/ShaderApplyFile.h"

#include "format/archive/GbxReferenceTable.h"
#include "format/archive/ids/PlugIds.h"
#include "format/assets/AssetFileLimits.h"
#include "format/assets/material/MaterialRenderCursor.h"
#include "format/pack/CPlugFilePack.h"
#include "format/archive/GbxChunkMarkers.h"

#include <array>
#include <new>

namespace DodoFormat {

namespace shader_apply_detail {

using Ref = MaterialRenderCursor::NodeRef;
using RefKind = MaterialRenderCursor::ERefKind;

namespace ids = PlugIds;

constexpr u32 EndMarker = GbxChunkMarkers::End;
constexpr u32 MaxList = 0x100000u;
constexpr u32 BindingClassId = ids::BitmapBinding::ClassId;
constexpr u32 ShaderPassClassId = ids::ShaderPass::ClassId;
constexpr u32 SourceClassId = ids::BitmapSource::ClassId;
constexpr u32 BitmapRenderWaterClassId = ids::BitmapRenderWater::ClassId;

// The class id is consumed only for an inline node; for the other kinds the cursor stays where it
// is.
bool ReadInlineClass(MaterialRenderCursor& cursor, const Ref& ref, u32 expected)
{
    return ref.kind == RefKind::Inline && cursor.ExpectNat(expected);
}

bool ReadCount(MaterialRenderCursor& cursor, u32& count)
{
    return cursor.ReadNat(count) && count <= MaxList;
}

// Inline nodes are refused here, so the list consists of bare references with no bodies between
// them.
bool ReadReferenceList(MaterialRenderCursor& cursor)
{
    u32 count = 0;
    if (!ReadCount(cursor, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!cursor.ReadNoneOrExternalRef()) {
            return false;
        }
    }
    return true;
}

// The reference after the flag is present in both forms. Flag 0 ends the block there; flag 1 adds
// a counted list of an id and 16 bytes each, then one more array.
bool ReadParameterBlock(MaterialRenderCursor& cursor, MaterialIdWords& names)
{
    u32 flag = 0;
    if (!cursor.ReadNat(flag) || flag > 1 || !cursor.ReadNoneOrExternalRef()) {
        return false;
    }
    if (flag == 0) {
        return true;
    }
    u32 count = 0;
    if (!ReadCount(cursor, count)) {
        return false;
    }
    std::string name;
    for (u32 i = 0; i < count; ++i) {
        if (!cursor.ReadIdString(names, name) || !cursor.SkipBytes(16)) {
            return false;
        }
    }
    return cursor.SkipNatArray16();
}

// Expects the class id to be consumed already and stops behind the end marker. A chunk id that
// matches no branch leaves ok false and so fails the node.
bool ReadShaderPassNode(MaterialRenderCursor& cursor)
{
    // Shared by the parameter chunk's name list and both of its blocks, so their ids are read with
    // one common state.
    MaterialIdWords names;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat(chunkId)) {
            return false;
        }
        bool ok = false;
        if (chunkId == EndMarker) {
            return true;
        }
        if (chunkId == ids::ShaderPass::ReferencesChunk) {
            ok = ReadReferenceList(cursor);
        } else if (chunkId == ids::ShaderPass::WordChunk) {
            ok = cursor.SkipBytes(4);
        } else if (chunkId == ids::ShaderPass::ParametersChunk) {
            u32 count = 0;
            ok = ReadCount(cursor, count);
            std::string name;
            for (u32 i = 0; ok && i < count; ++i) {
                ok = cursor.ReadIdString(names, name);
            }
            // Two blocks always follow the names, each with a flag of its own, so either may be
            // short.
            ok = ok && ReadParameterBlock(cursor, names) && ReadParameterBlock(cursor, names);
        }
        if (!ok) {
            return false;
        }
    }
}

bool ReadPassList(MaterialRenderCursor& cursor)
{
    u32 count = 0;
    if (!ReadCount(cursor, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        Ref ref;
        if (!cursor.ReadNodeRef(ref)) {
            return false;
        }
        // Only an inline pass has a body to read. An absent or external one is accepted as it
        // stands and its file is not opened.
        if (ref.kind == RefKind::Inline && (!cursor.ExpectNat(ShaderPassClassId) || !ReadShaderPassNode(cursor))) {
            return false;
        }
    }
    return true;
}

// The chunks shared by shader-apply files and inline nodes; `file` selects
// the file's reading, which keeps flags and resolves bitmaps.
struct ShaderApplyWalk {
    // These pointers are borrowed and stay null for an inline node, so they may be followed only
    // when file is true.
    const CPlugFilePack* pack = nullptr;
    const std::string* plainPath = nullptr;
    const SamplerOverrides* overrides = nullptr;
    ShaderApplyResult* result = nullptr;
    bool file = false;
};

// Bindings are checked in full in both modes. For a file, result gains one bitmap per binding in
// the order of the bindings.
bool ReadBindings(MaterialRenderCursor& cursor, const ShaderApplyWalk& walk)
{
    u32 count = 0;
    if (!ReadCount(cursor, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        Ref ref;
        BitmapBinding binding;
        if (!cursor.ReadNodeRef(ref) || !ReadInlineClass(cursor, ref, BindingClassId) ||
            !ReadBitmapBindingNode(cursor, binding)) {
            return false;
        }
        // An inline node has no pack or result to work with, so its binding is dropped once its
        // bytes are consumed.
        if (!walk.file) {
            continue;
        }
        MaterialRenderBitmapDefinition bitmap;
        bool overridden = false;
        // The first override with the same sampler name wins, and the shader's own bitmap is then
        // not opened. With bindings A and B and an override for B, A comes from the pack and B
        // from the override. An override that matches no binding is left out of the result.
        for (const MaterialRenderBitmapDefinition& candidate : *walk.overrides) {
            if (candidate.samplerName == binding.samplerName) {
                bitmap = candidate;
                bitmap.samplerName = binding.samplerName;
                overridden = true;
                break;
            }
        }
        // Following binding.bitmap needs no test, because ReadBitmapBindingNode succeeds only for
        // an external reference.
        if (!overridden && !ResolveBitmap(*walk.pack, cursor.Table(), *walk.plainPath, *binding.bitmap,
                                          binding.samplerName, bitmap)) {
            return false;
        }
        walk.result->bitmaps.push_back(std::move(bitmap));
    }
    return true;
}

// Both modes read the same layout and differ in what they insist on. A file must hold flags and
// bindings exactly once; an inline node may omit or repeat them.
bool WalkShaderApply(MaterialRenderCursor& cursor, const ShaderApplyWalk& walk)
{
    bool sawFlags = false;
    bool sawBindings = false;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat(chunkId)) {
            return false;
        }
        bool ok = false;
        switch (chunkId) {
        case EndMarker:
            // A file must end at this marker. An inline node returns with bytes still ahead, which
            // belong to the enclosing list.
            if (walk.file) {
                return sawFlags && sawBindings && cursor.Remaining() == 0;
            }
            return true;
        case ids::Shader::PassesChunk:
            ok = cursor.ReadNoneOrExternalRef() && ReadPassList(cursor) && cursor.ReadNoneOrExternalRef() &&
                 ReadReferenceList(cursor);
            break;
        case ids::Shader::FlagsChunk:
            if (walk.file) {
                // The flags are the middle one of three words, so both branches consume 12 bytes
                // before the reference. Refusing a second chunk keeps it from overwriting the
                // first one's flags.
                ok = !sawFlags && cursor.SkipBytes(4) && cursor.ReadNat(walk.result->flags) && cursor.SkipBytes(4) &&
                     cursor.ReadNoneOrExternalRef() && cursor.SkipBytes(2);
            } else {
                ok = cursor.SkipBytes(12) && cursor.ReadNoneOrExternalRef() && cursor.SkipBytes(2);
            }
            sawFlags = true;
            break;
        case ids::ShaderApplyBase::Chunk(0x03):
            ok = cursor.SkipBytes(88);
            break;
        case ids::ShaderApply::BindingsChunk:
            // A second bindings chunk in a file would append its bitmaps to those already in
            // result.
            ok = !(walk.file && sawBindings) && ReadBindings(cursor, walk);
            sawBindings = true;
            break;
        case ids::ShaderApply::Chunk(0x04):
            ok = cursor.SkipBytes(4);
            break;
        case ids::ShaderApply::Chunk(0x08):
            ok = cursor.SkipBytes(8);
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

// This node has no chunk ids and no end marker, so its length follows entirely from its first
// word.
bool ReadSourceNode(MaterialRenderCursor& cursor)
{
    u32 word = 0;
    if (!cursor.ReadNat(word)) {
        return false;
    }
    // The top bit marks a versioned form, with the version in the other 31 bits. 0x80000003 is
    // version 3: a kind, three arrays and a string. Version 4 adds a reference list, versions
    // below 3 have no string, and anything above 5 is refused.
    if ((word & 0x80000000u) != 0) {
        const u32 version = word & 0x7FFFFFFFu;
        u32 kind = 0;
        if (version > 5 || !cursor.ReadNat(kind) || kind == 9 || !cursor.SkipNatArray() || !cursor.SkipNatArray16() ||
            !cursor.SkipNatArray()) {
            return false;
        }
        std::string text;
        if (version >= 3 && !cursor.ReadString(text)) {
            return false;
        }
        return version < 4 || ReadReferenceList(cursor);
    }
    // Without the top bit, the first word is itself held to a range: 0 to 50 except 9, which the
    // versioned form refuses as well. Two arrays complete the node.
    return word <= 50 && word != 9 && cursor.SkipNatArray() && cursor.SkipNatArray16();
}

// Skips the whole node, as callers need only the fact that it was present. Chunks read with
// SkipSizedChunk state their size, which must match exactly; the rest have a layout fixed by their
// id.
bool ReadWaterRenderNode(MaterialRenderCursor& cursor)
{
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat(chunkId)) {
            return false;
        }
        bool ok = false;
        switch (chunkId) {
        case EndMarker:
            return true;
        case ids::BitmapRender::Chunk(0x03):
            ok = cursor.SkipBytes(8);
            break;
        case ids::BitmapRender::Chunk(0x08):
            ok = cursor.SkipSizedChunk(8);
            break;
        case ids::BitmapRender::Chunk(0x0A):
        case ids::BitmapRender::Chunk(0x0D):
        case ids::BitmapRender::Chunk(0x0E):
            ok = cursor.SkipBytes(4);
            break;
        case ids::BitmapRender::Chunk(0x0B):
            ok = cursor.SkipBytes(8) && cursor.ReadNoneOrExternalRef() && cursor.SkipBytes(8);
            break;
        case ids::BitmapRender::Chunk(0x0C):
            ok = cursor.ReadNoneOrExternalRef();
            break;
        case ids::BitmapRenderWater::Chunk(0x05):
            ok = cursor.SkipSizedChunk(92);
            break;
        case ids::BitmapRenderWater::Chunk(0x06):
            ok = cursor.SkipSizedChunk(4);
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

// The source reference; `inlineSource` tells whether it was an inline node.
bool ReadSourceRef(MaterialRenderCursor& cursor, bool& inlineSource)
{
    // An absent or external source has no body here. Callers use inlineSource to tell whether a
    // render reference follows.
    Ref ref;
    if (!cursor.ReadNodeRef(ref)) {
        return false;
    }
    inlineSource = ref.kind == RefKind::Inline;
    return !inlineSource || (cursor.ExpectNat(SourceClassId) && ReadSourceNode(cursor));
}

// Expects renderClassId to start at zero and to be kept between calls. An absent reference leaves
// it unchanged, an external one fails, and an inline one must be a water render.
bool ReadRenderRef(MaterialRenderCursor& cursor, u32& renderClassId)
{
    Ref ref;
    if (!cursor.ReadNodeRef(ref) || ref.kind == RefKind::External) {
        return false;
    }
    if (ref.kind == RefKind::None) {
        return true;
    }
    if (!cursor.ExpectNat(BitmapRenderWaterClassId) || !ReadWaterRenderNode(cursor)) {
        return false;
    }
    // A class recorded by an earlier chunk must agree with this one.
    if (renderClassId != 0 && renderClassId != BitmapRenderWaterClassId) {
        return false;
    }
    renderClassId = BitmapRenderWaterClassId;
    return true;
}

// Looks up the pack's entry before reading, so that a file listed under another class is refused
// without loading its bytes. selected may already be set when a later check fails.
bool ReadPackBytes(const CPlugFilePack& pack, const std::string& path, u32 classId, std::string& selected,
                   std::vector<u8>& bytes)
{
    std::array<char, 512> buffer{};
    if (!pack.ResolveFileName(path.c_str(), buffer.data(), buffer.size())) {
        return false;
    }
    selected.assign(buffer.data());
    const CPlugFilePack::FileEntry* entry = pack.FindFile(selected);
    // The bound keeps every size within 32 bits.
    return entry != nullptr && entry->classId == classId && pack.ReadFile(selected, bytes, MaxAssetFileBytes) &&
           !bytes.empty();
}

}  // namespace shader_apply_detail

// The class id must have been consumed by the caller, as ReadModelParameters does. The default
// walk has file off.
bool ReadShaderApplyNode(MaterialRenderCursor& cursor)
{
    return shader_apply_detail::WalkShaderApply(cursor, shader_apply_detail::ShaderApplyWalk{});
}

// Reads the chunks in one fixed order up to and including the end marker. The first bitmap
// reference must be external and the sampler must have a name, because overrides are matched by
// it. The second reference may be absent.
bool ReadBitmapBindingNode(MaterialRenderCursor& cursor, BitmapBinding& binding)
{
    MaterialIdWords names;
    shader_apply_detail::Ref bitmap;
    u8 flag = 0;
    if (!cursor.ExpectNat(PlugIds::SamplerName::NameChunk) || !cursor.ReadIdString(names, binding.samplerName) ||
        binding.samplerName.empty() || !cursor.ReadNodeRef(bitmap) ||
        bitmap.kind != shader_apply_detail::RefKind::External || !cursor.SkipBytes(8)) {
        return false;
    }
    // Borrowed, not owned: the binding must be used while the cursor's reference table is alive.
    binding.bitmap = bitmap.external;
    // A flag of 1 announces 24 more bytes, 0 announces none, and other values fail.
    if (!cursor.ExpectNat(PlugIds::BitmapBindingBase::BitmapChunk) || !cursor.SkipBytes(4) || !cursor.ReadNoneOrExternalRef() ||
        !cursor.ReadByte(flag) || flag > 1 || (flag == 1 && !cursor.SkipBytes(24))) {
        return false;
    }
    return cursor.ExpectNat(PlugIds::BitmapBindingBase::WordChunk) && cursor.SkipBytes(4) && cursor.ExpectNat(PlugIds::BitmapBinding::LastChunk) &&
           cursor.SkipBytes(4) && cursor.ExpectNat(shader_apply_detail::EndMarker);
}

// Bitmaps are added to result as they are resolved, so a failure can leave it partly filled.
bool ReadShaderApplyFile(const u8* bytes, u32 size, const GbxReferenceTable& table, const CPlugFilePack& pack,
                         const std::string& plainPath, const SamplerOverrides& overrides, ShaderApplyResult& result)
{
    MaterialRenderCursor cursor(bytes, size, table);
    const shader_apply_detail::ShaderApplyWalk walk{&pack, &plainPath, &overrides, &result, true};
    try {
        return shader_apply_detail::WalkShaderApply(cursor, walk);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool LoadShaderApplyFile(const CPlugFilePack& pack, const std::string& plainPath, const SamplerOverrides& overrides,
                         std::string& selectedPath, ShaderApplyResult& result)
{
    try {
        std::string selected;
        std::vector<u8> bytes;
        u32 classId = 0;
        GbxReferenceTable table;
        if (!shader_apply_detail::ReadPackBytes(pack, plainPath, PlugIds::ShaderApply::ClassId, selected, bytes) ||
            !ParseGbxReferenceTable(bytes.data(), static_cast<u32>(bytes.size()), classId, table) ||
            classId != PlugIds::ShaderApply::ClassId) {
            return false;
        }
        // Reading into a local keeps the caller's result and selectedPath unchanged when the walk
        // fails halfway.
        ShaderApplyResult read;
        if (!ReadShaderApplyFile(bytes.data(), static_cast<u32>(bytes.size()), table, pack, plainPath, overrides,
                                 read)) {
            return false;
        }
        result = std::move(read);
        selectedPath = std::move(selected);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Resolves the reference against the path of the file that holds it, then reads the whole bitmap
// file to learn its render class. A bitmap without a water render still succeeds, with a class of
// 0; LoadMaterialModel decides whether one is required.
bool ResolveBitmap(const CPlugFilePack& pack, const GbxReferenceTable& table, const std::string& referencingPath,
                   const GbxExternalReference& reference, const std::string& samplerName,
                   MaterialRenderBitmapDefinition& bitmap)
{
    try {
        std::string plain;
        std::string selected;
        std::vector<u8> bytes;
        u32 renderClassId = 0;
        if (!ResolveGbxReferencePath(table, referencingPath, reference, plain) ||
            !shader_apply_detail::ReadPackBytes(pack, plain, PlugIds::Bitmap::ClassId, selected, bytes) ||
            !ReadBitmapFile(bytes.data(), static_cast<u32>(bytes.size()), renderClassId)) {
            return false;
        }
        // Assigned only after the file has passed, so a rejected bitmap leaves the caller's object
        // as it was.
        bitmap = MaterialRenderBitmapDefinition{samplerName, std::move(plain), std::move(selected), PlugIds::Bitmap::ClassId,
                                                renderClassId};
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ReadBitmapFile(const u8* bytes, u32 size, u32& renderClassId)
{
    u32 classId = 0;
    GbxReferenceTable table;
    // The class is checked here from the file's own header, in addition to the pack entry checked
    // by ReadPackBytes.
    if (bytes == nullptr || !ParseGbxReferenceTable(bytes, size, classId, table) || classId != PlugIds::Bitmap::ClassId) {
        return false;
    }
    MaterialRenderCursor cursor(bytes, size, table);
    // Collected over all chunks and handed out only at the end marker, so a failed read leaves
    // renderClassId untouched.
    u32 render = 0;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat(chunkId)) {
            return false;
        }
        bool ok = false;
        bool inlineSource = false;
        u32 count = 0;
        switch (chunkId) {
        case shader_apply_detail::EndMarker:
            if (cursor.Remaining() != 0) {
                return false;
            }
            renderClassId = render;
            return true;
        case PlugIds::Bitmap::Chunk(0x14):
        case PlugIds::Bitmap::Chunk(0x15):
            ok = shader_apply_detail::ReadSourceRef(cursor, inlineSource) && cursor.SkipBytes(24);
            break;
        case PlugIds::Bitmap::Chunk(0x18):
        case PlugIds::Bitmap::Chunk(0x22):
            // A render reference is present only behind an inline source. Reading one after an
            // external or absent source would take the next chunk's id for a reference.
            ok = shader_apply_detail::ReadSourceRef(cursor, inlineSource) && cursor.SkipBytes(24) &&
                 (!inlineSource || shader_apply_detail::ReadRenderRef(cursor, render));
            break;
        case PlugIds::Bitmap::Chunk(0x19):
        case PlugIds::Bitmap::Chunk(0x1B):
        case PlugIds::Bitmap::Chunk(0x1D):
        case PlugIds::Bitmap::Chunk(0x1F):
        case PlugIds::Bitmap::Chunk(0x21):
        case PlugIds::Bitmap::Chunk(0x23):
        case PlugIds::Bitmap::Chunk(0x24):
        case PlugIds::Bitmap::Chunk(0x2E):
            ok = cursor.SkipBytes(4);
            break;
        case PlugIds::Bitmap::Chunk(0x1C):
            ok = cursor.SkipBytes(20);
            break;
        case PlugIds::Bitmap::Chunk(0x1E):
            // Each element is 8 bytes, so a count of 3 skips 24.
            ok = cursor.ReadNat(count) && count <= shader_apply_detail::MaxList && cursor.SkipElements(count, 8);
            break;
        case PlugIds::Bitmap::Chunk(0x20):
            ok = cursor.SkipNatArray();
            break;
        case PlugIds::Bitmap::Chunk(0x25):
            ok = cursor.SkipBytes(24);
            break;
        case PlugIds::Bitmap::Chunk(0x28):
            ok = cursor.SkipBytes(8);
            break;
        case PlugIds::Bitmap::Chunk(0x30):
            // This chunk is an id with no payload, so the loop goes straight on to the next id.
            ok = true;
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

}  // namespace DodoFormat
