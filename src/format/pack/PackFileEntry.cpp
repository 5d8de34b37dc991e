/*
 * Derives an entry's storage properties from its flags and sizes on each call, with nothing
 * cached.
 */
#include "format/pack/PackFileEntry.h"

#include "format/pack/PackLayout.h"

namespace DodoFormat {

bool PackFileEntry::IsPlainFile() const
{
    return (flags & (PackLayout::FlagStoredClear | PackLayout::FlagArchiveNode)) == 0;
}

bool PackFileEntry::IsCompressed() const
{
    return (flags & PackLayout::FlagCompressedMask) != 0;
}

bool PackFileEntry::IsEncrypted() const
{
    // Encryption has no flag of its own: either special storage flag turns it off.
    return IsPlainFile();
}

bool PackFileEntry::IsArchiveNode() const
{
    return (flags & PackLayout::FlagArchiveNode) != 0;
}

u32 PackFileEntry::StoredSize() const
{
    return IsCompressed() ? compressedSize : size;
}

}  // namespace DodoFormat
