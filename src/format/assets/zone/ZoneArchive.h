#pragma once

#include "engine/core/Types.h"
#include "format/assets/zone/CollectionZoneRef.h"
#include "format/assets/zone/ZoneArchiveContent.h"

#include <string>

class CPlugFilePack;

namespace DodoFormat {

struct CollectionZoneRecord {
    CollectionZoneRef ref;
    ZoneArchiveContent content;
    // The content is valid only once loaded.
    bool loaded = false;
};

// Reads a flat or frontier zone file into the record; on failure the content
// stays reset and the record unloaded.
bool ReadZoneArchive(CollectionZoneRecord& record, const u8* bytes, u32 size, const CPlugFilePack* pack);

// The file name of the record's path up to ".TMZone"; false when the name
// is empty or does not fit the capacity (terminator included).
bool ZoneNameFromPath(const CollectionZoneRecord& record, std::string& name, u32 capacity);

}  // namespace DodoFormat
