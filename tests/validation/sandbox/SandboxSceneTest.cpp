/*
 * Checks that the car's collision shapes become posed ellipsoids in the scene view. The test
 * builds a definition with a root shape and a child, hands it to BuildSandboxScene along with a
 * bare session, and compares centers, rotations and half extents with values worked out by hand.
 * The root is turned and raised, so applying the poses in the wrong order would move the child's
 * center.
 */
#include "validation/api/sandbox/SandboxScene.h"

#include "simulation/runtime/definition/ReplaySimulationDefinition.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sandbox_scene_test {

VehicleCollisionShapeDefinition Shape(const GmMat3& rotation, const GmVec3& translation, const GmVec3& center,
                                      const GmVec3& halfExtents)
{
    VehicleCollisionShapeDefinition shape;
    shape.localPose.rotation = rotation;
    shape.localPose.translation = translation;
    shape.localBounds = GmBoxAligned::FromCenterHalfExtents(center, halfExtents);
    return shape;
}

// A child's pose is its own applied first, then its parent's.
TEST(SandboxScene, CarShapesArePosedThroughTheirParents)
{
    GmMat3 identity;
    identity.SetIdentity();
    GmMat3 quarterZ;  // x to y, y to -x
    quarterZ.basisX = {0.0f, 1.0f, 0.0f};
    quarterZ.basisY = {-1.0f, 0.0f, 0.0f};
    quarterZ.basisZ = {0.0f, 0.0f, 1.0f};

    ReplaySimulationDefinition definition;
    VehicleCollisionModelDefinition& model = definition.vehicle.collisionModel;
    ASSERT_TRUE(model.AddBodyShape(Shape(quarterZ, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}),
                                   std::nullopt));
    // The last argument is the index of the parent: 0 is the root added above, which itself has
    // none. The negative half extents are deliberate and must come out as 0.5, 1 and 2.
    ASSERT_TRUE(
        model.AddBodyShape(Shape(identity, {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {-0.5f, 1.0f, -2.0f}), 0u));
    const ReplaySimulationSession session(vantorel::SimulationBackend::Reference);

    const vantorel::experimental::PhysicsSandboxSceneView scene = vantorel::detail::BuildSandboxScene(session, definition);
    EXPECT_TRUE(scene.collisionTriangles.empty());
    ASSERT_EQ(scene.carEllipsoids.size(), 2u);
    const auto& root = scene.carEllipsoids[0];
    EXPECT_EQ(root.center.x, 0.0f);
    EXPECT_EQ(root.center.y, 1.0f);
    // A quarter turn about z, normalised.
    EXPECT_NEAR(root.rotationZ, std::sqrt(0.5f), 1e-6f);
    // A quaternion holds half the angle: the sine and cosine of 45 degrees are both about 0.7071.
    EXPECT_NEAR(root.rotationW, std::sqrt(0.5f), 1e-6f);

    const auto& child = scene.carEllipsoids[1];
    // (1, 0, 0) + (2, 0, 0), turned to (0, 3, 0), then raised by 1.
    EXPECT_EQ(child.center.x, 0.0f);
    EXPECT_EQ(child.center.y, 4.0f);
    EXPECT_EQ(child.center.z, 0.0f);
    // The child's own rotation is the identity, so this turn comes wholly from the root.
    EXPECT_NEAR(child.rotationZ, std::sqrt(0.5f), 1e-6f);
    // Half extents stay on the shape's own axes; the quarter turn does not swap x and y.
    EXPECT_EQ(child.halfExtents.x, 0.5f);
    EXPECT_EQ(child.halfExtents.y, 1.0f);
    EXPECT_EQ(child.halfExtents.z, 2.0f);
}

}  // namespace sandbox_scene_test
