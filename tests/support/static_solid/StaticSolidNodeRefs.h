#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/StaticSolidFileWriter.h"

#include <functional>

namespace solidtest {

// The chunks of one node, written where the node is stored.
using NodeChunks = std::function<void(StaticSolidFileWriter&)>;

// Writes a node reference where a chunk layout has one: a plain index
// (none, a node read before, a file of the reference table) or a node
// stored inline, with its class word, chunks and end marker.
using NodeRefWriter = std::function<void(StaticSolidFileWriter&)>;

NodeRefWriter NoNodeRef();
NodeRefWriter NodeRefTo(u32 index);
NodeRefWriter InlineNodeRef(u32 index, u32 classId, NodeChunks chunks);

// A whole file: the root node's chunks and its end marker.
StaticSolidFile NodeFile(u32 rootClassId, const NodeChunks& chunks, u32 nodeCount = 1);

}  // namespace solidtest
