/*
 * Reads the chunks of materials through id predicates and a switch, and those of custom materials
 * through a table. A flags word is normalised for its chunk version, turned into a surface
 * definition and added to the Materials pool under the key of the current node. The rest is read
 * only to get past it, with counts bounded and some flag words checked on the way. The chunk id
 * also selects the entry layout of a parameter list, so it is passed down to the helpers.
 */
#include "engine/resources/material/MaterialSurfaceDefinitionFormatAccess.h"
#include "format/archive/ids/PlugIds.h"
#include "format/assets/material/PlugMaterialGbx.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/stream/StaticSolidArchiveStreamInterfaces.h"

// Materials and custom materials: walked, except that each flags word of a
// material records the node's surface material in pool 8.

namespace DodoFormat {

namespace material_node_reader_detail {

namespace F = ArchiveFields;
namespace Ids = PlugIds::Material;
namespace Custom = PlugIds::CustomMaterial;

// The entry kind of an inline parameter list that refers outside it.
constexpr u32 kExternalEntry = 1;
// Chunk 0x0903A011 wraps exactly one word in its "SKIP" block.
constexpr u32 kWordBlockSize = 4;

// A none index or one that names an external file of this body.
bool ReadExternalReference(ArchiveChunkContext& context)
{
    u32 index = 0;
    // The index is dropped; the read only has to succeed and move the stream on.
    return context.nodeRefReader->ReadParsedNodeRef(index);
}

// A reference to a parameter node or, for none, the list inline.
bool ReadMaterialParameterList(ArchiveChunkContext& context, u32 chunkId)
{
    u32 reference = 0;
    if (!ReadChunkNodeRef(context, reference)) {
        return false;
    }
    // With a real reference the chunk ends here, even for the ids that otherwise have a trailing
    // array after the list.
    if (reference != NoArchiveNode) {
        return true;
    }
    u32 count = 0;
    if (!ReadChunkCount(context, MaxArchiveLongCount, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        u32 kind = 0;
        u32 node = 0;
        // An entry starts with a word that is dropped and then its kind. Kind 0 is followed by a
        // node reference and kind 1 by an external one; a kind of 2 or more fails, as no layout is
        // known for it.
        if (!context.reader->Skip(4) || !context.reader->ReadU32(kind) || kind > kExternalEntry) {
            return false;
        }
        if (kind == kExternalEntry ? !ReadExternalReference(context) : !ReadChunkNodeRef(context, node)) {
            return false;
        }
        // This depends on the chunk id and not on the kind, so in such a chunk an entry of kind 1
        // holds three external references in a row.
        if (MaterialListEntryHasExtraNodeRefs(chunkId)
            && (!ReadExternalReference(context) || !ReadExternalReference(context))) {
            return false;
        }
    }
    return !MaterialListHasTrailingNatArray(chunkId) || WalkChunkField(context, F::LongCountedWords);
}

bool AppendArchiveMaterialRecord(ArchiveChunkContext& context, const MaterialSurfaceDefinition& surface)
{
    // A walk without an archive has no pool to fill and still counts as a success.
    if (context.archive == nullptr) {
        return true;
    }
    ArchiveMaterialRecord record;
    record.key = context.PoolWriter().Key(context.currentNodeIndex);
    record.definition.material.surface = surface;
    return context.PoolWriter().Add<ArchivePool::Materials>(record);
}

bool ReadMaterialFlags(ArchiveChunkContext& context, u32 chunkId)
{
    u32 flags = 0;
    // Three chunk versions share this handler, and the id tells NormalizeMaterialFlags which one
    // the word came from. If the read fails, no record is added.
    return context.reader->ReadU32(flags)
        && AppendArchiveMaterialRecord(
            context, MaterialSurfaceDefinitionFormatAccess::FromMaterialFlags(NormalizeMaterialFlags(flags, chunkId)));
}

// The predicates run before the switch, so an id that one of them accepts reaches neither the
// cases nor the range test in the default branch.
bool ReadMaterialChunk(ArchiveChunkContext& context, u32 chunkId)
{
    if (IsMaterialNodeRefChunk(chunkId)) {
        return WalkChunk<F::NodeRef>(context, chunkId);
    }
    if (IsMaterialParameterListChunk(chunkId)) {
        return ReadMaterialParameterList(context, chunkId);
    }
    switch (chunkId) {
    case Ids::FlagsChunk:
    case Ids::FlagsChunkV2:
    case Ids::FlagsChunkV3:
        return ReadMaterialFlags(context, chunkId);
    case Ids::WordChunk:
        return context.reader->Skip(4);
    // An id between ClassId and WordChunk succeeds without a byte being read; one outside that
    // range fails.
    default:
        // The other chunks of the class carry nothing.
        return chunkId >= Ids::ClassId && chunkId <= Ids::WordChunk;
    }
}

// A flag word that must be 0 or 1.
bool SkipFlagWord(ArchiveChunkContext& context)
{
    u32 flag = 0;
    return context.reader->ReadU32(flag) && flag <= 1;
}

bool ReadBitmaps(ArchiveChunkContext& context, u32)
{
    u32 count = 0;
    if (!ReadChunkCount(context, MaxArchiveListCount, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        // WalkChunk serves here to walk one entry and not a whole chunk, so it is given 0 in place
        // of a chunk id.
        if (!WalkChunk<F::Id, F::Bytes(4), F::NodeRef>(context, 0)) {
            return false;
        }
    }
    return true;
}

// Entries of an id, rows and columns, a flag, then rows x columns words.
bool ReadRegisterTable(ArchiveChunkContext& context)
{
    u32 count = 0;
    if (!ReadChunkCount(context, MaxArchiveListCount, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        u32 rows = 0;
        u32 columns = 0;
        if (!WalkChunkField(context, F::Id) || !ReadChunkCount(context, MaxArchiveListCount, rows)
            || !ReadChunkCount(context, MaxArchiveListCount, columns) || !SkipFlagWord(context)) {
            return false;
        }
        // The product is formed in 64 bits because it could wrap in 32: 65536 rows by 65536
        // columns would give 0 cells and skip nothing. Here it gives 0x100000000, which the next
        // test rejects before the cast back to u32.
        const u64 cells = static_cast<u64>(rows) * columns;
        if (cells > 0xFFFFFFFFu || !context.reader->SkipArray(static_cast<u32>(cells), 4)) {
            return false;
        }
    }
    return true;
}

bool ReadRegisterTables(ArchiveChunkContext& context, u32)
{
    // The two tables lie back to back, each with its own count, and the second is read only if the
    // first was read whole.
    return ReadRegisterTable(context) && ReadRegisterTable(context);
}

bool ReadFlaggedNames(ArchiveChunkContext& context, u32)
{
    u32 count = 0;
    if (!ReadChunkCount(context, MaxArchiveListCount, count)) {
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!WalkChunkField(context, F::Id) || !SkipFlagWord(context)) {
            return false;
        }
    }
    return true;
}

bool ReadFlaggedBlock(ArchiveChunkContext& context, u32)
{
    u32 mask = 0;
    // Only bit 0 of the mask changes the length: a mask of 2 makes a chunk of 16 bytes, a mask of
    // 3 one of 20.
    return context.reader->ReadU32(mask) && context.reader->Skip(12) && context.reader->Skip((mask & 1u) != 0 ? 4 : 0);
}

// The lambdas fit SkipChunkMarkedBlock to the handler signature. Its second argument is a block
// size, so the chunk id must not be passed on to it.
constexpr auto kCustomMaterialChunks = MakeChunkTable<ArchiveChunkContext>({
    {Custom::NatArrayChunk, WalkChunk<F::CountedWords>},
    {Custom::BitmapsChunk, ReadBitmaps},
    {Custom::GpuFxChunk, ReadRegisterTables},
    {Custom::FlaggedNamesChunk, ReadFlaggedNames},
    {Custom::FlaggedBlockChunk, ReadFlaggedBlock},
    {Custom::SkippableChunk, [](ArchiveChunkContext& context, u32) { return SkipChunkMarkedBlock(context); }},
    {Custom::SkippableWordChunk,
     [](ArchiveChunkContext& context, u32) { return SkipChunkMarkedBlock(context, kWordBlockSize); }},
});

}  // namespace material_node_reader_detail

bool ReadMaterialFamilyChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    using namespace material_node_reader_detail;
    if (context.reader == nullptr || context.nodeRefReader == nullptr) {
        return false;
    }
    if (classId == Custom::ClassId) {
        // Only custom materials require the id table; their bitmap, register and name entries
        // contain ids.
        return context.idTable != nullptr && ReadListedChunk(kCustomMaterialChunks, context, chunkId);
    }
    return classId == Ids::ClassId && ReadMaterialChunk(context, chunkId);
}

}  // namespace DodoFormat
