#pragma once

#include "engine/core/Types.h"
#include "engine/game/block/BlockRaceRole.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/solid/StaticSolidPrototype.h"
#include "engine/static_scene/StaticSceneModel.h"
#include "engine/static_scene/StaticSceneModelCollection.h"

#include <vector>

// Static scene models of small courses: unit boxes placed along x, some of
// them checkpoint triggers, for the static scene's and the race's tests.
namespace coursetest {

StaticSolidPrototype BoxPrototype(float halfExtent = 1.0f);
StaticSceneModel Model(StaticScenePurpose purpose, float x = 0.0f);
// Group 1 meets the dynamic group without impulses, its own handler only.
CHmsItem::Properties TriggerProperties();
// A trigger at x whose stored spawn lies one metre above it.
StaticSceneModel Trigger(BlockRaceRole role, u32 raceBlockId, float x = 0.0f,
                         bool respawnUsesCurrentTransform = false);
StaticSceneModelCollection Collection(std::vector<StaticSceneModel> models);

}  // namespace coursetest
