/*
 * Checks the defaults and state changes of scene models and of the collection that holds them. One
 * helper builds a model from a box solid, which is then added to a collection or asked for its
 * fields.
 */
#include "engine/static_scene/StaticSceneModelCollection.h"

#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

namespace static_scene_model_test {

StaticSceneModel Model(StaticScenePurpose purpose = StaticScenePurpose::PlacedBlock)
{
    // The local solid reference ends on return, so the model's prototype has to keep the solid
    // alive itself.
    const CMwNodRef<CPlugSolid> solid =
        physicstest::SurfaceSolid(physicstest::Owned(physics_support::Box({}, {1.0f, 1.0f, 1.0f})));
    return StaticSceneModel(StaticSolidPrototype(solid.Get()), physics_support::Translation(1.0f, 2.0f, 3.0f), purpose);
}

TEST(StaticSceneModelCollection, ANewOrClearedCollectionIsEmptyAndComplete)
{
    StaticSceneModelCollection models;
    EXPECT_TRUE(models.Empty());
    EXPECT_TRUE(models.IsComplete());
    ASSERT_TRUE(models.Reserve(4));
    ASSERT_TRUE(models.Add(Model()));
    // The mark is separate from the contents: the model stays, and Clear removes both.
    models.MarkIncomplete();
    EXPECT_FALSE(models.IsComplete());
    EXPECT_EQ(models.Models().size(), 1u);
    models.Clear();
    EXPECT_TRUE(models.Empty());
    EXPECT_TRUE(models.IsComplete());
}

TEST(StaticSceneModel, AModelWithoutProvenanceHasTheDefaults)
{
    const StaticSceneModel model = Model(StaticScenePurpose::Pylon);
    const StaticSceneProvenance& provenance = model.Provenance();
    EXPECT_TRUE(provenance.blockName.empty() && provenance.collection.empty() && provenance.descriptorPath.empty()
                && provenance.sceneObjectId.empty());
    // These three are absent by default, while componentIndex is a plain 0.
    EXPECT_FALSE(provenance.placementIdentity || provenance.blockInstanceId || provenance.variant);
    EXPECT_EQ(provenance.componentIndex, 0u);
    EXPECT_FALSE(provenance.authored);
    EXPECT_EQ(model.Purpose(), StaticScenePurpose::Pylon);
    EXPECT_FALSE(model.ItemProperties() || model.CheckpointIdentity() || model.CheckpointSpawnIso());
    EXPECT_TRUE(model.Prototype().IsValid());
    EXPECT_EQ(model.WorldIso().translation.z, 3.0f);
}

}  // namespace static_scene_model_test
