/*
 * Builds static scene models for tests from one shape, a cube shifted along x. Trigger starts from
 * Model and adds item properties and a checkpoint identity, and Collection gathers finished models
 * in the order given.
 */
#include "support/static_scene/CheckpointCourseModels.h"

#include "engine/static_scene/CGameCtnReplayCheckpointTrigger.h"

#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

namespace coursetest {

StaticSolidPrototype BoxPrototype(float halfExtent)
{
    // The named reference holds the solid until the prototype has been constructed from the raw
    // pointer.
    const CMwNodRef<CPlugSolid> solid = physicstest::SurfaceSolid(
        physicstest::Owned(physics_support::Box({}, {halfExtent, halfExtent, halfExtent})));
    return StaticSolidPrototype(solid.Get());
}

StaticSceneModel Model(StaticScenePurpose purpose, float x)
{
    return StaticSceneModel(BoxPrototype(), physics_support::Translation(x, 0.0f, 0.0f), purpose);
}

CHmsItem::Properties TriggerProperties()
{
    CHmsItem::Properties properties;
    properties.collisionGroup = static_cast<CHmsItem::ECollisionGroup>(1);
    properties.contactInterest = CHmsItem::EContactInterest_Basic;
    return properties;
}

StaticSceneModel Trigger(BlockRaceRole role, u32 raceBlockId, float x, bool respawnUsesCurrentTransform)
{
    using Identity = CGameCtnReplayCheckpointTrigger::RaceCheckpointIdentity;
    StaticSceneModel model = Model(StaticScenePurpose::CheckpointTrigger, x);
    model.SetItemProperties(TriggerProperties());
    // The stored spawn shares the trigger's x and has y = 1, so a trigger at x = 5 stores (5, 1,
    // 0).
    model.SetCheckpoint(Identity::FromRaceBlock(role, raceBlockId, respawnUsesCurrentTransform),
                        physics_support::Translation(x, 1.0f, 0.0f));
    return model;
}

StaticSceneModelCollection Collection(std::vector<StaticSceneModel> models)
{
    StaticSceneModelCollection collection;
    for (StaticSceneModel& model : models) {
        collection.Add(std::move(model));
    }
    return collection;
}

}  // namespace coursetest
