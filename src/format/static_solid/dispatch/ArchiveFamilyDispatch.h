#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"

namespace DodoFormat {

struct ArchiveChunkContext;

// Hands one chunk to the reader of its class's family. The chunk id
// 0xFFFFFFFF is accepted without reading; a class in no family fails.
bool DispatchArchiveChunk(const ArchiveFamilyReaderTable& readers, ArchiveChunkContext& context, u32 classId,
                          u32 chunkId);

}  // namespace DodoFormat
