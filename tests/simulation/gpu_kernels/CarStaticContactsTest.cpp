/*
 * Checks how the kernels find the car's contacts with the static scene, stage by stage, against
 * the reference engine. The shape tests compare PlaceCarShapes with a walk of the reference's
 * collision tree, and the broad phase tests check the order of the target groups and the skipping
 * of missed branches. The contact tests then drive whole replays and compare both sides' contacts
 * from the same state before each tick is advanced. Poses, boxes and contact vectors must agree
 * bit for bit, so a result that is merely close fails. The replay comparisons hold a
 * DeterministicExecutionScope from before the run is prepared until the end.
 */
#include "simulation/gpu_kernels/CarStaticContacts.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/math/GmQuat.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleCollisionModel.h"
#include "simulation/gpu_kernels/ReferenceShapePlacement.h"
#include "simulation/gpu_kernels/SyntheticCarContacts.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace car_static_contacts_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;
using cuda::collision::CudaCollision;
using cuda::collision::Status;
using gpu_kernels_test::CandidateOf;
using gpu_kernels_test::DeviceCar;
using gpu_kernels_test::FlatOf;
using gpu_kernels_test::PreparedRun;
using gpu_kernels_test::ReferencePlacement;
using gpu_kernels_test::SceneOf;
using gpu_kernels_test::ShapesOf;
using gpu_kernels_test::WalkReference;

template <typename T>
bool SameBits(const T& a, const T& b)
{
    // Stricter than ==: 0.0 and -0.0 differ here, while two NaNs with the same bits match. Padding
    // bytes would be compared too, so T should have none.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Entry k of each list belongs to shape k of the input. The tests read the lists only after
// checking that result is Success.
struct Placed {
    std::vector<GmIso4> poses;
    std::vector<GmBoxAligned> treeBoxes;
    std::vector<GmBoxAligned> bounds;
    CarShapePlacementResult result;
};

Placed Place(const std::vector<CudaVehicleCollisionShape>& shapes, const std::vector<CudaWheelState>& wheels,
             const GmIso4& location)
{
    Placed placed;
    // PlaceCarShapes gets bare pointers for its outputs, so the lists must have one entry per
    // shape before the call.
    placed.poses.resize(shapes.size());
    placed.treeBoxes.resize(shapes.size());
    placed.bounds.resize(shapes.size());
    // Only points into the caller's shapes and wheels, which therefore have to outlive the call
    // below.
    const CarShapes car{shapes.data(), static_cast<u32>(shapes.size()), wheels.data(), static_cast<u32>(wheels.size())};
    placed.result = PlaceCarShapes(location, car, placed.poses.data(), placed.treeBoxes.data(), placed.bounds.data());
    return placed;
}

GmIso4 RandomLocation(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Inside braces the draws are evaluated from left to right, so each number goes to the same
    // component whatever the compiler; as arguments of a plain function call their order would be
    // open.
    GmQuat q{unit(random), unit(random), unit(random), unit(random)};
    q.Normalize();
    GmIso4 location;
    location.rotation.Set(q);
    location.translation = {unit(random) * 500.0f, unit(random) * 100.0f, unit(random) * 500.0f};
    return location;
}

VehicleCollisionShapeDefinition ShapeOf(GmSurf::EGmSurfType type, const GmVec3& at, const GmVec3& half, float turn)
{
    VehicleCollisionShapeDefinition shape;
    shape.surfaceType = static_cast<u32>(type);
    // The turn is a raw quaternion component and not an angle: 0.7 gives {1, 0, 0.7, 0}, which
    // normalises to about {0.819, 0, 0.573, 0}.
    GmQuat q{1.0f, 0.0f, turn, 0.0f};
    q.Normalize();
    shape.localPose.rotation.Set(q);
    shape.localPose.translation = at;
    // The box's centre is off the origin on all three axes, so a placement that dropped the centre
    // or failed to turn it with the shape would give another box.
    shape.localBounds = {{0.25f, -0.5f, 0.125f}, half};
    return shape;
}

// Nested shapes of every kind the car's model builds: 0 holds 1, which
// holds 2; 0 also holds 3; 4 and the wheels stand alone.
VehicleCollisionModelDefinition NestedModel()
{
    using Type = GmSurf::EGmSurfType;
    VehicleCollisionModelDefinition model;
    // The second argument is the parent's index in the order of adding, or nothing for a shape
    // that stands alone. Parents are added first here, while PlaceCarShapes wants them after their
    // children, so indices in this model are not indices in the list the kernels get.
    model.AddBodyShape(ShapeOf(Type::Ellipsoid, {0.0f, 0.9f, 0.0f}, {1.0f, 0.5f, 2.0f}, 0.1f), std::nullopt);
    model.AddBodyShape(ShapeOf(Type::Box, {0.3f, 0.2f, -0.7f}, {0.4f, 0.3f, 0.2f}, -0.3f), 0u);
    model.AddBodyShape(ShapeOf(Type::Sphere, {-0.1f, 0.05f, 0.6f}, {0.2f, 0.35f, 0.2f}, 0.7f), 1u);
    model.AddBodyShape(ShapeOf(Type::Box, {-2.5f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.5f}, 0.0f), 0u);
    model.AddBodyShape(ShapeOf(Type::Sphere, {0.0f, 1.7f, 0.0f}, {0.3f, 0.3f, 0.3f}, 0.2f), std::nullopt);
    // Entry w of x, z and roles describes one wheel: entry 0 is the front left one at {0.8, 0.4,
    // 1.4}.
    const float x[4] = {0.8f, -0.8f, 0.8f, -0.8f};
    const float z[4] = {1.4f, 1.4f, -1.3f, -1.3f};
    const VehicleCollisionRole roles[4] = {VehicleCollisionRole::FrontLeftWheel, VehicleCollisionRole::FrontRightWheel,
                                           VehicleCollisionRole::RearLeftWheel, VehicleCollisionRole::RearRightWheel};
    for (u32 w = 0; w < 4; ++w) {
        model.SetWheelShape(roles[w], ShapeOf(Type::Sphere, {x[w], 0.4f, z[w]}, {0.4f, 0.4f, 0.4f}, 0.0f),
                            std::nullopt);
    }
    return model;
}

TEST(CarShapePoses, EveryShapeStandsWhereTheCollisionTreeWalkPutsIt)
{
    ReplaySimulationDefinition definition = PreparedRun(gametest::SmallCircuit(), gametest::StraightDrive()).definition;
    const VehicleCollisionModelDefinition synthetic = definition.vehicle.collisionModel;
    std::mt19937 random(59);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (const VehicleCollisionModelDefinition& model : {synthetic, NestedModel()}) {
        // The definition takes the model under test so that ShapesOf and the reference tree below
        // are built from the same shapes.
        definition.vehicle.collisionModel = model;
        const std::vector<CudaVehicleCollisionShape> shapes = ShapesOf(definition);
        ReplayVehicleCollisionModel tree;
        ASSERT_TRUE(tree.Build(model));
        std::vector<CudaWheelState> wheels(VehicleWheelSetDefinition::OfficialWheelCount);
        for (int trial = 0; trial < 500; ++trial) {
            // The wheels' surfaces where the suspension has them, on both
            // sides the same.
            for (u32 w = 0; w < wheels.size(); ++w) {
                // Wheel w finds its shape in the tree through its collision role, so the wheel
                // states must keep the order of the definition's wheels.
                CPlugTree* shape = tree.Shape(definition.vehicle.wheels.wheels[w].collisionRole);
                ASSERT_NE(shape, nullptr);
                // The car has moved the wheels, and refreshed its tree since.
                wheels[w].surfaceMovedByUpdate = 1;
                wheels[w].currentPose = shape->LocalIso();
                // The shift of up to 0.2 is added to the pose the tree holds from the trial
                // before, so the heights wander over the 500 trials. Storing the same pose in the
                // state and in the tree keeps both sides on identical input.
                wheels[w].currentPose.translation.y = wheels[w].currentPose.translation.y + unit(random) * 0.2f;
                shape->SetLocation(wheels[w].currentPose);
            }
            // The boxes in the tree depend on the wheel poses just set; without this refresh the
            // walk would compare against boxes from the trial before.
            const_cast<CPlugTree*>(tree.Tree())->UpdateBoundingBox(0);
            const GmIso4 location = RandomLocation(random);
            std::vector<ReferencePlacement> expected;
            WalkReference(*tree.Tree(), location, true, expected);
            const Placed placed = Place(shapes, wheels, location);
            ASSERT_EQ(placed.result, CarShapePlacementResult::Success);
            // Must hold before the loop, which indexes both lists by shape and also relies on the
            // walk listing them in the kernels' order.
            ASSERT_EQ(expected.size(), shapes.size());
            for (std::size_t k = 0; k < shapes.size(); ++k) {
                ASSERT_TRUE(SameBits(placed.poses[k], expected[k].pose)) << "shape " << k << ", trial " << trial;
                ASSERT_TRUE(SameBits(placed.bounds[k], expected[k].box)) << "shape " << k << ", trial " << trial;
            }
        }
    }
}

TEST(CarShapePoses, RefusesShapesItCannotPlace)
{
    const ReplaySimulationDefinition definition =
        PreparedRun(gametest::SmallCircuit(), gametest::StraightDrive()).definition;
    GmIso4 location;
    location.SetIdentity();
    const std::vector<CudaWheelState> wheels(VehicleWheelSetDefinition::OfficialWheelCount);
    // Shows that the unchanged input is accepted, so each refusal below comes from the one thing
    // that was altered.
    ASSERT_EQ(Place(ShapesOf(definition), wheels, location).result, CarShapePlacementResult::Success);

    std::vector<CudaVehicleCollisionShape> polygon = ShapesOf(definition);
    polygon[1].surfaceType = static_cast<u32>(GmSurf::EGmSurfType::Polygon);
    EXPECT_EQ(Place(polygon, wheels, location).result, CarShapePlacementResult::UnsupportedShape);

    // A parent must come after its child; one out of range is no parent.
    for (const u32 parent : {0u, 1u, 99u}) {
        std::vector<CudaVehicleCollisionShape> shapes = ShapesOf(definition);
        shapes[1].parentShapeIndex = parent;
        EXPECT_EQ(Place(shapes, wheels, location).result, CarShapePlacementResult::InvalidHierarchy) << parent;
    }

    // The model has shapes for more wheels than these two, so at least one shape finds no state to
    // take its pose from.
    const std::vector<CudaWheelState> twoWheels(2);
    EXPECT_EQ(Place(ShapesOf(definition), twoWheels, location).result, CarShapePlacementResult::MissingWheel);
}

// The engine's own against-group table puts the car's group against these
// groups' static trees, in this order.
TEST(StaticBroadPhase, TheCarsTargetGroupsFollowTheCollisionGroupTable)
{
    const u32 car = CHmsItem::ECollisionGroup_Dynamic;
    std::vector<u32> expected;
    for (const CHmsItem::SHmsCollisionGroupPair& row : CHmsItem::DefaultCollisionGroupPairs()) {
        // The car's group may stand on either side of a pair. A row that pairs it with itself adds
        // it once, because the second test is an else.
        if (row.groupA == car) {
            expected.push_back(row.groupB);
        } else if (row.groupB == car) {
            expected.push_back(row.groupA);
        }
    }
    std::vector<u32> actual;
    for (u32 g = 0; g < CarStaticTargetGroupCount; ++g) {
        actual.push_back(CarStaticTargetGroup(g));
    }
    // Comparing the lists as they stand makes the order part of the check, not just the set of
    // groups.
    EXPECT_EQ(actual, expected);
}

// A tree of a root over two branches: the walk visits met leaves in
// pre-order and skips a missed branch whole.
TEST(StaticBroadPhase, SkipsTheSubtreeOfAMissedCell)
{
    // The subtree count includes the cell itself, so a leaf has 1, a branch with two leaves 3 and
    // the root 7. Inner cells carry CudaNoIndex because they have no surface of their own.
    const auto cell = [](float x, float half, u32 subtree, u32 surface) {
        CudaSceneAccelerationCell c;
        c.bounds = {{x, 0.0f, 0.0f}, {half, 1.0f, 1.0f}};
        c.subtreeEntryCount = subtree;
        c.surfaceIndex = surface;
        return c;
    };
    // In pre-order a missed cell is passed by adding its subtree count to its index: missing the
    // left branch at index 1 leads to 1 + 3 = 4, the right branch.
    const std::vector<CudaSceneAccelerationCell> cells = {
        cell(0.0f, 100.0f, 7, CudaNoIndex),                                              // root
        cell(-50.0f, 10.0f, 3, CudaNoIndex), cell(-55.0f, 1.0f, 1, 4), cell(-45.0f, 1.0f, 1, 5),  // left
        cell(50.0f, 10.0f, 3, CudaNoIndex), cell(45.0f, 1.0f, 1, 6), cell(55.0f, 1.0f, 1, 7)};    // right
    const CudaSceneAccelerationRange group{0, 7};
    const auto met = [&](float x, float half) {
        std::vector<u32> surfaces;
        ForEachStaticSurfaceMet(cells.data(), group, {{x, 0.0f, 0.0f}, {half, 0.5f, 0.5f}},
                                [&](u32 surface) { surfaces.push_back(surface); });
        return surfaces;
    };
    // The query spans -55.5 to -54.5 and meets the leaf from -56 to -54, but not its neighbour,
    // which starts at -46.
    EXPECT_EQ(met(-55.0f, 0.5f), (std::vector<u32>{4}));
    EXPECT_EQ(met(-45.0f, 0.5f), (std::vector<u32>{5}));
    EXPECT_EQ(met(50.0f, 10.0f), (std::vector<u32>{6, 7}));
    EXPECT_EQ(met(0.0f, 100.0f), (std::vector<u32>{4, 5, 6, 7}));
    // Touching counts as meeting; just past it does not.
    EXPECT_EQ(met(-57.0f, 1.0f), (std::vector<u32>{4}));
    // The query ends at -57.01, inside the left branch, which reaches out to -60, but short of the
    // first leaf at -56. A met branch need not yield a surface.
    EXPECT_TRUE(met(-57.5f, 0.49f).empty());
    // Only the root spans the middle; both branches are missed and skipped.
    EXPECT_TRUE(met(0.0f, 0.5f).empty());
}

void ExpectSameContact(const CudaCollision& actual, const GmCollision& expected, const std::string& where)
{
    // These checks don't stop at the first difference, so one failing contact reports each field
    // that is off.
    EXPECT_TRUE(SameBits(actual.separation, expected.separation))
        << where << ": " << actual.separation.x << " " << actual.separation.y << " " << actual.separation.z << " vs "
        << expected.separation.x << " " << expected.separation.y << " " << expected.separation.z;
    EXPECT_TRUE(SameBits(actual.impulseNormal, expected.impulseNormal)) << where;
    EXPECT_TRUE(SameBits(actual.contactPoint, expected.contactPoint)) << where;
    EXPECT_TRUE(SameBits(actual.extraNegated, expected.extraNegated)) << where;
    // The kernels store a material as its index and the merge flag as a number, so these are
    // compared by value and not by bits.
    EXPECT_EQ(actual.materialA, expected.localMaterialA.Index()) << where;
    EXPECT_EQ(actual.materialB, expected.localMaterialB.Index()) << where;
    EXPECT_EQ(actual.sphereMergePrimary != 0, expected.sphereMergePrimary) << where;
}

// Totals over one drive, by which the tests make sure that the comparison had something to
// compare.
struct Tally {
    u32 ticks = 0;
    u32 ticksWithContacts = 0;
    u32 contacts = 0;
    // Of shapes without a contact buffer of their own.
    u32 directContacts = 0;
};

// Every tick of the drive: the reference's contacts from the runtime's
// current state, and the kernels' from the same body location.
Tally CompareOverTheDrive(const gametest::SyntheticMap& map, const gametest::SyntheticDrive& drive,
                          const std::optional<VehicleCollisionShapeDefinition>& extraBodyShape = std::nullopt,
                          ReplayVehicleWheelForceMode wheelForceMode = ReplayVehicleWheelForceMode::FollowAbsorbWithImpulse)
{
    dodo::simulation::DeterministicExecutionScope scope;
    gametest::PreparedReplayRun run = PreparedRun(map, drive);
    // The shape and the force mode have to be in the definition before ShapesOf and
    // StartIncremental read it; otherwise the two sides would run different cars.
    if (extraBodyShape) {
        run.definition.vehicle.collisionModel.AddBodyShape(*extraBodyShape, std::nullopt);
    }
    run.definition.vehicle.tuning.wheelForceMode = wheelForceMode;
    const CudaHostScene scene = SceneOf(map);
    const FlatStaticScene flat = FlatOf(scene);
    DeviceCar car(ShapesOf(run.definition), cuda::collision::CollisionCapacity);
    Tally tally;
    const std::vector<ReplayControlTick>& ticks = run.plan.ticks;
    EXPECT_EQ(run.session->StartIncremental(run.definition, ticks.front(), run.validationSeed),
              ReplaySimulationRunResult::Success);
    if (run.session->Runtime() == nullptr) {
        ADD_FAILURE() << "no runtime after the start";
        return tally;
    }
    // The session owns the runtime, which is no const object; the capture
    // puts it back as it was.
    auto& runtime = const_cast<ReplaySimulationRuntime&>(*run.session->Runtime());
    // Starts at 1 because StartIncremental has already been given the first tick.
    for (std::size_t t = 1; t < ticks.size(); ++t) {
        const std::optional<std::vector<GmCollision>> expected = runtime.CaptureCollisionReferenceForTesting();
        if (!expected) {
            ADD_FAILURE() << "no reference at tick " << t;
            break;
        }
        const CarStaticContactsResult result = car.Detect(*CandidateOf(*run.session, run.validationSeed), flat);
        EXPECT_EQ(result.status, Status::Success) << "tick " << t;
        EXPECT_EQ(result.count, expected->size()) << "tick " << t;
        // The count check above doesn't stop the test, so the loop runs to the shorter list and
        // never reads past the end of either.
        for (u32 c = 0; c < std::min<std::size_t>(result.count, expected->size()); ++c) {
            ExpectSameContact(car.contacts[c], (*expected)[c], "tick " + std::to_string(t) + ", contact " + std::to_string(c));
            const u32 type = car.shapes[car.contacts[c].movingShapeIndex].surfaceType;
            // Boxes are the shapes without a buffer of their own, so the surface type of the
            // moving shape is enough to tell a direct contact.
            tally.directContacts += type == static_cast<u32>(GmSurf::EGmSurfType::Box) ? 1u : 0u;
        }
        ++tally.ticks;
        tally.ticksWithContacts += expected->empty() ? 0u : 1u;
        tally.contacts += static_cast<u32>(expected->size());
        // Stops at the first tick that fails, so its messages aren't buried under those of the
        // ticks after it.
        if (::testing::Test::HasFailure()) {
            break;
        }
        // Comes last in the loop: both detections must see the state before tick t, and the next
        // round the state after it.
        run.session->AdvanceIncremental(ticks, t, 1);
    }
    return tally;
}

TEST(CarStaticContacts, EveryTickOfTheStraightRunMatchesTheReferenceDetection)
{
    const Tally tally = CompareOverTheDrive(gametest::SmallCircuit(), gametest::StraightDrive());
    EXPECT_GT(tally.ticks, 100u);
    EXPECT_GT(tally.ticksWithContacts, tally.ticks / 2);
    // An average of more than three contacts a tick, so the match can't rest on empty lists.
    EXPECT_GT(tally.contacts, 3 * tally.ticks);
}

TEST(CarStaticContacts, EveryTickOfTheTurningRunMatchesTheReferenceDetection)
{
    const Tally tally = CompareOverTheDrive(gametest::TurningCircuit(), gametest::TurningDrive());
    EXPECT_GT(tally.ticksWithContacts, tally.ticks / 2);
}

// A skid plate under the body: a box that meets the road's triangles and
// whose contacts join the list directly, before the merged ones.
TEST(CarStaticContacts, ABoxShapeOnTheCarMatchesTheReferenceDetectionToo)
{
    VehicleCollisionShapeDefinition plate;
    plate.surfaceType = static_cast<u32>(GmSurf::EGmSurfType::Box);
    plate.localPose.SetIdentity();
    // With a half height of 0.12 around y = 0.1 the plate reaches from -0.02 to 0.22 in the car's
    // frame; along z the 0.2 here and the box's own 0.1 put its centre at 0.3.
    plate.localPose.translation = {0.0f, 0.1f, 0.2f};
    plate.localBounds = {{0.0f, 0.0f, 0.1f}, {0.7f, 0.12f, 1.6f}};
    const Tally tally = CompareOverTheDrive(gametest::TurningCircuit(), gametest::TurningDrive(), plate);
    EXPECT_GT(tally.ticksWithContacts, tally.ticks / 2);
    EXPECT_GT(tally.directContacts, 50u);
}

// Until the car first moves its wheels, their shapes meet the scene with
// the box their binding centred on the force application point; with a
// direct spring the wheels start far enough from it for that to count.
TEST(CarStaticContacts, WheelsTheCarHasNotMovedYetMeetTheSceneWithTheirBindingBox)
{
    const Tally tally = CompareOverTheDrive(gametest::TurningCircuit(), gametest::TurningDrive(), std::nullopt,
                                            ReplayVehicleWheelForceMode::DirectSpring);
    EXPECT_GT(tally.ticksWithContacts, tally.ticks / 2);
}

// Ties the kernels' fixed shape capacity to the configuration builder's default limit, so that
// changing one without the other breaks the build.
static_assert(CarShapeCapacity == CudaStaticConfigurationBuildLimits{}.maximumCollisionShapes);

TEST(CarStaticContacts, AFullStorageOrTooManyShapesEndTheDetectionWithItsStatus)
{
    dodo::simulation::DeterministicExecutionScope scope;
    gametest::PreparedReplayRun run = PreparedRun(gametest::SmallCircuit(), gametest::StraightDrive());
    const CudaHostScene scene = SceneOf(gametest::SmallCircuit());
    const std::vector<ReplayControlTick>& ticks = run.plan.ticks;
    ASSERT_EQ(run.session->StartIncremental(run.definition, ticks.front(), run.validationSeed),
              ReplaySimulationRunResult::Success);
    // On its wheels on the road: more than one contact.
    run.session->AdvanceIncremental(ticks, 1, 100);
    const std::unique_ptr<CudaCandidateState> state = CandidateOf(*run.session, run.validationSeed);
    DeviceCar roomy(ShapesOf(run.definition), cuda::collision::CollisionCapacity);
    const CarStaticContactsResult full = roomy.Detect(*state, FlatOf(scene));
    ASSERT_EQ(full.status, Status::Success);
    // More than one contact is needed so that the capacity of full.count - 1 below is still at
    // least 1, which tests a storage that fills up and not an empty one.
    ASSERT_GT(full.count, 1u);

    DeviceCar cramped(ShapesOf(run.definition), full.count - 1);
    const CarStaticContactsResult overflow = cramped.Detect(*state, FlatOf(scene));
    EXPECT_EQ(overflow.status, Status::Overflow);
    EXPECT_EQ(overflow.overflowReason, cuda::collision::OverflowReason::CollisionCapacity);
    // An overflow gives a count of 0 and not the number that fitted, so a partial list isn't
    // passed off as a result.
    EXPECT_EQ(overflow.count, 0u);

    std::vector<CudaVehicleCollisionShape> many = ShapesOf(run.definition);
    // Repeats the last shape until there is exactly one more than the capacity. The copies are of
    // a kind that was accepted above, so only the number of shapes can be refused.
    while (many.size() <= CarShapeCapacity) {
        many.push_back(many.back());
    }
    DeviceCar crowded(many, cuda::collision::CollisionCapacity);
    EXPECT_EQ(crowded.Detect(*state, FlatOf(scene)).status, Status::UnsupportedGeometry);
}

}  // namespace car_static_contacts_test
