/*
 * Copies what a node needs from a pack entry, testing both name lengths before any field is
 * written.
 */
#include "format/static_solid/body/PackEntryDescription.h"

#include "format/pack/PackFileEntry.h"

#include <new>

namespace DodoFormat {

bool PackEntryDescription::Describe(const PackFileEntry& entry, u32 entryIndexValue, u32 nextIndexValue,
                                    std::string_view nameValue, std::string_view pathValue)
{
    if (nameValue.size() > MaxNameLength || pathValue.size() > MaxNameLength) {
        return false;
    }
    entryIndex = entryIndexValue;
    nextIndex = nextIndexValue;
    classId = entry.classId;
    relativeDataOffset = entry.offset;
    compressedSize = entry.compressedSize;
    uncompressedSize = entry.size;
    compressed = entry.IsCompressed();
    encrypted = entry.IsEncrypted();
    // The string copies may allocate. If one fails, the numeric fields already hold the new entry,
    // so the object must not be used after false.
    try {
        name.assign(nameValue);
        path.assign(pathValue);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace DodoFormat
