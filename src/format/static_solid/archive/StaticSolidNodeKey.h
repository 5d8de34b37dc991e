#pragma once

#include "engine/core/Types.h"

namespace DodoFormat {

// Node indices inside a GBX body: both of these mean "no node".
inline constexpr u32 NoArchiveNode = 0xFFFFFFFFu;
inline constexpr u32 NoArchiveNodeAlternative = 0xFFFFFFFEu;

constexpr bool IsArchiveNodeIndex(u32 index)
{
    return index != NoArchiveNode && index != NoArchiveNodeAlternative;
}

// Names one node of a static-solid archive: the file (its position in the
// archive's node list) and the node inside that file's body.
struct StaticSolidNodeKey {
    u32 archiveNodeIndex = InvalidEngineIndex;
    u32 nodeRefIndex = NoArchiveNode;

    constexpr bool IsValid() const
    {
        return archiveNodeIndex != InvalidEngineIndex && IsArchiveNodeIndex(nodeRefIndex);
    }

    friend constexpr bool operator==(const StaticSolidNodeKey&, const StaticSolidNodeKey&) = default;
};

}  // namespace DodoFormat
