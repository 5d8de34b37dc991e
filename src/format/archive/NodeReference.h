#pragma once

#include "engine/core/Types.h"
#include "format/archive/ByteCursor.h"

#include <vector>

namespace DodoFormat {

struct GbxExternalReference;
struct GbxReferenceTable;

// The node index that names no node.
inline constexpr u32 NoneNodeIndex = 0xFFFFFFFFu;

// What a node index of a body names: nothing, a file of the reference table,
// or a node of the body itself (read where it first appears, a back
// reference afterwards).
struct NodeReference {
    enum class EKind : u8 { None, External, Internal };

    EKind kind = EKind::None;
    u32 index = NoneNodeIndex;
    // Set for external references.
    const GbxExternalReference* external = nullptr;

    bool IsNone() const { return kind == EKind::None; }
    bool IsExternal() const { return kind == EKind::External; }
    bool IsInternal() const { return kind == EKind::Internal; }
};

// What the index names; false for an index that is neither none nor 1 to
// the table's node count.
bool ClassifyNodeIndex(u32 index, const GbxReferenceTable& table, NodeReference& reference);

// A u32 node index, classified against the table. Moves nothing on failure.
bool ReadNodeReference(ByteCursor& cursor, const GbxReferenceTable& table, NodeReference& reference);

// The internal nodes a body has read so far, so that a node is read where it
// first appears and every later reference to it is a back reference.
class InternalNodeVisits {
public:
    // Room for the indices 1 to nodeCount; false when memory runs out.
    bool Reset(u32 nodeCount);
    // True the first time an index is visited, which marks it.
    bool FirstVisit(u32 index);
    bool Visited(u32 index) const { return index < visited_.size() && visited_[index] != 0; }

private:
    std::vector<u8> visited_;
};

}  // namespace DodoFormat
