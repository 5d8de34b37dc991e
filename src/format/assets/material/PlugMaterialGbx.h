#pragma once

#include "engine/core/Types.h"
#include "engine/game/material/MaterialSurfaceDefinition.h"

#include <optional>
#include <vector>

namespace DodoFormat {

struct GbxExternalReference;
struct GbxReferenceTable;

inline constexpr u32 PlugMaterialClassId = 0x09079000u;

// The flags word a flags chunk leaves behind.
u32 NormalizeMaterialFlags(u32 value, u32 chunkId);

bool IsMaterialNodeRefChunk(u32 chunkId);
bool IsMaterialParameterListChunk(u32 chunkId);
bool MaterialListEntryHasExtraNodeRefs(u32 chunkId);
bool MaterialListHasTrailingNatArray(u32 chunkId);

// Walks a material body in place. Every primitive fails, instead of reading,
// when the bytes run out or a bound is broken.
class MaterialGbxCursor {
public:
    MaterialGbxCursor(const u8* data, u32 size, const GbxReferenceTable& table);

    // False when the visited table could not be allocated.
    bool IsValid() const { return valid_; }
    u32 Position() const { return position_; }
    u32 Remaining() const { return position_ < size_ ? size_ - position_ : 0u; }

    bool ReadNat(u32& value);
    // 0 when fewer than 4 bytes remain.
    u32 PeekNat() const;
    bool SkipBytes(u64 count);
    bool ReadByte(u8& value);
    bool SkipNat();
    bool SkipNatArray();
    bool SkipString();

    struct IdState {
        u32 version = 0;
        u32 stringCount = 0;
    };
    bool SkipIdWord(IdState& state);

    bool ReadNodeRef(bool& wasNone);
    bool SkipNodeRef();
    bool SkipNodeRefArray();
    bool ReadExternalNodeRef();
    bool SkipSkippableChunk();
    const GbxExternalReference* FindExternalReference(u32 nodeIndex) const;

    bool SkipMaterialCustomNode();
    bool SkipShaderApplyNode();
    bool SkipNode09012000();

private:
    bool SkipInlineNode(u32 classId);
    bool ExpectNat(u32 expected);

    const u8* data_;
    u32 size_;
    u32 position_;
    const GbxReferenceTable& table_;
    std::vector<u8> visited_;
    u32 depth_ = 0;
    bool valid_ = false;
};

// Validates a whole material file and folds its flags words; empty when the
// file is rejected. The surface id is the flags word's low byte.
std::optional<MaterialSurfaceDefinition> ParsePlugMaterialGbx(const u8* data, u32 size);

}  // namespace DodoFormat
