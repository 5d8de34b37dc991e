#pragma once

#include "engine/core/Types.h"
#include "format/archive/CMwIdArchiveCodec.h"
#include "format/archive/GbxChunkMarkers.h"

#include <array>
#include <string>
#include <vector>

namespace DodoFormat {

class AssetGbxHeader;

// A bounded little-endian cursor over an uncompressed asset body. Copying it
// copies everything, so a copy can look ahead and be dropped or copied back.
class AssetGbxCursor {
public:
    static constexpr u32 NoneNodeIndex = 0xFFFFFFFFu;
    static constexpr u32 EndMarker = GbxChunkMarkers::End;
    static constexpr u32 SkipMarker = GbxChunkMarkers::Skip;
    static constexpr u32 UnitInfoClassId = 0x03036000u;

    const u8* data = nullptr;
    u32 size = 0;
    u32 position = 0;
    u32 idVersion = 0;
    u32 idVersionSeen = 0;
    std::vector<std::string> lookback;
    const AssetGbxHeader* header = nullptr;

    u32 Remaining() const { return position < size ? size - position : 0; }
    // The next u32 without consuming it.
    bool PeekNat32(u32& value) const;

    bool ReadNat32(u32* value);
    bool ReadNat32(u32& value) { return ReadNat32(&value); }
    bool ReadNat8(u32& value);
    bool ReadNat16(u32& value);
    bool ReadReal(float& value);
    bool ReadReals(std::array<float, 12>& values);
    bool Skip(u32 count);
    bool SkipSizedBlock();
    bool ReadString(std::string& text);
    // Keeps at most capacity - 1 characters; no buffer drops the text.
    bool ReadStringInto(std::string* text, u32 capacity);
    bool ReadStringExact(std::string& text, u32 capacity);

    bool SkipMwId();
    // A missing lookback entry gives an empty text, not a failure.
    bool ReadMwIdText(std::string* text, u32 capacity, u32* word);
    bool ReadMwIdRecord(DodoFormat::CMwIdArchiveCodec::Record& record);

    bool ReadNodeRef(u32& nodeIndex);
    // The reference, then an inline unit node when one follows.
    bool SkipNodeRef();
    bool SkipNodeRefArray();
    bool SkipNodeRefArrays();
    // The pack path of a reference to a block-info file, else empty.
    bool ReadDescriptorRefPath(std::string* path, u32 capacity);

private:
    enum class EIdTextMode { Skip, Text, Record };
    // The word after the version word, and whether it names a string that follows.
    bool ReadIdWord(u32& word);
    bool SkipInlineUnitAfterRef(u32 nodeIndex);
};

}  // namespace DodoFormat
