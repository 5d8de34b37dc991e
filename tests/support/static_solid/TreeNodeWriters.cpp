/*
 * Writes the chunks of tree nodes: children, identifier, references and state. Children and
 * references arrive as callables, which are run in place, so whole subtrees nest inside the chunk
 * that lists them. TreeFlagBits is the one table that ties state flags to bits, and WriteTreeState
 * decides from the resulting word whether a location follows.
 */
#include "support/static_solid/TreeNodeWriters.h"

#include <initializer_list>
#include <stdexcept>

namespace solidtest {

namespace tree_node_writers_detail {

// Must stay the bit that TreeFlagBits gives usesLocation, or the location would be written for the
// wrong flag.
constexpr u32 kLocationBit = 1u << 2;

// The count comes first, then each child; with words, a zero precedes each child's reference.
void WriteReferences(StaticSolidFileWriter& writer, const std::vector<NodeRefWriter>& children, bool withWords)
{
    writer.Body().U32(static_cast<u32>(children.size()));
    for (const NodeRefWriter& child : children) {
        if (withWords) {
            writer.Body().U32(0);
        }
        child(writer);
    }
}

}  // namespace tree_node_writers_detail

std::span<const TreeFlagBit> TreeFlagBits()
{
    // Static, because the returned span points into the table after the call ends.
    static constexpr TreeFlagBit bits[] = {
        {&CPlugTree::SFlags::groupingBoundary, 0},
        {&CPlugTree::SFlags::visible, 3},
        {&CPlugTree::SFlags::requiresMatchingShaderState, 4},
        {&CPlugTree::SFlags::requiresMatchingMaterialState, 5},
        {&CPlugTree::SFlags::modelInstance, 6},
        {&CPlugTree::SFlags::collisionEnabled, 7},
        {&CPlugTree::SFlags::groupingMarker, 8},
        {&CPlugTree::SFlags::pickableVisual, 11},
        {&CPlugTree::SFlags::renderBeforeFidParametrization, 12},
        {&CPlugTree::SFlags::castsShadows, 14},
        {&CPlugTree::SFlags::rooted, 15},
        {&CPlugTree::SFlags::locationDirty, 16},
        {&CPlugTree::SFlags::usesLocation, 2},
    };
    return bits;
}

u32 TreeFlagWord(const CPlugTree::SFlags& flags)
{
    u32 word = 0;
    for (const TreeFlagBit& flag : TreeFlagBits()) {
        // Collision enabled (bit 7) and uses location (bit 2) together give 0x84.
        word |= flags.*flag.member ? 1u << flag.bit : 0;
    }
    return word;
}

void WriteTreeChildren(StaticSolidFileWriter& writer, const std::vector<NodeRefWriter>& children)
{
    writer.Body().U32(TreeClass + 0x06).U32(0);
    tree_node_writers_detail::WriteReferences(writer, children, false);
}

void WriteTreeLodChildren(StaticSolidFileWriter& writer, const std::vector<NodeRefWriter>& children)
{
    writer.Body().U32(LodTreeClass + 0x02);
    tree_node_writers_detail::WriteReferences(writer, children, true);
}

void WriteTreeIdentifier(StaticSolidFileWriter& writer, std::string_view name)
{
    writer.Body().U32(TreeClass + 0x0D).Id(name).NoNode();
}

void WriteTreeReferences(StaticSolidFileWriter& writer, const TreeReferences& references)
{
    writer.Body().U32(TreeClass + 0x14);
    // The order is the layout, as nothing in the chunk names a reference; an absent one still has
    // to write its empty reference. Pointers spare copying the callables.
    for (const NodeRefWriter* reference :
         {&references.visual, &references.shader, &references.material, &references.surface, &references.fifth}) {
        (*reference)(writer);
    }
}

void WriteTreeState(StaticSolidFileWriter& writer, const CPlugTree::SFlags& flags,
                    const std::optional<ArchiveLocation>& location)
{
    const u32 word = TreeFlagWord(flags);
    writer.Body().U32(TreeClass + 0x1A).U32(word);
    // The test is on the word just written, so word and data agree. A location given without the
    // flag is ignored.
    if ((word & tree_node_writers_detail::kLocationBit) != 0) {
        if (!location) {
            // The chunk id and the word are already in the body by now, so the writer is left with
            // half a chunk and should be dropped.
            throw std::logic_error("a tree that uses its location needs one");
        }
        WriteArchiveLocation(writer.Body(), *location);
    }
}

void WriteArchiveLocation(gbxtest::ChunkWriter& body, const ArchiveLocation& location)
{
    for (const float value : location) {
        body.Real(value);
    }
}

}  // namespace solidtest
