/*
 * Turns each file-reference chunk into one record of the archive. ReadFileReferenceChunk prepares
 * the key, ParseFileReferenceChunk fills the record from a layout chosen by the chunk id, and
 * StoreFileReferenceRecord looks up the file behind reference B and adds the record to the pool.
 * Parsing needs the reader, id table and node-reference reader; the archive, folders and reference
 * table are optional and only affect what is stored.
 */
#include "format/archive/ids/PlugIds.h"
#include "format/static_solid/archive/StaticSolidArchive.h"
#include "format/static_solid/body/ArchiveBodyReader.h"
#include "format/static_solid/body/PackEntryDescription.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/ArchiveChunkFields.h"
#include "format/static_solid/loading/StaticSolidDependencies.h"
#include "format/static_solid/stream/ArchiveMwIdTable.h"
#include "format/static_solid/stream/ArchiveNodeRefTable.h"

#include <new>

// File-reference trees: each chunk is one entry naming a tree, its display
// modes and a node that may live in another file of the pack.

namespace DodoFormat {

namespace file_reference_reader_detail {

namespace Ids = PlugIds::FileReferences;

// Offsets at which the layout changes. ParseFileReferenceChunk compares against them by order, so
// later layouts inherit the fields of earlier ones.
constexpr u32 kWordsOnlyChunk = Ids::FirstEntryChunk + 1;
constexpr u32 kFirstModeWordsChunk = Ids::FirstEntryChunk + 6;
constexpr u32 kFirstLastWordChunk = Ids::FirstEntryChunk + 8;
constexpr u32 kCollisionModeChunk = Ids::FirstEntryChunk + 9;
constexpr u32 kModeWordIndex = 5;

bool IsPaddedHeaderChunk(u32 chunkId)
{
    return chunkId == Ids::FirstEntryChunk + 4 || chunkId == Ids::FirstEntryChunk + 5;
}

// An unused word, then word 5.
bool ReadModeWord(ArchiveBodyReader& reader, ArchiveFileReferenceRecord& record)
{
    return reader.Skip(4) && reader.ReadU32(record.modeWords[kModeWordIndex]);
}

bool ParseFileReferenceChunk(ArchiveChunkContext& context, u32 chunkId, ArchiveFileReferenceRecord& record)
{
    ArchiveBodyReader& reader = *context.reader;
    if (chunkId < Ids::FirstEntryChunk || chunkId > Ids::LastEntryChunk) {
        return false;
    }
    // This layout is two words long, so the id and both references keep their defaults.
    if (chunkId == kWordsOnlyChunk) {
        return ReadModeWord(reader, record);
    }
    u32 a = 0;
    // In chunks 4 and 5 an extra word sits between the id and reference A.
    if (!ReadArchiveMwIdInto(*context.idTable, reader, &record.id)
        || (IsPaddedHeaderChunk(chunkId) && !reader.Skip(4)) || !ReadChunkNodeRef(context, a)) {
        return false;
    }
    record.referenceA = {record.key.archiveNodeIndex, a};
    u32 b = 0;
    // The second reference of this layout is read to get past it but not kept, so referenceB stays
    // at its default.
    if (chunkId == Ids::FirstEntryChunk) {
        return ReadChunkNodeRef(context, b) && ReadModeWord(reader, record);
    }
    if (!ReadChunkNodeRef(context, b)) {
        return false;
    }
    record.referenceB = {record.key.archiveNodeIndex, b};
    if (chunkId < kFirstModeWordsChunk) {
        return ReadModeWord(reader, record);
    }
    // From offset 6 on the whole array of mode words is stored, not just word 5. Offsets 6 and 7
    // end there, 8 adds lastWord, and 9 adds lastWord and then collisionMode.
    for (u32& word : record.modeWords) {
        if (!reader.ReadU32(word)) {
            return false;
        }
    }
    return (chunkId < kFirstLastWordChunk || reader.ReadU32(record.lastWord))
        && (chunkId != kCollisionModeChunk || reader.ReadU32(record.collisionMode));
}

// The record joins pool 11, with the file it names when reference B is a
// named external reference that resolves.
bool StoreFileReferenceRecord(ArchiveChunkContext& context, ArchiveFileReferenceRecord& record)
{
    // Without an archive the chunk has still been walked, which counts as success.
    if (context.archive == nullptr) {
        return true;
    }
    const u32 b = record.referenceB.nodeRefIndex;
    const ArchiveNodeRefSlot* slot = context.nodeRefs != nullptr ? context.nodeRefs->Slot(b) : nullptr;
    // A reference that is not external, has no name or does not resolve is no error: the record is
    // added without path and name.
    if (slot != nullptr && slot->present && slot->external && !slot->name.empty() && context.folders != nullptr) {
        try {
            ResolvedExternalPath resolved;
            if (ResolveExternalRefPath(*context.folders, context.archive->Pack(), context.nodeRefs->ExportSlot(b),
                                       resolved)) {
                // A name over the limit fails the chunk instead of being cut short.
                if (resolved.assetPath.size() > PackEntryDescription::MaxNameLength
                    || resolved.packFileName.size() > PackEntryDescription::MaxNameLength) {
                    return false;
                }
                record.path = resolved.assetPath;
                record.name = resolved.packFileName;
            }
        } catch (const std::bad_alloc&) {
            // Running out of memory in the lookup becomes a failed chunk, not an exception passed
            // to the caller.
            return false;
        }
    }
    return context.PoolWriter().Add<ArchivePool::FileReferences>(record);
}

}  // namespace file_reference_reader_detail

bool ReadFileReferenceChunk(ArchiveChunkContext& context, u32, u32 chunkId)
{
    using namespace file_reference_reader_detail;
    if (context.reader == nullptr || context.idTable == nullptr || context.nodeRefReader == nullptr) {
        return false;
    }
    ArchiveFileReferenceRecord record;
    // The key must be set before parsing, which copies its archiveNodeIndex into the references.
    // Storing comes last, so a chunk that fails to parse adds no record.
    record.key = context.PoolWriter().Key(context.currentNodeIndex);
    record.chunkId = chunkId;
    return ParseFileReferenceChunk(context, chunkId, record) && StoreFileReferenceRecord(context, record);
}

}  // namespace DodoFormat
