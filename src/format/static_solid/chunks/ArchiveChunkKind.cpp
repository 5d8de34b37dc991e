/*
 * Decides whether a chunk id is known to the class of the node it appears in. ClassifyArchiveChunk
 * first answers the no-chunk id and one exception, then translates the chunk id with
 * ChunkIdAsTested and scans the ranges that KnownChunksOf gives for the class. The tables are
 * constant and nothing is kept between calls, so calls may come in any order.
 */
#include "format/static_solid/chunks/ArchiveChunkKind.h"

#include "format/archive/ids/PlugIds.h"
#include "format/assets/block_info/BlockSceneChunkIds.h"
#include "format/static_solid/chunks/ArchiveClassTables.h"

#include <span>

namespace DodoFormat {

namespace {

// A single id is written with first equal to last. The scan tests each range on its own and does
// not depend on the order of the rows.
struct KnownChunkRange {
    u32 first;
    u32 last;
};

// Rows of the table: the chunk ids (inclusive ranges) each class knows,
// its base classes' chunks included.
constexpr KnownChunkRange kChunks03036000[] = {{0x03036000u, 0x03036001u}, {0x03036003u, 0x03036005u}};
// Shared by several classes through the switch in KnownChunksOf, so a range added here reaches
// them all. The gap between the first two rows leaves 0x0301A008 unlisted.
constexpr KnownChunkRange kChunksBlockInfo[] = {
    {0x0301A006u, 0x0301A007u}, {0x0301A009u, 0x0301A00Bu}, {0x0304E000u, 0x0304E00Fu}};
// Repeats the rows of kChunksBlockInfo and adds one. Nothing links the copies, so a change to the
// shared rows has to be repeated here and in the next two tables.
constexpr KnownChunkRange kChunks03052000[] = {
    {0x0301A006u, 0x0301A007u}, {0x0301A009u, 0x0301A00Bu}, {0x0304E000u, 0x0304E00Fu}, {0x03052000u, 0x03052000u}};
constexpr KnownChunkRange kChunks03053000[] = {{0x0301A006u, 0x0301A007u}, {0x0301A009u, 0x0301A00Bu},
    {0x0304E000u, 0x0304E00Fu}, {0x03052000u, 0x03052000u}, {0x03053002u, 0x03053002u}};
// The last of three tables that each add a row to the one before: chunk 0x03052000 is known to all
// three classes, 0x03055000 to this one alone.
constexpr KnownChunkRange kChunks03055000[] = {{0x0301A006u, 0x0301A007u}, {0x0301A009u, 0x0301A00Bu},
    {0x0304E000u, 0x0304E00Fu}, {0x03052000u, 0x03052000u}, {0x03053002u, 0x03053002u}, {0x03055000u, 0x03055000u}};
constexpr KnownChunkRange kChunks04005000[] = {{0x04001000u, 0x04001009u}, {0x04005000u, 0x04005000u}};
constexpr KnownChunkRange kChunks04007000[] = {{0x04001000u, 0x04001009u}, {0x04007000u, 0x04007005u}};
constexpr KnownChunkRange kChunks0501A000[] = {{0x05002000u, 0x05002003u}, {0x0501A000u, 0x0501A001u}};
constexpr KnownChunkRange kChunks0A030000[] = {{0x0A030000u, 0x0A030000u}};
// The ends are hexadecimal, so the first range covers 0x6A, that is 106, chunk ids.
constexpr KnownChunkRange kChunks0A029000[] = {{0x0A029000u, 0x0A029069u}, {0x0A02E000u, 0x0A02E000u}};
constexpr KnownChunkRange kChunks05030000[] = {{0x05002000u, 0x05002003u}, {0x05030000u, 0x05030000u}};
constexpr KnownChunkRange kChunks05031000[] = {
    {0x05002000u, 0x05002003u}, {0x0500B000u, 0x0500B005u}, {0x05031000u, 0x05031003u}};
constexpr KnownChunkRange kChunks0A039000[] = {{0x0A039000u, 0x0A039014u}};
constexpr KnownChunkRange kChunks0A015000[] = {{0x0A015000u, 0x0A015000u}};
constexpr KnownChunkRange kChunks0A010000[] = {{0x0A010000u, 0x0A010005u}};
constexpr KnownChunkRange kChunks0A004000[] = {{0x0A004000u, 0x0A004004u}};
constexpr KnownChunkRange kChunks0A062000[] = {{0x0A062000u, 0x0A062005u}};
constexpr KnownChunkRange kChunks0A003000[] = {{0x0A001000u, 0x0A001006u}, {0x0A003000u, 0x0A003018u}};
// These three rows return in the tables of 0x0A00B000 and 0x0A00E000, each of which adds one chunk
// of its own.
constexpr KnownChunkRange kChunks0A009000[] = {
    {0x01001000u, 0x01001000u}, {0x0A005000u, 0x0A005004u}, {0x0A009000u, 0x0A009000u}};
constexpr KnownChunkRange kChunks0A00B000[] = {
    {0x01001000u, 0x01001000u}, {0x0A005000u, 0x0A005004u}, {0x0A009000u, 0x0A009000u}, {0x0A00B000u, 0x0A00B000u}};
constexpr KnownChunkRange kChunks0A00E000[] = {
    {0x01001000u, 0x01001000u}, {0x0A005000u, 0x0A005004u}, {0x0A009000u, 0x0A009000u}, {0x0A00E000u, 0x0A00E000u}};
constexpr KnownChunkRange kChunks0A011000[] = {
    {0x01001000u, 0x01001000u}, {0x0A005000u, 0x0A005004u}, {0x0A011000u, 0x0A011006u}};
// Holds every row of kChunks0A011000 plus four chunks of its own, so an extension of the
// 0x0A011000 range must be copied here and into kChunks0A02B000.
constexpr KnownChunkRange kChunks0A05E000[] = {
    {0x01001000u, 0x01001000u}, {0x0A005000u, 0x0A005004u}, {0x0A011000u, 0x0A011006u}, {0x0A05E000u, 0x0A05E003u}};
// ArchiveParentClass names 0x0A060000 as the parent, which accounts only for the last row. The
// tables are written out in full and not derived from the parent switch.
constexpr KnownChunkRange kChunks0A02B000[] = {{0x01001000u, 0x01001000u}, {0x0A005000u, 0x0A005004u},
    {0x0A011000u, 0x0A011006u}, {0x0A02B000u, 0x0A02B014u}, {0x0A060000u, 0x0A060000u}};
constexpr KnownChunkRange kChunks0A033000[] = {{0x0A033000u, 0x0A033002u}};
constexpr KnownChunkRange kChunks0A014000[] = {{0x0A00F000u, 0x0A00F002u}, {0x0A014000u, 0x0A014003u}};
constexpr KnownChunkRange kChunks05005000[] = {{0x05005000u, 0x05005002u}};
constexpr KnownChunkRange kChunks05006000[] = {{0x05002000u, 0x05002003u}, {0x05006000u, 0x05006001u}};
constexpr KnownChunkRange kChunks08028000[] = {{0x08001000u, 0x08001000u}, {0x08028000u, 0x08028001u}};
constexpr KnownChunkRange kChunks08037000[] = {{0x08037000u, 0x08037000u}};
constexpr KnownChunkRange kChunks08034000[] = {{0x08001000u, 0x08001000u}, {0x08034000u, 0x08034004u}};
constexpr KnownChunkRange kChunks0804C000[] = {{0x08001000u, 0x08001000u}, {0x0804C000u, 0x0804C001u}};
constexpr KnownChunkRange kChunks0804D000[] = {{0x0804C000u, 0x0804C000u}};
constexpr KnownChunkRange kChunks08055000[] = {{0x08001000u, 0x08001000u}, {0x08055000u, 0x08055000u}};
constexpr KnownChunkRange kChunks08054000[] = {{0x08001000u, 0x08001000u}, {0x08054000u, 0x08054000u}};
constexpr KnownChunkRange kChunks08029000[] = {{0x08029000u, 0x08029002u}, {0x0802A000u, 0x0802A003u}};
constexpr KnownChunkRange kChunks0802B000[] = {{0x0802B000u, 0x0802B000u}};
constexpr KnownChunkRange kChunks06004000[] = {{0x06004000u, 0x06004006u}};
constexpr KnownChunkRange kChunks0600C000[] = {{0x0600C000u, 0x0600C003u}};
constexpr KnownChunkRange kChunks06003000[] = {{0x06003000u, 0x06003011u}};
constexpr KnownChunkRange kChunks0600D000[] = {{0x0600B000u, 0x0600B000u}, {0x0600D000u, 0x0600D005u}};
constexpr KnownChunkRange kChunks09005000[] = {{0x09005000u, 0x09005012u}};
// The range 0x0904F000 to 0x0904F01A is the exact set of ids RemapLegacyTreeId can produce from a
// foreign id, so a translated chunk finds its row here and in the next two tables.
constexpr KnownChunkRange kChunks09062000[] = {
    {0x0904F000u, 0x0904F01Au}, {0x09050000u, 0x09050003u}, {0x09062000u, 0x09062004u}};
constexpr KnownChunkRange kChunks09015000[] = {
    {0x09015000u, 0x09015002u}, {0x0904F000u, 0x0904F01Au}, {0x09050000u, 0x09050003u}};
constexpr KnownChunkRange kChunks0904F000[] = {{0x0904F000u, 0x0904F01Au}, {0x09050000u, 0x09050003u}};
constexpr KnownChunkRange kChunks0901E000[] = {{0x09006000u, 0x0900600Eu}, {0x0900C000u, 0x0900C000u},
    {0x0902C000u, 0x0902C004u}, {0x0906A001u, 0x0906A001u}};
constexpr KnownChunkRange kChunks09010000[] = {
    {0x09006000u, 0x0900600Eu}, {0x09010005u, 0x09010006u}, {0x0902C000u, 0x0902C004u}};
constexpr KnownChunkRange kChunks0903B000[] = {
    {0x09006000u, 0x0900600Eu}, {0x0902C000u, 0x0902C004u}, {0x0903B000u, 0x0903B000u}};
constexpr KnownChunkRange kChunks0900C000[] = {{0x0900C000u, 0x0900C000u}};
constexpr KnownChunkRange kChunks0900F000[] = {{0x0900F000u, 0x0900F004u}};
constexpr KnownChunkRange kChunks09057000[] = {{0x09057000u, 0x09057000u}};
constexpr KnownChunkRange kChunks09079000[] = {{0x09079000u, 0x0907900Fu}};
// RejectsUnlistedChunks is true for this class, so the gaps carry meaning: 0x0903A005, 0x0903A00B
// and 0x0903A00E, for instance, are Unlisted. Joining the rows into one range would turn them into
// Known.
constexpr KnownChunkRange kChunks0903A000[] = {{0x0903A004u, 0x0903A004u}, {0x0903A006u, 0x0903A006u},
    {0x0903A00Au, 0x0903A00Au}, {0x0903A00Cu, 0x0903A00Du}, {0x0903A00Fu, 0x0903A00Fu}, {0x0903A011u, 0x0903A011u}};
// Another class for which RejectsUnlistedChunks holds. The third row runs from 0x1B to 0x25 and so
// covers 11 ids, while 0x09011026 and 0x09011027 stay out.
constexpr KnownChunkRange kChunks09011000[] = {{0x09011014u, 0x09011015u}, {0x09011018u, 0x09011019u},
    {0x0901101Bu, 0x09011025u}, {0x09011028u, 0x09011028u}, {0x0901102Eu, 0x0901102Eu}, {0x09011030u, 0x09011030u}};
constexpr KnownChunkRange kChunks09087000[] = {{0x09086003u, 0x09086003u}, {0x09086008u, 0x09086008u},
    {0x0908600Au, 0x0908600Eu}, {0x09087005u, 0x09087006u}};
// Rows come from three id blocks, 0x09002, 0x09004 and 0x09026, so a chunk's block alone does not
// tell which class is reading it.
constexpr KnownChunkRange kChunks09026000[] = {{0x0900200Eu, 0x0900200Eu}, {0x09002016u, 0x09002016u},
    {0x09004003u, 0x09004003u}, {0x09026002u, 0x09026002u}, {0x09026004u, 0x09026004u}, {0x09026008u, 0x09026008u}};
constexpr KnownChunkRange kChunks09067000[] = {{0x09067006u, 0x09067007u}, {0x0906700Au, 0x0906700Au}};
constexpr KnownChunkRange kChunks09012000[] = {{0x09012004u, 0x09012004u}, {0x09047007u, 0x09047007u},
    {0x09047009u, 0x09047009u}, {0x0907E008u, 0x0907E008u}};
constexpr KnownChunkRange kChunks090A3000[] = {{0x090A3000u, 0x090A3000u}};
// ClassifyArchiveClassFamily tests the same limits, 0x090A2000 to 0x090A2009, in its own code; the
// two places have to change together.
constexpr KnownChunkRange kChunks090A2000[] = {{0x090A2000u, 0x090A2009u}};

// Returns a view of a constant table, so nothing is copied and the span stays usable for the whole
// run. Class ids are matched exactly and not remapped here: a foreign-engine class id has to be
// translated before the lookup or it ends in the default case.
std::span<const KnownChunkRange> KnownChunksOf(u32 classId)
{
    switch (classId) {
    case 0x03036000u: return kChunks03036000;
    case 0x0304E000u:
    case 0x0304F000u:
    case 0x03050000u:
    case 0x03051000u:
    case 0x03054000u:
    case 0x03056000u:
    case 0x03057000u: return kChunksBlockInfo;
    case 0x03052000u: return kChunks03052000;
    case 0x03053000u: return kChunks03053000;
    case 0x03055000u: return kChunks03055000;
    case 0x04005000u: return kChunks04005000;
    case 0x04007000u: return kChunks04007000;
    case 0x0501A000u: return kChunks0501A000;
    case 0x0A030000u: return kChunks0A030000;
    case 0x0A029000u: return kChunks0A029000;
    case 0x05030000u: return kChunks05030000;
    case 0x05031000u: return kChunks05031000;
    case 0x0A039000u: return kChunks0A039000;
    case 0x0A015000u: return kChunks0A015000;
    case 0x0A010000u: return kChunks0A010000;
    case 0x0A004000u: return kChunks0A004000;
    case 0x0A062000u: return kChunks0A062000;
    case 0x0A003000u: return kChunks0A003000;
    case 0x0A009000u: return kChunks0A009000;
    case 0x0A00B000u: return kChunks0A00B000;
    case 0x0A00E000u: return kChunks0A00E000;
    case 0x0A011000u: return kChunks0A011000;
    case 0x0A05E000u: return kChunks0A05E000;
    case 0x0A02B000u: return kChunks0A02B000;
    case 0x0A033000u: return kChunks0A033000;
    case 0x0A014000u: return kChunks0A014000;
    case 0x05005000u: return kChunks05005000;
    case 0x05006000u: return kChunks05006000;
    case 0x08028000u: return kChunks08028000;
    case 0x08037000u: return kChunks08037000;
    case 0x08034000u: return kChunks08034000;
    case 0x0804C000u: return kChunks0804C000;
    case 0x0804D000u: return kChunks0804D000;
    case 0x08055000u: return kChunks08055000;
    case 0x08054000u: return kChunks08054000;
    case 0x08029000u: return kChunks08029000;
    case 0x0802B000u: return kChunks0802B000;
    // 0x06005000 has no table of its own and uses that of 0x06004000, its parent in
    // ArchiveParentClass.
    case 0x06004000u:
    case 0x06005000u: return kChunks06004000;
    case 0x0600C000u: return kChunks0600C000;
    case 0x06003000u: return kChunks06003000;
    case 0x0600D000u: return kChunks0600D000;
    case 0x09005000u: return kChunks09005000;
    case 0x09062000u: return kChunks09062000;
    case 0x09015000u: return kChunks09015000;
    case 0x0904F000u: return kChunks0904F000;
    case 0x0901E000u: return kChunks0901E000;
    case 0x09010000u: return kChunks09010000;
    case 0x0903B000u: return kChunks0903B000;
    case 0x0900C000u: return kChunks0900C000;
    case 0x0900F000u: return kChunks0900F000;
    case 0x09057000u: return kChunks09057000;
    case 0x09079000u: return kChunks09079000;
    case 0x0903A000u: return kChunks0903A000;
    case 0x09011000u: return kChunks09011000;
    case 0x09087000u: return kChunks09087000;
    case 0x09026000u: return kChunks09026000;
    case 0x09067000u: return kChunks09067000;
    case 0x09012000u: return kChunks09012000;
    case 0x090A3000u: return kChunks090A3000;
    case 0x090A2000u: return kChunks090A2000;
    // An empty span ends the scan at once, so a class without a table yields Unlisted and not an
    // error.
    default: return {};
    }
}

// The id a class tests: the tree and solid classes take foreign-engine ids
// of their own chunks as theirs.
u32 ChunkIdAsTested(u32 classId, u32 chunkId)
{
    // This branch returns, so a solid chunk id does not go on to the tree remap.
    if (classId == PlugIds::Solid::ClassId) {
        return RemapLegacySolidChunkId(chunkId);
    }
    if (IsArchiveTreeClass(classId)) {
        // A chunk 0x2404F005 becomes 0x0904F005 here and then falls inside the 0x0904F000 to
        // 0x0904F01A row of the tree tables.
        return RemapLegacyTreeId(chunkId);
    }
    return chunkId;
}

}  // namespace

ArchiveChunkKind ClassifyArchiveChunk(u32 classId, u32 chunkId)
{
    constexpr u32 noChunk = 0xFFFFFFFFu;
    // Answered before any class is looked at, so the result is None even for a class that has no
    // table.
    if (chunkId == noChunk) {
        return ArchiveChunkKind::None;
    }
    // The table of this class leaves out 0x03036002, so this test must come before the scan;
    // without it the id would fall between 0x03036001 and 0x03036003 and come out Unlisted. The
    // value 0x11 joins the known bit 0x01 with bit 4, 0x10, for the header in front of the body.
    if (classId == 0x03036000u && chunkId == 0x03036002u) {
        return ArchiveChunkKind::KnownAfterSkipHeader;
    }
    // Only the chunk id is translated; the table is picked with the class id as given.
    const u32 tested = ChunkIdAsTested(classId, chunkId);
    for (const KnownChunkRange& range : KnownChunksOf(classId)) {
        // Both ends count. For class 0x0304E000, chunk 0x0301A00B matches the second range, while
        // 0x0301A00C fails all three and leaves the loop as Unlisted.
        if (tested >= range.first && tested <= range.last) {
            return ArchiveChunkKind::Known;
        }
    }
    return ArchiveChunkKind::Unlisted;
}

}  // namespace DodoFormat
