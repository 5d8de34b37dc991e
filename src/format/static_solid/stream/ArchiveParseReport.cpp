#include "format/static_solid/stream/ArchiveParseReport.h"

#include "format/static_solid/chunks/StaticSolidClasses.h"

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
    if (StaticSolidClass::IsTree(classId)) {
        Increment(summary_.treeNodes);
    } else if (classId == StaticSolidClass::Surface) {
        Increment(summary_.surfaceNodes);
    }
}

void ArchiveParseReport::AddToTreeSum(u32 count)
{
    const u32 room = std::numeric_limits<u32>::max() - summary_.treeSum;
    summary_.treeSum += count < room ? count : room;
}

}  // namespace DodoFormat
