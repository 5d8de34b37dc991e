#pragma once

#include "engine/core/Types.h"
#include "format/archive/ChunkTable.h"
#include "format/static_solid/chunks/ArchiveClassTables.h"

#include <array>
#include <cstddef>

namespace DodoFormat {

struct ArchiveChunkContext;

// A family reader consumes the body of one chunk of a node of its family
// and returns true, or fails the node. A chunk id it does not know fails.
using ArchiveFamilyReader = bool (*)(ArchiveChunkContext& context, u32 classId, u32 chunkId);
// One reader per family, in family order; family 0 has none.
using ArchiveFamilyReaderTable = std::array<ArchiveFamilyReader, ArchiveClassFamilyCount>;

// The readers of this system's families.
const ArchiveFamilyReaderTable& StaticSolidFamilyReaders();

// A family reader lists the chunks of its classes once, in a chunk table over
// the chunk context, and hands each chunk to its handler; the stream walks
// the chunk list itself, so a reader only looks its chunk up.
template <std::size_t Count>
bool ReadListedChunk(const ChunkTable<ArchiveChunkContext, Count>& chunks, ArchiveChunkContext& context, u32 chunkId)
{
    const ChunkHandler<ArchiveChunkContext>* handler = chunks.Find(chunkId);
    return handler != nullptr && handler->read(context, chunkId);
}

bool ReadBlockInfoFamilyChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadPlugNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadTuningNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadVehicleAuxiliaryNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadTrackFamilyChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadSceneNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadItemFamilyChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadSolidNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadTreeNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadMaterialFamilyChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadParameterBlockChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadAuxiliaryNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);
bool ReadFileReferenceChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId);

}  // namespace DodoFormat
