#pragma once

#include "engine/core/Types.h"

#include <string>
#include <vector>

namespace DodoFormat {

struct GbxExternalReference;
struct GbxReferenceTable;

// The names an id-string reader has met so far; one per reading function.
struct IdNameTable {
    u32 version = 0;
    std::vector<std::string> names;
};

// A bounded cursor over a render file's body. Inline nodes are read where
// they stand; there are no back references.
class MaterialRenderCursor {
public:
    enum class ERefKind { None, External, Inline };
    struct NodeRef {
        ERefKind kind = ERefKind::None;
        u32 index = 0;
        const GbxExternalReference* external = nullptr;
    };

    MaterialRenderCursor(const u8* data, u32 size, const GbxReferenceTable& table);

    const GbxReferenceTable& Table() const { return table_; }
    u32 Remaining() const { return position_ < size_ ? size_ - position_ : 0u; }

    bool ReadNat(u32& value);
    bool SkipBytes(u64 count);
    bool SkipElements(u32 count, u32 elementSize);
    bool ReadByte(u8& value);
    bool ReadString(std::string& text);
    bool SkipNatArray();
    bool SkipNatArray16();
    // Inline nodes leave the cursor on their class id.
    bool ReadNodeRef(NodeRef& ref);
    bool ReadNoneOrExternalRef(NodeRef& ref);
    bool ReadNoneOrExternalRef();
    bool SkipSizedChunk(u32 size);
    bool ReadIdString(IdNameTable& table, std::string& name);
    bool SkipGpuFxList();
    bool ExpectNat(u32 expected);

private:
    const u8* data_;
    u32 size_;
    u32 position_;
    const GbxReferenceTable& table_;
};

}  // namespace DodoFormat
