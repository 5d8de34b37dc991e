#pragma once

#include "engine/core/Types.h"
#include "engine/resources/material/MaterialRenderDefinition.h"

#include <optional>
#include <string>

class CPlugFilePack;

namespace DodoFormat {

class MaterialRenderCursor;
struct GbxReferenceTable;

// The render-device word of a model parameter from its stored key word.
constexpr u32 MaterialDeviceKey(u32 word)
{
    return (word << 16) | ((word >> 8) & 0xFF00u) | (word >> 24);
}

// The render of a material built from a custom material and a model whose
// shader draws water; none for every other material.
std::optional<MaterialRenderDefinition> LoadMaterialRenderDefinition(const CPlugFilePack& pack, const char* plainPath);

bool ReadMaterialRenderChunks(const u8* bytes, u32 size, const GbxReferenceTable& table, const CPlugFilePack& pack,
                              const std::string& plainPath, MaterialRenderDefinition& definition);
// After the node's class id.
bool ReadMaterialCustomNode(MaterialRenderCursor& cursor, const CPlugFilePack& pack, const std::string& plainPath,
                            MaterialRenderDefinition& definition);
bool LoadMaterialModel(const CPlugFilePack& pack, const std::string& modelPlainPath,
                       const std::string& modelSelectedPath, MaterialRenderDefinition& definition);

}  // namespace DodoFormat
