/*
 * Tallies a parse in counters that stop at the 32-bit maximum and keeps the earliest failure,
 * identified by a nonzero class id.
 */
#include "format/static_solid/stream/ArchiveParseReport.h"

#include "format/archive/ids/PlugIds.h"
#include "format/static_solid/chunks/ArchiveClassTables.h"

#include <limits>

namespace DodoFormat {

void ArchiveParseReport::Increment(u32& counter)
{
    if (counter != std::numeric_limits<u32>::max()) {
        ++counter;
    }
}

void ArchiveParseReport::RecordFailure(u32 classId, u32 chunkId, u32 position, u32 inputConsumed)
{
    if (HasFailure()) {
        return;
    }
    failure_ = Failure{classId, chunkId, position, inputConsumed};
}

void ArchiveParseReport::CountNode(u32 classId)
{
    Increment(summary_.nodesParsed);
    if (IsArchiveTreeClass(classId)) {
        Increment(summary_.treeNodes);
    } else if (classId == PlugIds::Surface::ClassId) {
        Increment(summary_.surfaceNodes);
    }
}

void ArchiveParseReport::AddToTreeSum(u32 count)
{
    // Capping at the remaining room avoids wraparound: with treeSum 5 below the maximum, a count
    // of 8 adds 5.
    const u32 room = std::numeric_limits<u32>::max() - summary_.treeSum;
    summary_.treeSum += count < room ? count : room;
}

}  // namespace DodoFormat
