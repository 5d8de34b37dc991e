#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"
#include "format/archive/CMwIdArchiveCodec.h"
#include "format/archive/IdWordReader.h"

#include <span>
#include <string>
#include <string_view>

namespace DodoFormat {

// The byte cursor of a node archive's body, with the lookback table of its id
// words. A failed read leaves the cursor where it was. Copying a reader
// copies its id version and table, so a caller can read ahead on a copy.
class ArchiveByteReader : public ByteCursor {
public:
    static constexpr u32 MaxStringLength = 0x0FFFFFFFu;

    ArchiveByteReader() = default;

    // False when data is null with a non-zero size (the reader is then empty).
    bool Reset(const u8* data, u32 size, u32 tableLimit);

    bool ReadString(std::string& text) { return ByteCursor::ReadString(text, MaxStringLength); }
    bool ReadMwId(CMwIdArchiveCodec::Record& record) { return ids_.ReadRecord(*this, record); }

    // 0 until the first id word fixed it.
    u32 IdVersion() const { return ids_.Version(); }
    std::span<const std::string_view> IdTable() const { return ids_.Table(); }
    u32 IdTableLimit() const { return ids_.GetRules().maxTableSize; }

private:
    IdWordReader ids_;
};

}  // namespace DodoFormat
