#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"
#include "format/archive/IdWordReader.h"

namespace DodoFormat {

// The cursor the collection body is read with: id words are stepped over
// without a lookback table, and version-1 words carry no text.
class CollectionBodyCursor : public ByteCursor {
public:
    CollectionBodyCursor();
    CollectionBodyCursor(const u8* data, u32 size, u32 position);

    const IdWordReader& Ids() const { return ids_; }

    bool SkipCollectionId();
    // A name id that may or may not carry its text (see the .cpp).
    bool SkipCollectionNameId();

private:
    IdWordReader ids_;
};

}  // namespace DodoFormat
