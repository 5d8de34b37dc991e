/*
 * Routes each chunk of a plug node to the reader for its class and reads nothing from the stream
 * itself. The result of that reader is returned unchanged, and a class without a case fails.
 */
#include "format/archive/ids/PlugIds.h"
#include "format/static_solid/dispatch/ArchiveChunkContext.h"
#include "format/static_solid/dispatch/ArchiveFamilyReaders.h"
#include "format/static_solid/families/PlugNodeReaders.h"

// The plug family: surfaces, geometries, visuals and index buffers, with a
// few classes that are only walked.

namespace DodoFormat {

bool ReadPlugNodeChunk(ArchiveChunkContext& context, u32 classId, u32 chunkId)
{
    // Only the stream reader is tested here, while the item, material and parameter block entry
    // points also require nodeRefReader.
    if (context.reader == nullptr) {
        return false;
    }
    switch (classId) {
    case 0x04005000u:
    case 0x04007000u:
        return ReadEngine04NodeChunk(context, classId, chunkId);
    case 0x0903B000u:
        // The chunk whose id equals the class id has a reader of its own; the other chunks of this
        // class are read as those of a visual.
        if (chunkId == 0x0903B000u) {
            return ReadClass0903B000Chunk(context, chunkId);
        }
        return ReadVisualChunk(context, classId, chunkId);
    case 0x0901E000u:
    case 0x09010000u:
        return ReadVisualChunk(context, classId, chunkId);
    case PlugIds::Surface::ClassId:
        return ReadSurfaceChunk(context, chunkId);
    case 0x0900F000u:
        return ReadSurfaceGeometryChunk(context, chunkId);
    case 0x09057000u:
        return ReadIndexBufferChunk(context, chunkId);
    case PlugIds::OptionalScene::ClassId:
        return ReadCountedNodeRefChunk(context, chunkId);
    default:
        return false;
    }
}

}  // namespace DodoFormat
