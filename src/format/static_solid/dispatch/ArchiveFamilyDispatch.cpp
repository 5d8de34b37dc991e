/*
 * Binds each chunk family to its reader and sends chunks there: the class and chunk ids give a
 * family, whose number indexes the table.
 */
#include "format/static_solid/dispatch/ArchiveFamilyDispatch.h"

namespace DodoFormat {

const ArchiveFamilyReaderTable& StaticSolidFamilyReaders()
{
    // The enum value is the index, so entries must stay in ArchiveClassFamily order: Track is 5
    // and finds ReadTrackFamilyChunk. Slot 0 is null, which makes DispatchArchiveChunk fail a
    // chunk of family None.
    static constexpr ArchiveFamilyReaderTable readers = {
        nullptr,
        &ReadBlockInfoFamilyChunk,
        &ReadPlugNodeChunk,
        &ReadTuningNodeChunk,
        &ReadVehicleAuxiliaryNodeChunk,
        &ReadTrackFamilyChunk,
        &ReadSceneNodeChunk,
        &ReadItemFamilyChunk,
        &ReadSolidNodeChunk,
        &ReadTreeNodeChunk,
        &ReadMaterialFamilyChunk,
        &ReadParameterBlockChunk,
        &ReadAuxiliaryNodeChunk,
        &ReadFileReferenceChunk,
    };
    return readers;
}

bool DispatchArchiveChunk(const ArchiveFamilyReaderTable& readers, ArchiveChunkContext& context, u32 classId,
                          u32 chunkId)
{
    constexpr u32 noChunk = 0xFFFFFFFFu;
    if (chunkId == noChunk) {
        return true;
    }
    const ArchiveFamilyReader reader = readers[static_cast<u32>(ClassifyArchiveClassFamily(classId, chunkId))];
    return reader != nullptr && reader(context, classId, chunkId);
}

}  // namespace DodoFormat
