/*
 * Builds a render definition by following a material from its own file to a model material, then
 * to a shader and that shader's bitmaps, all read from one pack. LoadMaterialRenderDefinition
 * opens the material, and ReadMaterialRenderChunks collects the inline custom material's bitmaps
 * and the model's path, then calls LoadMaterialModel at the end marker. The collected bitmaps act
 * as overrides, by sampler name, for those of the shader. An unlisted chunk, a leftover byte or a
 * failed lookup rejects the whole material, as does a shader without a water bitmap. Plain paths
 * serve to resolve further references; selected paths are what the pack reads.
 */
#include "format/assets/material/MaterialRenderDefinitionReader.h"

#include "format/archive/GbxReferenceTable.h"
#include "format/archive/ids/PlugIds.h"
#include "format/assets/AssetFileLimits.h"
#include "format/assets/material/MaterialRenderCursor.h"
#include "format/assets/material/PlugMaterialGbx.h"
#include "format/assets/material/ShaderApplyFile.h"
#include "format/pack/CPlugFilePack.h"
#include "format/archive/GbxChunkMarkers.h"

#include <array>
#include <new>
#include <vector>

namespace DodoFormat {

namespace material_render_detail {

using Ref = MaterialRenderCursor::NodeRef;
using RefKind = MaterialRenderCursor::ERefKind;

constexpr u32 EndMarker = GbxChunkMarkers::End;
// Cap on list counts taken from a file, so that a corrupt count fails before its loop starts.
constexpr u32 MaxList = 0x100000u;
constexpr u32 CustomMaterialClassId = PlugIds::CustomMaterial::ClassId;
// Largest device word that LoadMaterialModel prefers; it is compared with converted keys, not with
// the words as stored.
constexpr u32 HighestDeviceWord = 0x30004u;

// One entry of the model's list. An entry with a null external may be listed, but the load fails
// if it is the one chosen.
struct ModelParameter {
    u32 deviceKey = 0;
    const GbxExternalReference* external = nullptr;
};

// An empty file counts as a failure, so callers can parse the bytes without testing for size zero.
bool ReadFileBytes(const CPlugFilePack& pack, const std::string& path, std::vector<u8>& bytes)
{
    // The bound keeps every size within 32 bits.
    return pack.ReadFile(path, bytes, MaxAssetFileBytes) && !bytes.empty();
}

// Turns a plain path into the name the pack reads under. Callers keep both, because references
// inside the file are resolved against the plain one.
bool ResolveSelected(const CPlugFilePack& pack, const std::string& path, std::string& selected)
{
    std::array<char, 512> buffer{};
    if (!pack.ResolveFileName(path.c_str(), buffer.data(), buffer.size())) {
        return false;
    }
    selected.assign(buffer.data());
    return true;
}

// Reads an empty reference, a count, the entries and a closing array. The caller owns visited,
// which has one slot for each node index of the file.
bool ReadModelParameters(MaterialRenderCursor& cursor, std::vector<u8>& visited, std::vector<ModelParameter>& params)
{
    Ref ref;
    u32 count = 0;
    if (!cursor.ReadNodeRef(ref) || ref.kind != RefKind::None || !cursor.ReadNat(count) || count > MaxList) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        u32 key = 0;
        u32 kind = 0;
        if (!cursor.ReadNat(key) || !cursor.ReadNat(kind) || kind > 1 || !cursor.ReadNodeRef(ref)) {
            return false;
        }
        // An inline body stands only at the first reference to its index. If index 5 occurs twice,
        // the first entry reads a class id and a body and the second reads neither; reading a body
        // again would take the references that follow for a class id. Entries of kind 1 may not be
        // inline.
        if (ref.kind == RefKind::Inline) {
            if (kind == 1 || ref.index >= visited.size()) {
                return false;
            }
            if (visited[ref.index] == 0) {
                visited[ref.index] = 1;
                if (!cursor.ExpectNat(PlugIds::ShaderApply::ClassId) || !ReadShaderApplyNode(cursor)) {
                    return false;
                }
            }
        }
        // These two references are not kept, but must be read to reach the next entry. This
        // overload takes no argument, so ref still holds the entry's own reference below.
        if (!cursor.ReadNoneOrExternalRef() || !cursor.ReadNoneOrExternalRef()) {
            return false;
        }
        // The key's low half moves up and its two top bytes swap into the low half: a stored
        // 0x04000003 becomes 0x00030004.
        params.push_back(ModelParameter{MaterialDeviceKey(key), ref.external});
    }
    return cursor.SkipNatArray();
}

}  // namespace material_render_detail

// Stops just behind the node's own end marker, so that the enclosing chunk loop can go on. Bitmaps
// are appended as they are read, which leaves a partial list in definition on failure.
bool ReadMaterialCustomNode(MaterialRenderCursor& cursor, const CPlugFilePack& pack, const std::string& plainPath,
                            MaterialRenderDefinition& definition)
{
    // One object serves every id in the node, across its chunks, so what one read leaves in it is
    // there for the next.
    MaterialIdWords names;
    std::string name;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat(chunkId)) {
            return false;
        }
        bool ok = false;
        u32 count = 0;
        switch (chunkId) {
        case material_render_detail::EndMarker:
            return true;
        case PlugIds::CustomMaterial::NatArrayChunk:
            ok = cursor.SkipNatArray();
            break;
        case PlugIds::CustomMaterial::BitmapsChunk:
            // Each bitmap file is opened here, so one that cannot be resolved rejects the material
            // even if the shader has no sampler of that name.
            ok = cursor.ReadNat(count) && count <= material_render_detail::MaxList;
            for (u32 i = 0; ok && i < count; ++i) {
                material_render_detail::Ref ref;
                MaterialRenderBitmapDefinition bitmap;
                ok = cursor.ReadIdString(names, name) && cursor.SkipBytes(4) && cursor.ReadNodeRef(ref) &&
                     ref.kind == material_render_detail::RefKind::External &&
                     ResolveBitmap(pack, cursor.Table(), plainPath, *ref.external, name, bitmap) &&
                     definition.AppendBitmap(std::move(bitmap));
            }
            break;
        case PlugIds::CustomMaterial::GpuFxChunk:
            ok = cursor.SkipGpuFxList() && cursor.SkipGpuFxList();
            break;
        case PlugIds::CustomMaterial::FlaggedNamesChunk:
            ok = cursor.ReadNat(count) && count <= material_render_detail::MaxList;
            for (u32 i = 0; ok && i < count; ++i) {
                u32 flag = 0;
                ok = cursor.ReadIdString(names, name) && cursor.ReadNat(flag) && flag <= 1;
            }
            break;
        case PlugIds::CustomMaterial::FlaggedBlockChunk: {
            u32 flags = 0;
            // Bit 0 sets the length: flags of 3 are followed by 16 bytes, flags of 2 by 12.
            ok = cursor.ReadNat(flags) && cursor.SkipBytes((flags & 1u) != 0 ? 16u : 12u);
            break;
        }
        case PlugIds::CustomMaterial::SkippableChunk:
            // Here count is a length in bytes, limited by what remains and not by MaxList.
            ok = cursor.ExpectNat(GbxChunkMarkers::Skip) && cursor.ReadNat(count) && cursor.SkipBytes(count);
            break;
        case PlugIds::CustomMaterial::SkippableWordChunk:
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

bool ReadMaterialRenderChunks(const u8* bytes, u32 size, const GbxReferenceTable& table, const CPlugFilePack& pack,
                              const std::string& plainPath, MaterialRenderDefinition& definition)
{
    MaterialRenderCursor cursor(bytes, size, table);
    bool sawCustom = false;
    bool sawModel = false;
    std::string modelPlain;
    std::string modelSelected;
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat(chunkId)) {
            return false;
        }
        material_render_detail::Ref ref;
        bool ok = false;
        switch (chunkId) {
        case material_render_detail::EndMarker:
            // The model waits until here because its overrides must be complete, whichever of the
            // two chunks came first.
            return cursor.Remaining() == 0 && sawCustom && sawModel &&
                   LoadMaterialModel(pack, modelPlain, modelSelected, definition);
        case PlugIds::Material::ShaderChunk:
            ok = cursor.ReadNoneOrExternalRef();
            break;
        case PlugIds::Material::CustomMaterialChunk:
            // Testing sawCustom first rejects a second custom material before its bitmaps could be
            // appended to the first one's.
            ok = !sawCustom && cursor.ReadNodeRef(ref) && ref.kind == material_render_detail::RefKind::Inline &&
                 cursor.ExpectNat(material_render_detail::CustomMaterialClassId) &&
                 ReadMaterialCustomNode(cursor, pack, plainPath, definition);
            sawCustom = true;
            break;
        case PlugIds::Material::ModelChunk:
            ok = !sawModel && cursor.ReadNodeRef(ref) && ref.kind == material_render_detail::RefKind::External &&
                 ResolveGbxReferencePath(table, plainPath, *ref.external, modelPlain) &&
                 material_render_detail::ResolveSelected(pack, modelPlain, modelSelected);
            sawModel = true;
            break;
        case PlugIds::Material::FlagsChunkV3:
        case PlugIds::Material::WordChunk:
            ok = cursor.SkipBytes(4);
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

// Chooses one shader from the model's entries and completes the definition, which is written only
// after the last check has passed.
bool LoadMaterialModel(const CPlugFilePack& pack, const std::string& modelPlainPath,
                       const std::string& modelSelectedPath, MaterialRenderDefinition& definition)
{
    std::vector<u8> bytes;
    u32 classId = 0;
    GbxReferenceTable table;
    if (!material_render_detail::ReadFileBytes(pack, modelSelectedPath, bytes) ||
        !ParseGbxReferenceTable(bytes.data(), static_cast<u32>(bytes.size()), classId, table) ||
        classId != PlugIds::Material::ClassId) {
        return false;
    }
    // The extra slot makes the node count itself a valid index: with 4 nodes, indexes 0 to 4 fit.
    std::vector<u8> visited(static_cast<std::size_t>(table.nodeCount) + 1u, 0);
    std::vector<material_render_detail::ModelParameter> params;
    bool sawParams = false;
    MaterialRenderCursor cursor(bytes.data(), static_cast<u32>(bytes.size()), table);
    for (;;) {
        u32 chunkId = 0;
        if (!cursor.ReadNat(chunkId)) {
            return false;
        }
        if (chunkId == material_render_detail::EndMarker) {
            break;
        }
        bool ok = false;
        switch (chunkId) {
        case PlugIds::Material::ShaderChunk:
        case PlugIds::Material::CustomMaterialChunk:
            ok = cursor.ReadNoneOrExternalRef();
            break;
        case PlugIds::Material::FlagsChunkV3:
        case PlugIds::Material::WordChunk:
            ok = cursor.SkipBytes(4);
            break;
        case PlugIds::Material::ModelChunk:
            ok = !sawParams && material_render_detail::ReadModelParameters(cursor, visited, params);
            sawParams = true;
            break;
        default:
            ok = false;
            break;
        }
        if (!ok) {
            return false;
        }
    }
    // Without the test for an empty list, size() - 1 below would wrap to a huge index.
    if (cursor.Remaining() != 0 || !sawParams || params.empty()) {
        return false;
    }
    // Must come before ReplaceBitmaps, which puts the shader's list in place of these.
    const SamplerOverrides overrides = definition.Bitmaps();
    // Searches from the back for the last entry within the limit: keys 0x20000, 0x30004 and
    // 0x40000 give index 1. Entry 0 is taken without a test when all later ones are too high.
    std::size_t chosen = params.size() - 1;
    while (chosen > 0 && params[chosen].deviceKey > material_render_detail::HighestDeviceWord) {
        --chosen;
    }
    const material_render_detail::ModelParameter& parameter = params[chosen];
    std::string shaderPlain;
    std::string shaderSelected;
    ShaderApplyResult shader;
    // The mask looks at bits 22 and 23 and wants only bit 23 set: 0x800000 passes, 0xC00000 and 0
    // do not.
    if (parameter.external == nullptr ||
        !ResolveGbxReferencePath(table, modelPlainPath, *parameter.external, shaderPlain) ||
        !LoadShaderApplyFile(pack, shaderPlain, overrides, shaderSelected, shader) ||
        (shader.flags & 0xC00000u) != 0x800000u) {
        return false;
    }
    // One water bitmap is enough, and it may come from an override as well as from the shader.
    bool water = false;
    for (const MaterialRenderBitmapDefinition& bitmap : shader.bitmaps) {
        water = water || bitmap.renderClassId == PlugIds::BitmapRenderWater::ClassId;
    }
    if (!water) {
        return false;
    }
    definition.SetMaterialModelPaths(modelPlainPath, modelSelectedPath);
    definition.SetShaderPaths(shaderPlain, shaderSelected);
    definition.SetShaderFlags(shader.flags);
    definition.SetShaderRenderDeviceWord(parameter.deviceKey);
    definition.ReplaceBitmaps(std::move(shader.bitmaps));
    return true;
}

std::optional<MaterialRenderDefinition> LoadMaterialRenderDefinition(const CPlugFilePack& pack, const char* plainPath)
{
    if (plainPath == nullptr || plainPath[0] == '\0') {
        return std::nullopt;
    }
    // The readers called below for the material and the model do not catch allocation failures
    // themselves, so this handler turns them into an empty result.
    try {
        const std::string plain(plainPath);
        std::string selected;
        std::vector<u8> bytes;
        u32 classId = 0;
        GbxReferenceTable table;
        if (!material_render_detail::ResolveSelected(pack, plain, selected) ||
            !material_render_detail::ReadFileBytes(pack, selected, bytes) ||
            !ParseGbxReferenceTable(bytes.data(), static_cast<u32>(bytes.size()), classId, table) ||
            classId != PlugIds::Material::ClassId) {
            return std::nullopt;
        }
        // A local object, so that a definition left half filled by a failed read never reaches the
        // caller.
        MaterialRenderDefinition definition;
        definition.SetMaterialPaths(plain, selected);
        if (!ReadMaterialRenderChunks(bytes.data(), static_cast<u32>(bytes.size()), table, pack, plain, definition)) {
            return std::nullopt;
        }
        return definition;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace DodoFormat
