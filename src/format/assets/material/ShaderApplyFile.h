#pragma once

#include "engine/core/Types.h"
#include "engine/resources/material/MaterialRenderBitmapDefinition.h"

#include <string>
#include <vector>

class CPlugFilePack;

namespace DodoFormat {

class MaterialRenderCursor;
struct GbxExternalReference;
struct GbxReferenceTable;

struct ShaderApplyResult {
    u32 flags = 0;
    std::vector<MaterialRenderBitmapDefinition> bitmaps;
};

struct BitmapBinding {
    std::string samplerName;
    const GbxExternalReference* bitmap = nullptr;
};

using SamplerOverrides = std::vector<MaterialRenderBitmapDefinition>;

// Bitmaps whose sampler name matches an override are taken from it unread.
bool LoadShaderApplyFile(const CPlugFilePack& pack, const std::string& plainPath, const SamplerOverrides& overrides,
                         std::string& selectedPath, ShaderApplyResult& result);
bool ReadShaderApplyFile(const u8* bytes, u32 size, const GbxReferenceTable& table, const CPlugFilePack& pack,
                         const std::string& plainPath, const SamplerOverrides& overrides, ShaderApplyResult& result);
// A shader-apply node held inline (after its class id); validated, nothing kept.
bool ReadShaderApplyNode(MaterialRenderCursor& cursor);
// After the node's class id.
bool ReadBitmapBindingNode(MaterialRenderCursor& cursor, BitmapBinding& binding);
bool ResolveBitmap(const CPlugFilePack& pack, const GbxReferenceTable& table, const std::string& referencingPath,
                   const GbxExternalReference& reference, const std::string& samplerName,
                   MaterialRenderBitmapDefinition& bitmap);
bool ReadBitmapFile(const u8* bytes, u32 size, u32& renderClassId);

}  // namespace DodoFormat
