#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"
#include "format/archive/NodeReference.h"
#include "format/assets/material/MaterialIdWords.h"

#include <string>

namespace DodoFormat {

struct GbxExternalReference;
struct GbxReferenceTable;

// A bounded cursor over a render file's body. Inline nodes are read where
// they stand; there are no back references.
class MaterialRenderCursor : public ByteCursor {
public:
    enum class ERefKind { None, External, Inline };
    struct NodeRef {
        ERefKind kind = ERefKind::None;
        u32 index = 0;
        const GbxExternalReference* external = nullptr;
    };

    MaterialRenderCursor(const u8* data, u32 size, const GbxReferenceTable& table);

    const GbxReferenceTable& Table() const { return table_; }

    bool ReadNat(u32& value) { return ReadNat32(value); }
    bool SkipBytes(u64 count) { return count <= Remaining() && Skip(static_cast<u32>(count)); }
    bool SkipElements(u32 count, u32 elementSize) { return elementSize != 0 && ByteCursor::SkipElements(count, elementSize); }
    bool ReadByte(u8& value) { return ReadNat8(value); }
    bool ReadString(std::string& text);
    bool SkipNatArray();
    bool SkipNatArray16();
    // Inline nodes leave the cursor on their class id.
    bool ReadNodeRef(NodeRef& ref);
    bool ReadNoneOrExternalRef(NodeRef& ref);
    bool ReadNoneOrExternalRef();
    // The "SKIP" marker, then a size that must equal the one given, then the bytes.
    bool SkipSizedChunk(u32 size);
    bool ReadIdString(MaterialIdWords& ids, std::string& name) { return ids.Read(*this, &name); }
    bool SkipGpuFxList();
    bool ExpectNat(u32 expected) { return ExpectNat32(expected); }

private:
    bool SkipCountedElements(u32 elementSize);

    const GbxReferenceTable& table_;
};

}  // namespace DodoFormat
