#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// The little cursor the collection body is read with: id words are skipped
// without a lookback table.
struct CollectionBodyCursor {
    const u8* data = nullptr;
    u32 size = 0;
    u32 position = 0;
    u32 idVersion = 0;
    bool idVersionSeen = false;

    u32 Remaining() const { return position < size ? size - position : 0u; }
    bool ReadNat32(u32& value);
    bool ReadReal(float& value);
    bool Skip(u32 count);
    bool SkipSizedBlock();
    bool SkipCollectionId();
    // A name id that may or may not carry its text (see the .cpp).
    bool SkipCollectionNameId();
};

}  // namespace DodoFormat
