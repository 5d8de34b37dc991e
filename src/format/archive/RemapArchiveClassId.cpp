#include "format/archive/RemapArchiveClassId.h"

namespace DodoFormat {

u32 RemapArchiveClassId(u32 classId)
{
    switch (classId) {
    case 0x24003000u:
        return 0x03043000u;
    case 0x2400C000u:
        return 0x0305B000u;
    case 0x2401B000u:
        return 0x03092000u;
    case 0x2403C000u:
        return 0x0301B000u;
    case 0x2403F000u:
        return 0x03093000u;
    default:
        return classId;
    }
}

}  // namespace DodoFormat
