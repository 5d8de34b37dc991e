/*
 * Maps five class ids to their current values by exact match; any other id, including an already
 * current one, comes back unchanged, so applying it twice gives the same result.
 */
#include "format/archive/RemapArchiveClassId.h"

#include "format/archive/ids/GameIds.h"

namespace DodoFormat {

u32 RemapArchiveClassId(u32 classId)
{
    switch (classId) {
    case 0x24003000u:
        return GameIds::Challenge::ClassId;
    case 0x2400C000u:
        return GameIds::ChallengeParameters::ClassId;
    case 0x2401B000u:
        return GameIds::Ghost::ClassId;
    case 0x2403C000u:
        return GameIds::CollectorList::ClassId;
    case 0x2403F000u:
        return GameIds::ReplayRecord::ClassId;
    default:
        return classId;
    }
}

}  // namespace DodoFormat
