/*
 * Points the reader at a new body and restarts its id state, so no lookback entry carries over
 * from an earlier one.
 */
#include "format/archive/ArchiveByteReader.h"

namespace DodoFormat {

bool ArchiveByteReader::Reset(const u8* data, u32 size, u32 tableLimit)
{
    IdWordReader::Rules rules;
    rules.maxTableSize = tableLimit;
    rules.maxTextLength = MaxStringLength;
    ids_ = IdWordReader(rules);
    const bool usable = data != nullptr || size == 0;
    // Assigns only the cursor part; ids_ keeps the value set above.
    static_cast<ByteCursor&>(*this) = usable ? ByteCursor(data, size) : ByteCursor();
    return usable;
}

}  // namespace DodoFormat
