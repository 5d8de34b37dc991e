#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// What one parse of a body saw, for diagnostics; nothing decides on it.
struct ArchiveParseSummary {
    bool headerRead = false;
    bool anyFeed = false;
    u32 referencedFeedCount = 0;
    u32 nodesParsed = 0;
    u32 treeNodes = 0;
    u32 surfaceNodes = 0;
    u32 surfaceGeometries = 0;
    u32 meshes = 0;
    u32 treeSum = 0;
};

class ArchiveParseReport {
public:
    struct Failure {
        u32 classId = 0;  // 0: none recorded
        u32 chunkId = 0;
        u32 position = 0;
        u32 inputConsumed = 0;
    };

    // Only the first failure is kept.
    void RecordFailure(u32 classId, u32 chunkId, u32 position, u32 inputConsumed);
    void MarkHeaderRead() { summary_.headerRead = true; }
    void CountNode(u32 classId);
    void CountSurfaceGeometry() { Increment(summary_.surfaceGeometries); }
    void CountMesh() { Increment(summary_.meshes); }
    void AddToTreeSum(u32 count);

    const Failure& FirstFailure() const { return failure_; }
    bool HasFailure() const { return failure_.classId != 0; }
    const ArchiveParseSummary& Counts() const { return summary_; }

private:
    static void Increment(u32& counter);

    Failure failure_;
    ArchiveParseSummary summary_;
};

}  // namespace DodoFormat
