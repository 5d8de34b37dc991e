#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"

// The families whose chunks are not read yet accept none of them: a node of
// such a family fails at its first chunk and is rolled back, so no bytes are
// ever stepped over unread.

namespace DodoFormat {

bool ReadBlockInfoFamilyChunk(ArchiveChunkContext&, u32, u32) { return false; }
bool ReadPlugNodeChunk(ArchiveChunkContext&, u32, u32) { return false; }
bool ReadTuningNodeChunk(ArchiveChunkContext&, u32, u32) { return false; }
bool ReadVehicleAuxiliaryNodeChunk(ArchiveChunkContext&, u32, u32) { return false; }
bool ReadTrackFamilyChunk(ArchiveChunkContext&, u32, u32) { return false; }
bool ReadSceneNodeChunk(ArchiveChunkContext&, u32, u32) { return false; }
bool ReadItemFamilyChunk(ArchiveChunkContext&, u32, u32) { return false; }
bool ReadSolidNodeChunk(ArchiveChunkContext&, u32, u32) { return false; }
bool ReadTreeNodeChunk(ArchiveChunkContext&, u32, u32) { return false; }
bool ReadMaterialFamilyChunk(ArchiveChunkContext&, u32, u32) { return false; }
bool ReadParameterBlockChunk(ArchiveChunkContext&, u32, u32) { return false; }
bool ReadAuxiliaryNodeChunk(ArchiveChunkContext&, u32, u32) { return false; }
bool ReadFileReferenceChunk(ArchiveChunkContext&, u32, u32) { return false; }

}  // namespace DodoFormat
