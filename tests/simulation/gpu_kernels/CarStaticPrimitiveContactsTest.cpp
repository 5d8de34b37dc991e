/*
 * Draws random pairs of one car shape and one static shape, runs the kernels' detection and the
 * engine's pair query on each, and requires the same contacts from both. Every pair exists twice,
 * as an engine surface and as a plain record with the same dimensions, and the record goes into a
 * scene that holds nothing else. The detection has to run first, because the car shape's world
 * pose that it writes is then handed to the engine's query. A separate case with fixed shapes
 * checks what happens when the contact storage has no room.
 */
#include "simulation/gpu_kernels/CarStaticContacts.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/math/GmQuat.h"
#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/surface/GmSurf.h"

#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The car's spheres, ellipsoids and boxes against static spheres,
// ellipsoids, boxes and polygons of a scene built here: the kernels'
// detection gives the engine's pair query's contacts, bit for bit.
namespace car_static_primitive_contacts_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;
using cuda::collision::CudaCollision;
using cuda::collision::Status;
using Kind = GmSurf::EGmSurfType;

// Given to the static engine shape and to its record alike, so the comparison of materialB below
// has a known value on both sides.
inline constexpr u16 StaticMaterial = 3;

// Stricter than ==: 0.0f and -0.0f differ here, and two NaNs of the same bits match. It compares
// padding too, so it suits types made of plain floats without gaps.
template <typename T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Four uniform draws, normalised, give the rotation. The draws stand in braced lists, which C++
// evaluates left to right, so one seed gives one sequence of poses; moving them into ordinary
// function arguments would lose that.
GmIso4 RandomPose(std::mt19937& random, float spread)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    GmQuat q{unit(random), unit(random), unit(random), unit(random)};
    q.Normalize();
    GmIso4 pose;
    pose.rotation.Set(q);
    // Both shapes are placed about the same point, away from the origin, so world coordinates
    // carry real rounding. With a spread of 1.5, x runs from 98.5 to 101.5, and two shapes are at
    // most 3 apart on each axis: some trials touch and others miss.
    pose.translation = {100.0f + unit(random) * spread, 20.0f + unit(random) * spread, -50.0f + unit(random) * spread};
    return pose;
}

// Takes three draws even where the caller uses one component, as the static sphere does with x for
// its radius.
GmVec3 RandomHalfExtents(std::mt19937& random)
{
    std::uniform_real_distribution<float> size(0.2f, 1.2f);
    return {size(random), size(random), size(random)};
}

// One engine shape with the record each side keeps of it.
struct Shapes {
    std::unique_ptr<GmSurf> car;
    CudaVehicleCollisionShape carShape;
    std::unique_ptr<GmSurf> other;
    CudaSceneSurface surface;
};

// The bounds are the only source of the shape's size, so the engine's shape and the car record
// agree. A sphere reads just halfExtents.y, which works because the caller gives it equal extents;
// an ellipsoid ignores the center, which the caller leaves at zero.
std::unique_ptr<GmSurf> CarSurface(Kind kind, const GmBoxAligned& bounds)
{
    switch (kind) {
    case Kind::Sphere:
        return std::make_unique<GmSurfSphere>(physics_support::Sphere(bounds.halfExtents.y));
    case Kind::Ellipsoid:
        return std::make_unique<GmSurfEllipsoid>(physics_support::Ellipsoid(bounds.halfExtents));
    default:
        return std::make_unique<GmSurfBox>(physics_support::Box(bounds.center, bounds.halfExtents));
    }
}

// The static shape in the scene's record, as the scene builder fills it.
std::unique_ptr<GmSurf> StaticSurface(Kind kind, std::mt19937& random, CudaSceneSurface& surface)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // The record holds the engine's enum value as a plain number, and it decides which of the
    // dimension fields filled below are meaningful.
    surface.type = static_cast<u32>(kind);
    surface.primitiveMaterial = StaticMaterial;
    std::unique_ptr<GmSurf> shape;
    switch (kind) {
    case Kind::Sphere: {
        auto sphere = std::make_unique<GmSurfSphere>(physics_support::Sphere(RandomHalfExtents(random).x, StaticMaterial));
        // Copied back from the finished engine shape rather than from the draw, so both sides hold
        // the identical float. The other kinds do the same.
        surface.sphereRadius = sphere->radius;
        shape = std::move(sphere);
        break;
    }
    case Kind::Ellipsoid: {
        auto ellipsoid =
            std::make_unique<GmSurfEllipsoid>(physics_support::Ellipsoid(RandomHalfExtents(random), StaticMaterial));
        surface.ellipsoidRadii = ellipsoid->radii;
        shape = std::move(ellipsoid);
        break;
    }
    case Kind::Box: {
        const GmVec3 center{unit(random) * 0.3f, unit(random) * 0.3f, unit(random) * 0.3f};
        auto box = std::make_unique<GmSurfBox>(physics_support::Box(center, RandomHalfExtents(random), StaticMaterial));
        surface.boxCenter = box->center;
        surface.boxHalfExtents = box->halfExtents;
        shape = std::move(box);
        break;
    }
    default: {
        // A triangle or a quad about the origin, either way round, one- or
        // two-sided.
        const float w = 1.0f + unit(random) * 0.5f;
        // Both half widths lie between 0.5 and 1.5, so the polygon never shrinks to a line.
        const float d = 1.0f + unit(random) * 0.5f;
        std::vector<GmVec3> corners = {{-w, 0.0f, -d}, {-w, 0.0f, d}, {w, 0.0f, d}, {w, 0.0f, -d}};
        // Half of the time the last corner goes, leaving the triangle (-w, -d), (-w, d), (w, d) in
        // x and z: one half of the rectangle.
        if (unit(random) < 0.0f) {
            corners.pop_back();
        }
        // Reversing the corners turns the winding, and with it the side the normal points to.
        if (unit(random) < 0.0f) {
            std::reverse(corners.begin(), corners.end());
        }
        auto polygon =
            std::make_unique<GmSurfPolygon>(physics_support::Polygon(corners, unit(random) < 0.0f, StaticMaterial));
        std::copy(polygon->vertices.begin(), polygon->vertices.end(), surface.polygonVertices);
        surface.polygonVertexCount = polygon->VertexCount();
        surface.polygonNormal = polygon->normal;
        surface.polygonBackSide = polygon->backSide;
        shape = std::move(polygon);
        break;
    }
    }
    // Needs the finished shape, whichever branch built it, so the bounds and the buffer choice
    // come from the engine instead of being worked out again here.
    shape->GetBoundingBox(surface.localBounds);
    surface.usesSphereContactBuffer = shape->UsesSphereContactBuffer() != 0;
    return shape;
}

// A scene of the one surface under the first target group's root.
struct OneSurfaceScene {
    // The flat view points at this object's own surface and cells. A copied or moved scene would
    // still point into the old one, so it is built in place and kept until the comparison is over.
    CudaSceneSurface surface;
    CudaSceneAccelerationCell cells[2];
    FlatStaticScene flat;

    explicit OneSurfaceScene(const CudaSceneSurface& source) : surface(source)
    {
        // Large enough to hold any pose drawn here, so neither cell can rule the surface out
        // before the shapes themselves are tested.
        const GmBoxAligned everywhere{{}, {1.0e6f, 1.0e6f, 1.0e6f}};
        // The root names no surface; the second cell names surface 0, the only one.
        cells[0] = {everywhere, 2, CudaNoIndex};
        cells[1] = {everywhere, 1, 0};
        flat.surfaces = &surface;
        flat.accelerationCells = cells;
        // The array starts at zero while the target group's number is one higher, hence the
        // subtraction. The group's range is the two cells from cell 0.
        flat.accelerationGroups[CarStaticTargetGroup(0) - 1] = {0, 2};
    }
};

// The name becomes part of the gtest name, so it must be unique and hold only letters, digits or
// underscores.
struct PairCase {
    const char* name;
    Kind car;
    Kind other;
    // Pairs the engine has no query for add nothing on either side.
    bool queried;
};

class CarStaticPrimitivePairTest : public ::testing::TestWithParam<PairCase> {};

// Random poses of the two shapes near each other: the detection has as
// many contacts as the engine's query of the car's shape against the static
// one, each the same bits, materials included.
TEST_P(CarStaticPrimitivePairTest, TheDetectionGivesTheEnginesContacts)
{
    // Held through all trials, so the detection and the engine's query run under the same
    // execution settings.
    dodo::simulation::DeterministicExecutionScope scope;
    const PairCase& pair = GetParam();
    // Each pair has its own fixed seed, so a failing trial number can be reached again by running
    // that pair alone.
    std::mt19937 random(static_cast<u32>(pair.car) * 31u + static_cast<u32>(pair.other));
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    u32 hits = 0;
    constexpr u32 Trials = 2000;
    for (u32 trial = 0; trial < Trials; ++trial) {
        const std::string where = std::string(pair.name) + ", trial " + std::to_string(trial);
        CudaVehicleCollisionShape carShape;
        carShape.surfaceType = static_cast<u32>(pair.car);
        carShape.localPose.SetIdentity();
        const GmVec3 half = RandomHalfExtents(random);
        // A sphere gets a cube of bounds from half.y, an ellipsoid stays centred, and only a box
        // takes three more draws for an offset center.
        carShape.localBounds = pair.car == Kind::Sphere ? GmBoxAligned{{}, {half.y, half.y, half.y}}
                               : pair.car == Kind::Ellipsoid
                                   ? GmBoxAligned{{}, half}
                                   : GmBoxAligned{{unit(random) * 0.3f, unit(random) * 0.3f, unit(random) * 0.3f}, half};
        const std::unique_ptr<GmSurf> car = CarSurface(pair.car, carShape.localBounds);

        CudaSceneSurface record;
        const std::unique_ptr<GmSurf> other = StaticSurface(pair.other, random, record);
        record.localToWorld = RandomPose(random, 1.5f);
        record.worldToLocal.SetInverse(record.localToWorld);
        const OneSurfaceScene scene(record);

        const GmIso4 location = RandomPose(random, 1.5f);
        // Left unset on purpose: the detection fills these through the shape set, and pose is read
        // again below as the place of the engine's car shape.
        GmIso4 pose;
        GmBoxAligned treeBox;
        GmBoxAligned bounds;
        const CarShapeSet set{{&carShape, 1, nullptr, 0}, &pose, &treeBox, &bounds};
        std::vector<MeshContact> raw(8);
        std::vector<u32> rawShapes(8);
        std::vector<u32> rawSurfaces(8);
        std::vector<CudaCollision> contacts(8);
        // Four parallel arrays share the one capacity of 8.
        const CarContactStorage storage{raw.data(), rawShapes.data(), rawSurfaces.data(), contacts.data(), 8};
        const CarStaticContactsResult result = DetectCarStaticContacts(location, set, scene.flat, storage);
        ASSERT_EQ(result.status, Status::Success) << where;

        CHmsCollisionBuffer expected;
        // The car stays on the first side and the static shape on the second, which fixes the
        // normal's direction and which material is A or B.
        const LocatedGmSurf a{car.get(), &pose, true};
        const LocatedGmSurf b{other.get(), &scene.surface.localToWorld, true};
        GmSurf::ComputeCollision(a, b, expected);
        // Fatal, since the loop below indexes both lists by this count and dereferences the
        // engine's pointer without a check.
        ASSERT_EQ(result.count, expected.PhysicalCollisionCount()) << where;
        for (u32 c = 0; c < result.count; ++c) {
            const CudaCollision& actual = contacts[c];
            const GmCollision& reference = *expected.PhysicalCollisionAtOrNull(c);
            EXPECT_TRUE(SameBits(actual.separation, reference.separation)) << where;
            EXPECT_TRUE(SameBits(actual.impulseNormal, reference.impulseNormal)) << where;
            EXPECT_TRUE(SameBits(actual.contactPoint, reference.contactPoint)) << where;
            EXPECT_TRUE(SameBits(actual.extraNegated, reference.extraNegated)) << where;
            EXPECT_EQ(actual.materialA, reference.localMaterialA.Index()) << where;
            EXPECT_EQ(actual.materialB, reference.localMaterialB.Index()) << where;
            EXPECT_EQ(actual.sphereMergePrimary != 0, reference.sphereMergePrimary) << where;
            EXPECT_EQ(actual.staticSurfaceIndex, 0u) << where;
        }
        // Counts trials that touch, not contacts: a box resting on a box with several contacts
        // still adds one.
        hits += result.count != 0 ? 1u : 0u;
        if (HasFailure()) {
            break;
        }
    }
    if (pair.queried) {
        // Enough of both outcomes to mean something.
        EXPECT_GT(hits, Trials / 20) << pair.name;
        // With 2000 trials the margin is 100, so between 101 and 1899 of them must touch.
        EXPECT_LT(hits, Trials - Trials / 20) << pair.name;
    } else {
        EXPECT_EQ(hits, 0u) << pair.name;
    }
}

// Three car kinds against four static kinds make twelve pairs; the four marked false must give no
// contact in any trial.
INSTANTIATE_TEST_SUITE_P(EveryPair, CarStaticPrimitivePairTest,
                         ::testing::Values(PairCase{"SphereSphere", Kind::Sphere, Kind::Sphere, true},
                                           PairCase{"SphereEllipsoid", Kind::Sphere, Kind::Ellipsoid, true},
                                           PairCase{"SphereBox", Kind::Sphere, Kind::Box, true},
                                           PairCase{"SpherePolygon", Kind::Sphere, Kind::Polygon, true},
                                           PairCase{"EllipsoidSphere", Kind::Ellipsoid, Kind::Sphere, true},
                                           PairCase{"EllipsoidEllipsoid", Kind::Ellipsoid, Kind::Ellipsoid, false},
                                           PairCase{"EllipsoidBox", Kind::Ellipsoid, Kind::Box, false},
                                           PairCase{"EllipsoidPolygon", Kind::Ellipsoid, Kind::Polygon, true},
                                           PairCase{"BoxSphere", Kind::Box, Kind::Sphere, true},
                                           PairCase{"BoxEllipsoid", Kind::Box, Kind::Ellipsoid, false},
                                           PairCase{"BoxBox", Kind::Box, Kind::Box, true},
                                           PairCase{"BoxPolygon", Kind::Box, Kind::Polygon, false}),
                         [](const ::testing::TestParamInfo<PairCase>& param) { return std::string(param.param.name); });

// A full storage stops a primitive's contact as it stops a mesh's.
TEST(CarStaticPrimitiveContacts, AFullStorageEndsTheDetectionWithItsStatus)
{
    CudaVehicleCollisionShape carShape;
    carShape.surfaceType = static_cast<u32>(Kind::Box);
    carShape.localPose.SetIdentity();
    carShape.localBounds = {{}, {1.0f, 1.0f, 1.0f}};
    CudaSceneSurface record;
    record.type = static_cast<u32>(Kind::Sphere);
    record.sphereRadius = 1.0f;
    record.localToWorld.SetIdentity();
    // The box's face is at x = 1 and the sphere of radius 1 reaches back to x = 0.5, so they
    // overlap by 0.5 and give a single contact.
    record.localToWorld.translation = {1.5f, 0.0f, 0.0f};
    const OneSurfaceScene scene(record);
    GmIso4 location;
    location.SetIdentity();
    GmIso4 pose;
    GmBoxAligned treeBox;
    GmBoxAligned bounds;
    const CarShapeSet set{{&carShape, 1, nullptr, 0}, &pose, &treeBox, &bounds};
    MeshContact raw[1];
    u32 rawShapes[1];
    u32 rawSurfaces[1];
    CudaCollision contacts[1];
    const CarContactStorage roomy{raw, rawShapes, rawSurfaces, contacts, 1};
    const CarStaticContactsResult one = DetectCarStaticContacts(location, set, scene.flat, roomy);
    ASSERT_EQ(one.status, Status::Success);
    EXPECT_EQ(one.count, 1u);
    // The box's contact is the sphere's turned around, zeros too.
    EXPECT_TRUE(SameBits(contacts[0].impulseNormal, GmVec3{-1.0f, -0.0f, -0.0f}));

    // The same arrays with a capacity of 0: the stated capacity decides, not the memory behind it.
    // The contact found a moment ago now ends in an overflow with nothing counted.
    const CarContactStorage none{raw, rawShapes, rawSurfaces, contacts, 0};
    const CarStaticContactsResult full = DetectCarStaticContacts(location, set, scene.flat, none);
    EXPECT_EQ(full.status, Status::Overflow);
    EXPECT_EQ(full.overflowReason, cuda::collision::OverflowReason::CollisionCapacity);
    EXPECT_EQ(full.count, 0u);
}

}  // namespace car_static_primitive_contacts_test
