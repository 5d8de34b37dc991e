/*
 * Writes scene chunks and nodes out of NodeRefWriter callbacks, whose bytes reach the body only
 * when they are called with the file writer. WriteModelScene emits its chunk at once, calling the
 * model and placement writers in vector order. InlineSceneMobil instead returns a node writer that
 * emits the name and then the item, reusing the item chunk writers.
 */
#include "support/static_solid/SceneNodeWriters.h"

#include "support/static_solid/ItemNodeWriters.h"

#include <optional>
#include <utility>

namespace solidtest {

namespace scene_node_writers_detail {

constexpr u32 kReferencedModelWord = 0xFFFFFFFEu;
constexpr u32 kPlainPlacementTables = 5;
constexpr u32 kSceneObjectNameChunk = 0x0A005001u;
// The rest of a scene mobil after this chunk is read as its item.
constexpr u32 kSceneMobilItemChunk = 0x0A011005u;

void WriteEmptyTaggedList(gbxtest::ChunkWriter& body)
{
    body.U32(0).U32(0);
}

}  // namespace scene_node_writers_detail

NodeRefWriter ReferencedModelEntry(NodeRefWriter model)
{
    return [model = std::move(model)](StaticSolidFileWriter& writer) {
        writer.Body().U32(scene_node_writers_detail::kReferencedModelWord);
        model(writer);
    };
}

void WriteModelScene(StaticSolidFileWriter& writer, const std::vector<NodeRefWriter>& models,
                     const std::vector<ModelPlacement>& placements)
{
    gbxtest::ChunkWriter& body = writer.Body();
    body.U32(SceneClass + 0x18);
    scene_node_writers_detail::WriteEmptyTaggedList(body);
    body.U32(0).U32(static_cast<u32>(models.size()));
    for (const NodeRefWriter& model : models) {
        model(writer);
    }
    body.U32(static_cast<u32>(placements.size()));
    for (const ModelPlacement& placement : placements) {
        placement.model(writer);
        WriteArchiveLocation(body, placement.location);
    }
    // Each table is three zero words, the two of an empty tagged list and one more, so the five
    // tables take 15 words.
    for (u32 i = 0; i < scene_node_writers_detail::kPlainPlacementTables; ++i) {
        scene_node_writers_detail::WriteEmptyTaggedList(body);
        body.U32(0);
    }
    scene_node_writers_detail::WriteEmptyTaggedList(body);
    scene_node_writers_detail::WriteEmptyTaggedList(body);
    body.NoNode();
    scene_node_writers_detail::WriteEmptyTaggedList(body);
    body.NoNode();
}

void WriteSceneObjectName(StaticSolidFileWriter& writer, std::string_view name)
{
    writer.Body().U32(scene_node_writers_detail::kSceneObjectNameChunk).Id(name);
}

NodeRefWriter InlineSceneMobil(u32 index, std::string name, NodeRefWriter solid,
                               const std::array<u32, 3>* itemWords)
{
    // Copied by value, since the returned writer may run after the caller's array is gone.
    const std::optional<std::array<u32, 3>> words = itemWords != nullptr ? std::optional(*itemWords) : std::nullopt;
    return InlineNodeRef(index, SceneMobilClass,
                         [name = std::move(name), solid = std::move(solid), words](StaticSolidFileWriter& writer) {
                             WriteSceneObjectName(writer, name);
                             // This has to come after the name: what follows is read as the item,
                             // so a later mobil chunk would be taken for an item chunk.
                             writer.Body().U32(scene_node_writers_detail::kSceneMobilItemChunk);
                             // The item has no reference, index or class id of its own in the
                             // body, so NodeFeed is called directly where InlineNode would write
                             // them first.
                             writer.NodeFeed(ItemClass);
                             WriteItemSolid(writer, solid);
                             if (words) {
                                 WriteItemProperties(writer, *words);
                             }
                             writer.Body().End();
                         });
}

}  // namespace solidtest
