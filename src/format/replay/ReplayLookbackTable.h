#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"

#include <string_view>
#include <vector>

namespace DodoFormat {

// The id words of a replay body with their per-body string table. Unlike
// other archives, a word of 1 to 3 before any id is always a version word,
// and only version 3 is read. The texts point into the cursor's bytes,
// which must outlive the table.
class ReplayLookbackTable {
public:
    static constexpr u32 MaxEntries = 4096;
    static constexpr u32 MaxTextLength = 0x200000;

    struct Entry {
        u32 idWord = 0;
        // Empty for ids that carry no text.
        std::string_view text;
    };

    // Reads one id word, and the new text it introduces. Moves nothing on failure.
    bool Read(ByteCursor& cursor, Entry& entry);

    u32 Version() const { return version_; }
    u32 EntryCount() const { return static_cast<u32>(entries_.size()); }

private:
    u32 version_ = 3;
    std::vector<Entry> entries_;
};

}  // namespace DodoFormat
