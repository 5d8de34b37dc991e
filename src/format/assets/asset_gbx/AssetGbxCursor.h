#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"
#include "format/archive/CMwIdArchiveCodec.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/IdWordReader.h"
#include "format/archive/NodeReference.h"
#include "format/archive/ids/GameIds.h"

#include <string>

namespace DodoFormat {

class AssetGbxHeader;

// The cursor of the installed-asset readers over an uncompressed body, with
// the lookback table of its id words and the head that resolves its node
// references. Every read either succeeds or moves nothing. Copying a cursor
// copies everything, so a copy can look ahead and be dropped or copied back.
class AssetGbxCursor : public ByteCursor {
public:
    static constexpr u32 NoneNodeIndex = DodoFormat::NoneNodeIndex;
    static constexpr u32 EndMarker = GbxChunkMarkers::End;
    static constexpr u32 SkipMarker = GbxChunkMarkers::Skip;
    // The one node class that may stand inline behind any reference.
    static constexpr u32 UnitInfoClassId = GameIds::BlockUnitInfo::ClassId;

    AssetGbxCursor() = default;
    AssetGbxCursor(const u8* data, u32 size, u32 position, const AssetGbxHeader* header = nullptr)
        : ByteCursor(data, size, position), header_(header)
    {
    }
    // At the header's body offset.
    AssetGbxCursor(const u8* data, u32 size, const AssetGbxHeader& header);

    const AssetGbxHeader* Header() const { return header_; }
    const IdWordReader& Ids() const { return ids_; }

    using ByteCursor::ReadNat16;
    using ByteCursor::ReadNat32;
    using ByteCursor::ReadNat8;
    bool ReadNat32(u32* value) { return value != nullptr && ReadNat32(*value); }
    bool ReadNat8(u32& value);
    bool ReadNat16(u32& value);
    // Keeps at most capacity - 1 characters; no buffer drops the text.
    bool ReadStringInto(std::string* text, u32 capacity);
    bool ReadStringExact(std::string& text, u32 capacity);

    bool SkipMwId() { return ReadMwIdText(nullptr, 0, nullptr); }
    // A lookback word whose entry is missing gives an empty text, not a failure.
    bool ReadMwIdText(std::string* text, u32 capacity, u32* word);
    bool ReadMwIdRecord(CMwIdArchiveCodec::Record& record) { return ids_.ReadRecord(*this, record); }

    bool ReadNodeRef(u32& nodeIndex) { return ReadNat32(nodeIndex); }
    // The reference, then an inline unit node when one follows.
    bool SkipNodeRef();
    bool SkipNodeRefArray();
    bool SkipNodeRefArrays();
    // The pack path of a reference to a block-info file, else empty.
    bool ReadDescriptorRefPath(std::string* path, u32 capacity);

private:
    bool SkipInlineUnitAfterRef(u32 nodeIndex);
    bool SkipNodeRefs(u32 count);
    // Runs a read that is made of several reads; on failure nothing moves.
    template <typename Read>
    bool Whole(Read&& read);

    IdWordReader ids_;
    const AssetGbxHeader* header_ = nullptr;
};

}  // namespace DodoFormat
