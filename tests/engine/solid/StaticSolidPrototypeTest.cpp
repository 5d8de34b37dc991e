/*
 * Checks that a prototype is valid only when its solid has a collision tree, and that it can hand
 * out instances or be composed from a separate tree and another prototype's physical object.
 * Without a tree both kinds of instance come back empty, so callers have to check the result.
 */
#include "engine/solid/StaticSolidPrototype.h"

#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace static_solid_prototype_test {

// Builds a new solid on each call, so a test can change the mass without affecting another.
CMwNodRef<CPlugSolid> BoxSolid()
{
    return physicstest::SurfaceSolid(physicstest::Owned(physics_support::Box({}, {1.0f, 2.0f, 3.0f})));
}

TEST(StaticSolidPrototype, OnlyASolidWithACollisionTreeIsValid)
{
    EXPECT_FALSE(StaticSolidPrototype().IsValid());
    const CMwNodRef<CPlugSolid> bare = MakeMwNod<CPlugSolid>();
    const StaticSolidPrototype treeless(bare.Get());
    EXPECT_FALSE(treeless.IsValid());
    EXPECT_FALSE(treeless.CreateInstance());
    EXPECT_EQ(treeless.CreateTreeInstance(), nullptr);
}

TEST(StaticSolidPrototype, InstancesModelThePrototypeAndCopyItsTree)
{
    const CMwNodRef<CPlugSolid> solid = BoxSolid();
    // Set before the instance is made and different from the default of 1, to show that the value
    // is taken over.
    solid->Physical().Parameters().mass = 4.0f;
    const StaticSolidPrototype prototype(solid.Get());
    ASSERT_TRUE(prototype.IsValid());
    const CMwNodRef<CPlugSolid> instance = prototype.CreateInstance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->Model(), solid.Get());
    ASSERT_NE(instance->CollisionTree(), nullptr);
    EXPECT_NE(instance->CollisionTree(), solid->CollisionTree());
    EXPECT_EQ(instance->Physical().Parameters().mass, 4.0f);
    EXPECT_NE(prototype.CreateTreeInstance(), nullptr);
}

TEST(StaticSolidPrototype, ComposeOwnsTheTreeWithTheSourcesPhysicalObject)
{
    const CMwNodRef<CPlugSolid> source = BoxSolid();
    source->Physical().Parameters().mass = 9.0f;
    const StaticSolidPrototype physics(source.Get());
    auto tree = physicstest::CollisionNode(physicstest::Owned(physics_support::Sphere(1.0f)));
    // Taken before the move. Compose keeps this very tree instead of a copy, so the address must
    // match.
    CPlugTree* root = tree.get();
    const StaticSolidPrototype composed = StaticSolidPrototype::Compose(std::move(tree), physics);
    ASSERT_TRUE(composed.IsValid());
    EXPECT_EQ(composed.Solid()->CollisionTree(), root);
    EXPECT_EQ(composed.Solid()->Physical().Parameters().mass, 9.0f);
    EXPECT_EQ(composed.Solid()->Physical().BoundsTree(), root);
    // Both parts are needed: a null tree or an empty prototype gives an invalid result.
    EXPECT_FALSE(StaticSolidPrototype::Compose(nullptr, physics).IsValid());
    EXPECT_FALSE(StaticSolidPrototype::Compose(physicstest::CollisionNode(nullptr), StaticSolidPrototype()).IsValid());
}

}  // namespace static_solid_prototype_test
