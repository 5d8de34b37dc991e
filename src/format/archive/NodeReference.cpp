/*
 * Sorts node indices into none, external or internal by means of the reference table, and records
 * which indices were visited. Reset must size that record before FirstVisit can accept an index;
 * if its allocation fails, every visit is refused.
 */
#include "format/archive/NodeReference.h"

#include "format/archive/GbxReferenceTable.h"

#include <new>

namespace DodoFormat {

bool ClassifyNodeIndex(u32 index, const GbxReferenceTable& table, NodeReference& reference)
{
    if (index == NoneNodeIndex) {
        reference = NodeReference{};
        return true;
    }
    if (index == 0 || index > table.nodeCount) {
        return false;
    }
    const GbxExternalReference* external = table.FindExternal(index);
    reference.kind = external != nullptr ? NodeReference::EKind::External : NodeReference::EKind::Internal;
    reference.index = index;
    reference.external = external;
    return true;
}

bool ReadNodeReference(ByteCursor& cursor, const GbxReferenceTable& table, NodeReference& reference)
{
    u32 index = 0;
    // Peeking leaves the cursor in place when the index is rejected; the word is skipped once it
    // is accepted.
    if (!cursor.PeekNat32(index) || !ClassifyNodeIndex(index, table, reference)) {
        return false;
    }
    cursor.Skip(4);
    return true;
}

bool InternalNodeVisits::Reset(u32 nodeCount)
{
    try {
        // One slot more than the node count, so 5 nodes make indices 1 to 5 usable directly.
        visited_.assign(static_cast<std::size_t>(nodeCount) + 1u, 0);
    } catch (const std::bad_alloc&) {
        visited_.clear();
        return false;
    }
    return true;
}

bool InternalNodeVisits::FirstVisit(u32 index)
{
    if (index >= visited_.size() || visited_[index] != 0) {
        return false;
    }
    visited_[index] = 1;
    return true;
}

}  // namespace DodoFormat
