/*
 * Loads the vehicle's collision definition from packs built in memory, first from a whole
 * synthetic game and then from small hand-made trees. For the latter, Shape makes one node, Wheels
 * appends the four wheel nodes, and Load writes the tree into a vehicle pack, opens it and passes
 * it to LoadFromPack. The tests check the order and poses of the shapes and which trees are
 * refused. Floats are compared by their bits, because the values should come through the file
 * unchanged.
 */
#include "format/pack/CPlugFilePack.h"
#include "format/static_solid/vehicle_solid/DefaultVehicleSolidArchive.h"
#include "support/block_info/BlockInfoFiles.h"
#include "support/pack/OpenedPack.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/static_solid/SolidTreeFiles.h"
#include "support/vehicle/VehiclePackFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace default_vehicle_solid_archive_test {

using DodoFormat::DefaultVehicleSolidArchive;
using solidtest::SolidTree;

// The defaults describe a wheel: a sphere with material 1. The location is a pure translation
// relative to the parent node, and the bounds are the same for each kind, so cases differ only in
// name, place, kind or material.
SolidTree Shape(std::string name, float x, float y, float z, u32 kind = solidtest::SphereShape, u16 material = 1)
{
    SolidTree tree;
    tree.name = std::move(name);
    tree.location = solidtest::TranslationLocation(x, y, z);
    tree.shape = solidtest::BoundedShape(kind, {0, 0, 0}, {0.5f, 0.35f, 0.5f}, material);
    return tree;
}

// Takes the root by value, so the caller's tree stays as it was and can serve for several cases.
// The wheels go behind the children already there, in the order front left, front right, rear
// right, rear left. Left is positive x and front is positive z.
SolidTree Wheels(SolidTree root)
{
    root.children.push_back(Shape("FLSurf", 0.8f, 0.4f, 1.4f));
    root.children.push_back(Shape("FRSurf", -0.8f, 0.4f, 1.4f));
    root.children.push_back(Shape("RRSurf", -0.8f, 0.4f, -1.3f));
    root.children.push_back(Shape("RLSurf", 0.8f, 0.4f, -1.3f));
    return root;
}

std::optional<ReplayVehicleSolidDefinition> Load(const SolidTree& root)
{
    testpack::PackWriter writer;
    vehicletest::VehiclePackContent content;
    content.solid = solidtest::SolidFileOfTrees(root);
    vehicletest::AddVehicleFiles(writer, content);
    const std::unique_ptr<testpack::OpenedPack> opened = testpack::OpenPack(writer, "Vehicles");
    if (!opened) {
        // Several tests expect an empty result. Without this failure, a pack that does not open
        // would pass for a car that was refused.
        ADD_FAILURE() << "the vehicle pack does not open";
        return std::nullopt;
    }
    return DefaultVehicleSolidArchive::LoadFromPack(opened->pack);
}

// Comparing bits is stricter than comparing floats: it tells 0.0 from -0.0 and allows no rounding.
u32 Bits(float value)
{
    return std::bit_cast<u32>(value);
}

TEST(DefaultVehicleSolidArchive, SyntheticCarHasFourWheelsAndItsBody)
{
    const std::unique_ptr<gametest::SyntheticInstalledGame> game = gametest::SyntheticInstalledGame::Create();
    CPlugFilePack pack;
    ASSERT_TRUE(pack.OpenFromMemory(game->VehiclePackBytes().data(), game->VehiclePackBytes().size(), game->Keys(),
                                    gametest::VehiclePackName));
    const std::optional<ReplayVehicleSolidDefinition> car = DefaultVehicleSolidArchive::LoadFromPack(pack);
    ASSERT_TRUE(car.has_value());
    // The loop below dereferences each wheel, so an incomplete car has to stop the test here.
    ASSERT_TRUE(car->IsComplete());
    // Rear right comes before rear left. The four arrays share this order, and index i stands for
    // the same wheel in each of them and in car->wheels.
    const VehicleWheelSurfaceId surfaces[] = {VehicleWheelSurfaceId::FrontLeft, VehicleWheelSurfaceId::FrontRight,
                                              VehicleWheelSurfaceId::RearRight, VehicleWheelSurfaceId::RearLeft};
    const VehicleCollisionRole roles[] = {VehicleCollisionRole::FrontLeftWheel, VehicleCollisionRole::FrontRightWheel,
                                          VehicleCollisionRole::RearRightWheel, VehicleCollisionRole::RearLeftWheel};
    const float xs[] = {0.8f, -0.8f, -0.8f, 0.8f};
    const float zs[] = {1.4f, 1.4f, -1.3f, -1.3f};
    for (u32 i = 0; i < 4; ++i) {
        const VehicleWheelDefinition& wheel = *car->wheels[i];
        EXPECT_EQ(wheel.surfaceId, surfaces[i]);
        EXPECT_EQ(wheel.collisionRole, roles[i]);
        EXPECT_EQ(Bits(wheel.rollingRadius), Bits(0.4f));
        EXPECT_EQ(Bits(wheel.forceApplicationPoint.x), Bits(xs[i]));
        EXPECT_EQ(Bits(wheel.initialSurfacePoint.z), Bits(zs[i]));
        EXPECT_EQ(Bits(wheel.restSurfacePose.translation.y), Bits(0.4f));
        EXPECT_FALSE(wheel.killsLateralSpeedOnContact);
        EXPECT_EQ(wheel.axle, VehicleWheelAxle::Rear);
        // The shape is looked up by role, which checks that the wheel and its collision shape were
        // matched to each other.
        const VehicleCollisionShapeDefinition* shape = car->collisionModel.Shape(roles[i]);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->surfaceType, solidtest::SphereShape);
        EXPECT_EQ(shape->localMaterial.Index(), 1u);
        EXPECT_EQ(shape->surfaceMaterial, EPlugSurfaceMaterialId_Pavement);
    }
    const auto& entries = car->collisionModel.ShapesInArchiveOrder();
    // The body comes first and has no wheel role; the four wheels make up the rest.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_FALSE(entries[0].wheelRole.has_value());
    EXPECT_EQ(entries[0].shape.surfaceType, solidtest::EllipsoidShape);
    EXPECT_EQ(Bits(entries[0].shape.localPose.translation.y), Bits(0.9f));
    EXPECT_EQ(Bits(entries[0].shape.localBounds.halfExtents.z), Bits(2.0f));
    for (const auto& entry : entries) {
        // No shape here hangs below another one. The next test covers the nested case.
        EXPECT_FALSE(entry.parentShapeIndex.has_value());
    }
}

TEST(DefaultVehicleSolidArchive, BodyUnderTheSphereIsPosedRelativeToIt)
{
    SolidTree sphere = Shape("Sphere", 0.0f, 1.0f, 0.0f);
    // The body is a child of the sphere, so its y of 0.5 counts from the sphere's 1.0.
    sphere.children.push_back(Shape("BodySurf", 0.0f, 0.5f, 0.25f, solidtest::EllipsoidShape));
    const std::optional<ReplayVehicleSolidDefinition> car = Load(Wheels([&] {
        SolidTree root;
        root.children.push_back(sphere);
        return root;
    }()));
    ASSERT_TRUE(car.has_value());
    const auto& entries = car->collisionModel.ShapesInArchiveOrder();
    // The wheels follow in the list as well; only the first two entries matter here.
    ASSERT_GE(entries.size(), 2u);
    ASSERT_TRUE(entries[1].parentShapeIndex.has_value());
    EXPECT_EQ(*entries[1].parentShapeIndex, 0u);
    // The pose stays relative to the parent: 0.5, and not the 1.5 that adding the sphere's height
    // would give.
    EXPECT_EQ(Bits(entries[1].shape.localPose.translation.y), Bits(0.5f));
    EXPECT_EQ(Bits(entries[0].shape.localPose.translation.y), Bits(1.0f));
}

TEST(DefaultVehicleSolidArchive, IncompleteOrAmbiguousCarsGiveNothing)
{
    struct Case {
        const char* what;
        SolidTree root;
    };
    SolidTree body;
    body.children.push_back(Shape("BodySurf", 0, 0.6f, 0, solidtest::EllipsoidShape));
    SolidTree twice = Wheels(body);
    // The place differs slightly from the first front-left wheel, so the name alone makes it a
    // duplicate.
    twice.children.push_back(Shape("FLSurf", 0.9f, 0.4f, 1.4f));
    SolidTree material = body;
    // Written out instead of calling Wheels, because only the front-left wheel gets the material
    // 31; the other three match those from Wheels.
    material.children.push_back(Shape("FLSurf", 0.8f, 0.4f, 1.4f, solidtest::SphereShape, 31));
    material.children.push_back(Shape("FRSurf", -0.8f, 0.4f, 1.4f));
    material.children.push_back(Shape("RRSurf", -0.8f, 0.4f, -1.3f));
    material.children.push_back(Shape("RLSurf", 0.8f, 0.4f, -1.3f));
    // The same body and wheels, but without "RLSurf".
    SolidTree threeWheels = body;
    threeWheels.children.push_back(Shape("FLSurf", 0.8f, 0.4f, 1.4f));
    threeWheels.children.push_back(Shape("FRSurf", -0.8f, 0.4f, 1.4f));
    threeWheels.children.push_back(Shape("RRSurf", -0.8f, 0.4f, -1.3f));
    const Case cases[] = {
        {"four wheels and no body", Wheels(SolidTree{})},
        {"a second front-left wheel", twice},
        {"a wheel material of 31", material},
        {"three wheels", threeWheels},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.root).has_value()) << c.what;
    }
    // The counterpart to the cases above: the unchanged body with four plain wheels loads, so each
    // refusal comes from the one thing its case changes.
    EXPECT_TRUE(Load(Wheels(body)).has_value());
}

}  // namespace default_vehicle_solid_archive_test
