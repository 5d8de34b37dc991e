#pragma once

#include "engine/core/Types.h"
#include "format/static_solid/archive/records/ArchiveVisualRecord.h"

#include <map>

namespace DodoFormat {

// A visual record under construction, overwritten by each vertex chunk.
struct PendingVisual {
    bool present = false;
    ArchiveVisualRecord record;
};

// What family readers carry from one chunk to a later one of the same body.
struct ArchiveFamilyState {
    // Lives as long as the stream; never cleared by the readers.
    PendingVisual pendingVisual;

    // The rest starts empty with every body.
    u32 vehicleGroupCount = 0;
    u32 vehicleGroupCountValid = 0;
    // Scene nodes: entries declared by one chunk for later chunks of the node.
    std::map<u32, u32> sceneEntryCounts;
    // Track nodes: track counts of sources, and the source of each track node.
    std::map<u32, u32> trackCounts;
    std::map<u32, u32> trackSources;

    void ClearForBody();
};

}  // namespace DodoFormat
