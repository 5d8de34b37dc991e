#pragma once

#include "engine/core/Types.h"
#include "format/archive/CMwIdArchiveCodec.h"

#include <string>
#include <vector>

namespace DodoFormat {

// A bounded little-endian cursor over an archive body, with the lookback
// table of its id words. A failed read leaves the cursor where it was.
// Copying a reader copies its id version and table, so a caller can read
// ahead on a copy.
class ArchiveByteReader {
public:
    static constexpr u32 MaxStringLength = 0x0FFFFFFFu;

    ArchiveByteReader() = default;

    // False when data is null with a non-zero size (the reader is then empty).
    bool Reset(const u8* data, u32 size, u32 tableLimit);

    bool Seek(u32 offset);
    u32 Offset() const { return offset_; }
    u32 Size() const { return size_; }
    u32 Remaining() const { return offset_ < size_ ? size_ - offset_ : 0; }

    bool ReadNat8(u8& value);
    bool ReadNat32(u32& value);
    // The binary32 with the stored bits.
    bool ReadReal(float& value);
    bool Skip(u32 count);
    bool ReadString(std::string& text);
    bool ReadMwId(DodoFormat::CMwIdArchiveCodec::Record& record);

    // 0 until the first id word fixed it.
    u32 IdVersion() const { return idVersion_; }
    const std::vector<std::string>& IdTable() const { return idTable_; }
    u32 IdTableLimit() const { return idTableLimit_; }

private:
    bool ReadMwIdAfterVersion(u32 word, DodoFormat::CMwIdArchiveCodec::Record& record);

    const u8* data_ = nullptr;
    u32 size_ = 0;
    u32 offset_ = 0;
    u32 idVersion_ = 0;
    u32 idTableLimit_ = 0;
    std::vector<std::string> idTable_;
};

}  // namespace DodoFormat
