#pragma once

#include "engine/core/Types.h"
#include "support/static_solid/StaticSolidNodeRefs.h"
#include "support/static_solid/TreeNodeWriters.h"

#include <array>
#include <string>
#include <vector>

namespace solidtest {

inline constexpr u32 SceneClass = 0x0A003000u;
inline constexpr u32 SceneMobilClass = 0x0A011000u;

// Model entries of a placement table are written as node references: none
// for no model, an index for a model node recorded before, an inline node
// for a model node stored there; ReferencedModelEntry adds the marker of a
// reference that follows.
NodeRefWriter ReferencedModelEntry(NodeRefWriter model);

struct ModelPlacement {
    // Used when the placement lies beyond the table of model entries.
    NodeRefWriter model = NoNodeRef();
    ArchiveLocation location{};
};

// Chunk 0x0A003018: a model scene whose first placement table holds these
// model entries and placements; every other list is empty.
void WriteModelScene(StaticSolidFileWriter& writer, const std::vector<NodeRefWriter>& models,
                     const std::vector<ModelPlacement>& placements);
// Chunk 0x0A005001: a scene object's name.
void WriteSceneObjectName(StaticSolidFileWriter& writer, std::string_view name);

// A scene mobil named name whose item (the rest of the mobil's node, read
// under the mobil's index) shows solid; the item's property words when given.
NodeRefWriter InlineSceneMobil(u32 index, std::string name, NodeRefWriter solid,
                               const std::array<u32, 3>* itemWords = nullptr);

}  // namespace solidtest
