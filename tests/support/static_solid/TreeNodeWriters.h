#pragma once

#include "engine/core/Types.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "support/static_solid/StaticSolidNodeRefs.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace solidtest {

inline constexpr u32 TreeClass = 0x0904F000u;
inline constexpr u32 LodTreeClass = 0x09015000u;

// The rotation by rows, then the translation, as archives store a location.
using ArchiveLocation = std::array<float, 12>;

// The bit of a tree's flag word behind each state flag, in member order.
struct TreeFlagBit {
    bool CPlugTree::SFlags::*member;
    u32 bit;
};
std::span<const TreeFlagBit> TreeFlagBits();

// The flag word whose bits give these state flags.
u32 TreeFlagWord(const CPlugTree::SFlags& flags);

// Chunk 0x0904F006: ordinary children.
void WriteTreeChildren(StaticSolidFileWriter& writer, const std::vector<NodeRefWriter>& children);
// Chunk 0x09015002 of a level-of-detail tree: children with a word each.
void WriteTreeLodChildren(StaticSolidFileWriter& writer, const std::vector<NodeRefWriter>& children);
// Chunk 0x0904F00D: the tree's identifier, a name, without a second one.
void WriteTreeIdentifier(StaticSolidFileWriter& writer, std::string_view name);

struct TreeReferences {
    NodeRefWriter visual = NoNodeRef();
    NodeRefWriter shader = NoNodeRef();
    NodeRefWriter material = NoNodeRef();
    NodeRefWriter surface = NoNodeRef();
    NodeRefWriter fifth = NoNodeRef();
};
// Chunk 0x0904F014: all five references.
void WriteTreeReferences(StaticSolidFileWriter& writer, const TreeReferences& references);
// Chunk 0x0904F01A: the state flags as they are, with the location when
// they use one (which must then be given).
void WriteTreeState(StaticSolidFileWriter& writer, const CPlugTree::SFlags& flags,
                    const std::optional<ArchiveLocation>& location = std::nullopt);

void WriteArchiveLocation(gbxtest::ChunkWriter& body, const ArchiveLocation& location);

}  // namespace solidtest
