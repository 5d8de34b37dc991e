/*
 * Answers fixed questions about class ids: their family, their parent, whether they are known and
 * whether they refuse unlisted chunks. The answers come from switches and range tests without
 * stored state. Only IsKnownArchiveClass applies RemapLegacyTreeId itself; the other lookups match
 * the id as given, so a foreign tree id must be remapped before them. The family and parent
 * switches are separate lists and do not cover the same classes.
 */
#include "format/static_solid/chunks/ArchiveClassTables.h"

#include "format/archive/ids/PlugIds.h"

namespace DodoFormat {

namespace archive_class_tables_detail {

// Matches whole ids, not neighbourhoods: 0x0A004000 and 0x0A009000 are Scene, but 0x0A005000 has
// no case and gives None.
ArchiveClassFamily FamilyOfArchiveClass(u32 classId)
{
    using F = ArchiveClassFamily;
    switch (classId) {
    case 0x03036000u:
    case 0x0304E000u:
    case 0x0304F000u:
    case 0x03050000u:
    case 0x03051000u:
    case 0x03052000u:
    case 0x03053000u:
    case 0x03054000u:
    case 0x03055000u:
    case 0x03056000u:
    case 0x03057000u:
        return F::BlockInfo;
    case 0x04005000u:
    case 0x04007000u:
    case 0x0900C000u:
    case 0x0900F000u:
    case 0x09010000u:
    case 0x0901E000u:
    case 0x0903B000u:
    case 0x09057000u:
    case 0x090A3000u:
        return F::PlugNode;
    case 0x0501A000u:
    case 0x0A030000u:
    case 0x0A029000u:
        return F::Tuning;
    case 0x0A010000u:
    case 0x0A015000u:
    case 0x0A039000u:
        return F::VehicleAuxiliary;
    case 0x05005000u:
    case 0x05006000u:
    case 0x05030000u:
    case 0x05031000u:
    case 0x08028000u:
    case 0x08029000u:
    case 0x0802B000u:
    case 0x08034000u:
    case 0x08037000u:
    case 0x0804C000u:
    case 0x0804D000u:
    case 0x08054000u:
    case 0x08055000u:
        return F::Track;
    case 0x0A003000u:
    case 0x0A004000u:
    case 0x0A009000u:
    case 0x0A00B000u:
    case 0x0A00E000u:
    case 0x0A011000u:
    case 0x0A014000u:
    case 0x0A02B000u:
    case 0x0A033000u:
    case 0x0A05E000u:
    case 0x0A062000u:
        return F::Scene;
    case 0x06003000u:
    case 0x06004000u:
    case 0x06005000u:
    case 0x0600C000u:
    case 0x0600D000u:
        return F::Item;
    case 0x09005000u:
        return F::Solid;
    case 0x09015000u:
    case 0x0904F000u:
    case 0x09062000u:
        return F::Tree;
    case 0x0903A000u:
    case 0x09079000u:
        return F::Material;
    case 0x09011000u:
    case 0x09087000u:
        return F::ParameterBlock;
    case 0x09012000u:
    case 0x09026000u:
    case 0x09067000u:
        return F::Auxiliary;
    case 0x090A2000u:
        return F::FileReference;
    default:
        return F::None;
    }
}

}  // namespace archive_class_tables_detail

ArchiveClassFamily ClassifyArchiveClassFamily(u32 classId, u32 chunkId)
{
    // For this class the chunk decides too: 0x090A2009 keeps the family, 0x090A200A gives None.
    // For other classes chunkId has no effect.
    if (classId == PlugIds::FileReferences::ClassId && (chunkId < 0x090A2000u || chunkId > 0x090A2009u)) {
        return ArchiveClassFamily::None;
    }
    return archive_class_tables_detail::FamilyOfArchiveClass(classId);
}

// Gives one step up, not the whole chain: 0x0A05E000 gives 0x0A011000, that gives 0x0A005000, and
// that has no case and gives 0. Zero means that no parent is listed. 0x06004000 and 0x0804C000
// give themselves, so a loop that climbs parents cannot rely on reaching zero.
u32 ArchiveParentClass(u32 classId)
{
    switch (classId) {
    case 0x03031000u:
    case 0x03036000u:
    case 0x0303C000u:
    case 0x05005000u:
    case 0x06003000u:
    case 0x0A004000u:
    case 0x0A010000u:
    case 0x0A014000u:
    case 0x0A015000u:
    case 0x0A030000u:
    case 0x0A033000u:
    case 0x0A039000u:
    case 0x0A062000u:
        return 0x01001000u;
    case 0x0304E000u:
    case 0x0304F000u:
    case 0x03050000u:
    case 0x03051000u:
    case 0x03052000u:
    case 0x03053000u:
    case 0x03054000u:
    case 0x03055000u:
    case 0x03056000u:
    case 0x03057000u:
        return 0x24005000u;
    case 0x0305D000u:
    case 0x0305E000u:
        return 0x2401C000u;
    case 0x04005000u:
    case 0x04007000u:
        return 0x04001000u;
    case 0x05006000u:
    case 0x0501A000u:
    case 0x05030000u:
        return 0x05002000u;
    case 0x05031000u:
        return 0x0501C000u;
    case 0x06004000u:
    case 0x06005000u:
        return 0x06004000u;
    case 0x0600C000u:
    case 0x0600D000u:
        return 0x0600B000u;
    case 0x08028000u:
    case 0x08034000u:
        return 0x08001000u;
    case 0x08029000u:
        return 0x01005000u;
    case 0x0802B000u:
        return 0x08033000u;
    case 0x08037000u:
        return 0x08036000u;
    case 0x0804C000u:
        return 0x0804C000u;
    case 0x0804D000u:
        return 0x0804B000u;
    case 0x08054000u:
        return 0x0804E000u;
    case 0x09005000u:
    case 0x0900C000u:
    case 0x0900F000u:
    case 0x09011000u:
    case 0x0903A000u:
    case 0x0904F000u:
    case 0x09056000u:
    case 0x09057000u:
    case 0x09067000u:
    case 0x09079000u:
        return 0x0902B000u;
    case 0x09010000u:
    case 0x0903B000u:
        return 0x0902C000u;
    case 0x09012000u:
        return 0x09047000u;
    case 0x09015000u:
    case 0x09062000u:
        return 0x0904F000u;
    case 0x0901E000u:
        return 0x0906A000u;
    case 0x09026000u:
        return 0x09004000u;
    case 0x0902F000u:
        return 0x09025000u;
    case 0x0A003000u:
        return 0x0A001000u;
    case 0x0A00B000u:
    case 0x0A00E000u:
        return 0x0A009000u;
    case 0x0A011000u:
        return 0x0A005000u;
    case 0x0A029000u:
        return 0x0A02E000u;
    case 0x0A02B000u:
        return 0x0A060000u;
    case 0x0A05E000u:
        return 0x0A011000u;
    default:
        return 0;
    }
}

bool IsKnownArchiveClass(u32 classId)
{
    using namespace archive_class_tables_detail;
    // Remapping first lets 0x2404F000 count as 0x0904F000. Any one of the three tests is enough:
    // 0x03031000 has no family but has a parent, and 0x090A3000 has a family but no parent.
    const u32 remapped = RemapLegacyTreeId(classId);
    return FamilyOfArchiveClass(remapped) != ArchiveClassFamily::None || remapped == PlugIds::BitmapSource::ClassId
        || ArchiveParentClass(remapped) != 0;
}

// Replaces the upper half with 0x0904 when the low half lies in 0xF000 to 0xF01A: 0x2404F01A
// becomes 0x0904F01A, while 0x2404F01B comes back unchanged. Ids whose top byte is already 0x09
// are kept, so a second call changes nothing.
u32 RemapLegacyTreeId(u32 id)
{
    const u32 low = id & 0xFFFFu;
    if ((id >> 24) == 0x09u || low < 0xF000u || low > 0xF01Au) {
        return id;
    }
    return 0x09040000u | low;
}

// Lists the same classes that FamilyOfArchiveClass puts in Material, ParameterBlock and Auxiliary.
// The list is kept by hand, so a class added to one of those families does not become strict by
// itself.
bool IsStrictArchiveClass(u32 classId)
{
    switch (classId) {
    case 0x09011000u:
    case 0x09012000u:
    case 0x09026000u:
    case 0x0903A000u:
    case 0x09067000u:
    case 0x09079000u:
    case 0x09087000u:
        return true;
    default:
        return false;
    }
}

bool RejectsUnlistedChunks(u32 classId)
{
    // 0x0804C000 is named here and not in the strict list, so it refuses unlisted chunks while
    // IsStrictArchiveClass stays false for it.
    return classId == 0x0804C000u || IsStrictArchiveClass(classId);
}

}  // namespace DodoFormat
