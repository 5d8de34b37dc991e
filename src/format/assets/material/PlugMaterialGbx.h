#pragma once

#include "engine/core/Types.h"
#include "engine/resources/material/MaterialSurfaceDefinition.h"
#include "format/archive/ByteCursor.h"
#include "format/archive/GbxReferenceTable.h"
#include "format/archive/NodeReference.h"
#include "format/assets/material/MaterialIdWords.h"

#include <optional>
#include <vector>

namespace DodoFormat {


// The flags word a flags chunk leaves behind.
u32 NormalizeMaterialFlags(u32 value, u32 chunkId);

bool IsMaterialNodeRefChunk(u32 chunkId);
bool IsMaterialParameterListChunk(u32 chunkId);
bool MaterialListEntryHasExtraNodeRefs(u32 chunkId);
bool MaterialListHasTrailingNatArray(u32 chunkId);

// Walks a material body in place. Every primitive fails, instead of reading,
// when the bytes run out or a bound is broken. An internal node is read where
// it is first referenced; later references to it are back references.
class MaterialGbxCursor : public ByteCursor {
public:
    MaterialGbxCursor(const u8* data, u32 size, const GbxReferenceTable& table);

    // False when the visited table could not be allocated.
    bool IsValid() const { return valid_; }
    u32 Position() const { return Offset(); }

    bool ReadNat(u32& value) { return ReadNat32(value); }
    // 0 when fewer than 4 bytes remain.
    u32 PeekNat() const;
    bool SkipBytes(u64 count) { return count <= Remaining() && Skip(static_cast<u32>(count)); }
    bool ReadByte(u8& value) { return ReadNat8(value); }
    bool SkipNat() { return Skip(4); }
    bool SkipNatArray();
    bool SkipString();
    bool SkipIdWord(MaterialIdWords& ids) { return ids.Read(*this, nullptr); }

    bool ReadNodeRef(bool& wasNone);
    bool SkipNodeRef();
    bool SkipNodeRefArray();
    bool ReadExternalNodeRef();
    bool SkipSkippableChunk() { return SkipMarkedChunk(); }
    const GbxExternalReference* FindExternalReference(u32 nodeIndex) const { return table_.FindExternal(nodeIndex); }

    bool SkipMaterialCustomNode();
    bool SkipShaderApplyNode();
    bool SkipBitmapBindingNode();

private:
    bool SkipInlineNode(u32 classId);

    const GbxReferenceTable& table_;
    InternalNodeVisits visits_;
    u32 depth_ = 0;
    bool valid_ = false;
};

// Validates a whole material file and folds its flags words; empty when the
// file is rejected. The surface id is the flags word's low byte.
std::optional<MaterialSurfaceDefinition> ParsePlugMaterialGbx(const u8* data, u32 size);

}  // namespace DodoFormat
