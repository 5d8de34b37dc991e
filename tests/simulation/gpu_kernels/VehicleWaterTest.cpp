/*
 * Compares the water forces on a reference car with those a kernel computes for flat copies of the
 * car and its body. The fixture draws tuning, pose, speeds and a water grid, and stores each in
 * the form the reference reads and in the form the kernel reads. The flat copies of car and body
 * are taken after the scene is set up and before the reference runs, because the reference changes
 * the car in place. A separate test covers the grids for which no water zone may be enabled.
 */
#include "simulation/gpu_kernels/VehicleWater.h"

#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/water/WaterOccupancyGrid.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <vector>

namespace vehicle_water_test {

using gpu_kernels_test::Draw;
using gpu_kernels_test::SameBytes;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

// A car in a flooded world and the same car as a candidate record: the
// water's forces and splashes of the reference car against the kernels',
// from drawn grids, boxes, poses and speeds.
class VehicleWaterTest : public ::testing::Test {
protected:
    void SetUp() override { scene_.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse); }

    CSceneVehicleCar& Car() { return scene_.Car(); }
    // The body of the item's first corpus. The pointers are followed unchecked, so this needs the
    // scene that SetUp has made drivable.
    CHmsDyna& Dyna() { return *Car().HmsItem()->CorpusAt(0)->Dynamics(); }

    // Gives one drawn curve to both sides: as a curve object bound to the reference's link, and as
    // a slice of the shared key array for the kernel. The count runs from 0 to 3, so curves
    // without keys are covered too.
    void BindCurve(CSceneVehicleTuningCurve& link, CudaTuningCurveId id, float spacing, float low, float high)
    {
        std::vector<CFuncKeysReal::Key> keys;
        const u32 count = draw_.Below(4);
        for (u32 i = 0; i < count; ++i) {
            keys.push_back({static_cast<float>(i) * spacing, draw_.Uniform(low, high)});
        }
        // A deque keeps its elements in place when it grows at the end, so curves bound earlier
        // keep their addresses.
        CFuncKeysReal& curve = curves_.emplace_back();
        curve.SetKeys(keys, CFuncKeysReal::Linear);
        link.Bind(curve);
        // The slice's offset is the size of the key array before this curve's keys are appended;
        // taken after the loop it would point past them. The third value marks linear
        // interpolation, matching SetKeys above.
        tuning_.curves[static_cast<u32>(id)] = {static_cast<u32>(keys_.size()), count, 1u, 0};
        for (const CFuncKeysReal::Key& key : keys) {
            keys_.push_back({key.x, key.value});
        }
    }

    void RandomTuning()
    {
        // The curves destroyed here were bound to the three links below, and each link is bound
        // anew before the car runs again.
        curves_.clear();
        keys_.clear();
        CSceneVehicleCarTuningWater& r = scene_.Tuning().water;
        BindCurve(r.splashVerticalImpulseCurve, CudaTuningCurveId::SplashVerticalImpulse, 2.0f, 0.0f, 2.0f);
        BindCurve(r.splashHorizontalImpulseCurve, CudaTuningCurveId::SplashHorizontalImpulse, 2.0f, 0.0f, 1.0f);
        // Keys lie 100 apart here, at 0, 100 and 200 for three keys, while the splash curves have
        // theirs at 0, 2 and 4.
        BindCurve(r.frictionFromSpeedCurve, CudaTuningCurveId::WaterFrictionFromSpeed, 100.0f, 0.0f, 50.0f);
        ReplayVehicleTuningWater& w = tuning_.water;
        w.buoyancyForce = draw_.Uniform(0.0f, 30.0f);
        w.splashHorizontalSpeedThreshold = draw_.Uniform(0.0f, 40.0f);
        w.splashTotalSpeedThreshold = draw_.Uniform(0.0f, 40.0f);
        w.angularLinearDamping = draw_.Uniform(0.0f, 2.0f);
        w.angularSpeedDamping = draw_.Uniform(0.0f, 2.0f);
        // Copied from the flat tuning instead of drawn again, so both sides hold identical floats.
        r.buoyancyForce = w.buoyancyForce;
        r.splashHorizontalSpeedThreshold = w.splashHorizontalSpeedThreshold;
        r.splashTotalSpeedThreshold = w.splashTotalSpeedThreshold;
        r.angularLinearDamping = w.angularLinearDamping;
        r.angularSpeedDamping = w.angularSpeedDamping;
    }

    // A small grid around the car, wet or dry cell by cell, now and then
    // with a plane map (which may not fit and so disable the zone), and a
    // surface somewhere about the car's box.
    void RandomWater(float surfaceHeight)
    {
        WaterOccupancyGrid grid;
        grid.cellSize = {draw_.Uniform(0.5f, 4.0f), draw_.Uniform(0.5f, 4.0f)};
        grid.origin = {draw_.Uniform(-8.0f, 0.0f), draw_.Uniform(-8.0f, 0.0f)};
        grid.dimensions = {1 + draw_.Below(6), 1 + draw_.Below(6)};
        grid.outside = draw_.Chance(0.5) ? WaterOccupancy::Water : WaterOccupancy::Dry;
        for (u32 i = 0; i < grid.dimensions.x * grid.dimensions.y; ++i) {
            grid.cells.push_back(draw_.Chance(0.6) ? WaterOccupancy::Water : WaterOccupancy::Dry);
        }
        if (draw_.Chance(0.2)) {
            // With one plane the outside index is 0 or 1 and a cell's index 0 to 2. Index 2 does
            // not fit one plane, so some of these maps are refused.
            const u32 planes = draw_.Below(3);
            grid.planes.assign(planes, GmVec4{});
            grid.outsidePlaneIndex = static_cast<u8>(draw_.Below(planes + 1));
            for (u32 i = 0; i < grid.cells.size(); ++i) {
                grid.planeIndices.push_back(static_cast<u8>(draw_.Below(planes + 2)));
            }
        }
        surfaceHeight_ = surfaceHeight;
        // Mostly far below the body, whose height is drawn from -1 to 3; otherwise within the
        // heights where the body moves.
        const float cull = draw_.Chance(0.7) ? -1000.0f : draw_.Uniform(-2.0f, 4.0f);
        scene_.Physics().collisionZone.ConfigureWater(grid, surfaceHeight_, cull);

        CudaWaterGrid& flat = grid_;
        flat.present = 1;
        flat.cellSize = grid.cellSize;
        flat.origin = grid.origin;
        flat.dimensions = grid.dimensions;
        flat.outsideOccupancy = static_cast<u32>(grid.outside);
        flat.outsidePlaneIndex = grid.outsidePlaneIndex;
        flat.surfaceHeight = surfaceHeight_;
        flat.secondaryCullHeight = cull;
        occupancy_.clear();
        for (const WaterOccupancy cell : grid.cells) {
            // One byte per cell in the order of the grid's cells. The bytes are kept in a member
            // because the zone is made from a pointer to them and used after this function
            // returns.
            occupancy_.push_back(static_cast<u8>(cell));
        }
        // Empty when no plane map was drawn; the zone is then given a count of zero.
        planeIndices_ = grid.planeIndices;
        zone_ = kernels::MakeWaterZone(flat, occupancy_.data(), planeIndices_.data(),
                                       static_cast<u32>(planeIndices_.size()), static_cast<u32>(grid.planes.size()));
    }

    // The body somewhere over the grid, tilted, moving and spinning.
    void RandomBody()
    {
        // Starts from the body's present state, so whatever is not drawn below keeps a consistent
        // value.
        CHmsDyna::RuntimeClone clone = Dyna().CaptureRuntimeClone();
        // The first component is 1 before normalizing, so the length cannot be zero.
        GmQuat q{1.0f, draw_.Uniform(-0.5f, 0.5f), draw_.Uniform(-1.0f, 1.0f), draw_.Uniform(-0.5f, 0.5f)};
        q.Normalize();
        clone.currentState.rotation.Set(q);
        clone.currentState.position = {draw_.Uniform(-6.0f, 6.0f), draw_.Uniform(-1.0f, 3.0f),
                                       draw_.Uniform(-6.0f, 6.0f)};
        const float fast = draw_.Chance(0.5) ? 60.0f : 5.0f;
        clone.currentState.linearSpeed = draw_.Vector(fast);
        // Exact rest, which the random speeds would hardly ever give, is forced in about one round
        // of twenty.
        if (draw_.Chance(0.05)) {
            clone.currentState.linearSpeed = {};
        }
        clone.currentState.angularSpeed = draw_.Vector(3.0f);
        // Force and torque start from drawn values, so a kernel that overwrote them instead of
        // adding would show a difference.
        clone.currentState.force = draw_.Vector(1.0e4f);
        clone.currentState.torque = draw_.Vector(1.0e3f);
        ASSERT_TRUE(Dyna().PrepareRuntimeCloneRestore(clone));
        Dyna().RestoreRuntimeClone(clone);
    }

    // Copies the car's water state, first two event records, air control and accumulators. Call it
    // before the reference applies its forces, or the kernel would start from the finished result.
    CudaVehicleState CandidateCar()
    {
        CudaVehicleState car;
        car.water = Car().WaterState();
        const auto events = Car().CaptureRuntimeClone().vehicle.vehicleEvents;
        car.vehicleEvents[0] = events[0];
        car.vehicleEvents[1] = events[1];
        car.airControl = Access::AirControl(Car());
        car.forceAccumulators = Access::Accumulators(Car());
        return car;
    }

    // The same for the body: state, parameters and activity flags are copied by value, so the
    // kernel works on its own body.
    CudaDynamicBodyState CandidateBody()
    {
        CudaDynamicBodyState body;
        body.current = Dyna().CurrentState();
        body.parameters = Dyna().Parameters();
        body.dynamicActive = Dyna().IsDynamicActive();
        body.dynamicType = static_cast<u32>(Dyna().DynamicType());
        return body;
    }

    vehicletest::CarOnGroundScene scene_;
    // The fixed seed gives the same draws on each run, so the round number in a failure message is
    // enough to find the case again.
    Draw draw_{std::mt19937(591)};
    CudaVehicleTuning tuning_;
    std::deque<CFuncKeysReal> curves_;
    // The keys of all bound curves one after another; each entry in the tuning's curve table names
    // its slice by offset and count.
    std::vector<CudaTuningCurveKey> keys_;
    CudaWaterGrid grid_;
    std::vector<u8> occupancy_;
    std::vector<u8> planeIndices_;
    kernels::WaterZone zone_;
    float surfaceHeight_ = 0.0f;
};

TEST_F(VehicleWaterTest, FloatingAndSplashingEqualTheReferenceCar)
{
    int floated = 0;
    int splashed = 0;
    int dry = 0;
    for (int i = 0; i < 5000; ++i) {
        RandomTuning();
        RandomBody();
        const GmVec3 center{draw_.Uniform(-0.5f, 0.5f), draw_.Uniform(0.0f, 1.5f), draw_.Uniform(-0.5f, 0.5f)};
        const GmBoxAligned box{center, {0.9f, draw_.Uniform(0.1f, 0.8f), 2.0f}};
        Car().SetWaterBoxLocal(box);
        // Often just deep enough to splash into.
        GmBoxAligned world;
        world.SetMult(box, {Dyna().CurrentState().rotation, Dyna().CurrentState().position});
        // The lower edge of the box in world space. The absolute value makes it the lower edge
        // whichever sign the half extent has after the transform.
        const float lower = world.center.y - std::fabs(world.halfExtents.y);
        // With the lower edge at 1.2, the first choice puts the surface between 1.7 and 2.1; the
        // second may miss the box altogether.
        RandomWater(draw_.Chance(0.4) ? lower + draw_.Uniform(0.5f, 0.9f) : draw_.Uniform(-2.0f, 4.0f));
        Access::EditRecords(Car(), [&](Access::Clone& clone) { clone.airControl.refreshMemory = draw_.Chance(0.3); });
        // Reset before the car is copied, so a splash left pending by the round before reaches
        // neither side.
        Car().WaterState().splashPending = false;
        const GmVec3 forceToSubtract = draw_.Vector(2.0e4f);

        CudaVehicleState car = CandidateCar();
        CudaDynamicBodyState body = CandidateBody();
        // Read before the reference runs; a splash is later recognized by this event value having
        // changed.
        const u32 splashesBefore = Car().VehicleEventValue(CSceneVehicle::EVehicleEvent_WaterSplash);
        const int expected = Access::ApplyWaterForces(Car(), forceToSubtract);
        const bool floats = kernels::ApplyWaterForces(car, body, tuning_, keys_.data(), zone_, forceToSubtract);
        ASSERT_EQ(floats, expected != 0) << i;
        ASSERT_TRUE(SameBytes(body.current, Dyna().CurrentState())) << i;
        ASSERT_EQ(body.dynamicActive != 0, Dyna().IsDynamicActive()) << i;
        ASSERT_TRUE(SameBytes(car.forceAccumulators, Access::Accumulators(Car()))) << i;
        ASSERT_TRUE(SameBytes(car.water, Car().WaterState())) << i;
        ASSERT_TRUE(SameBytes(car.vehicleEvents[1], Car().CaptureRuntimeClone().vehicle.vehicleEvents[1])) << i;
        floated += floats ? 1 : 0;
        const bool splash = Car().VehicleEventValue(CSceneVehicle::EVehicleEvent_WaterSplash) != splashesBefore;
        splashed += splash ? 1 : 0;
        // The whole condition is tested before the choice, so a round counts as dry when it
        // neither floated nor splashed.
        dry += !floats && !splash ? 1 : 0;
    }
    // Equality alone would also hold if no round touched water; these floors make sure that the
    // three outcomes were really compared.
    EXPECT_GT(floated, 500);
    EXPECT_GT(splashed, 100);
    EXPECT_GT(dry, 500);
}

// Without water, or with a plane map the zone refuses, nothing floats.
TEST_F(VehicleWaterTest, NoWaterOrAnUnfitPlaneMapFloatsNothing)
{
    CudaWaterGrid grid;
    grid.surfaceHeight = 100.0f;
    grid.outsideOccupancy = 1;
    // The grid is not marked present yet, so neither the high surface nor the wet outside enables
    // the zone.
    EXPECT_FALSE(kernels::MakeWaterZone(grid, nullptr, nullptr, 0, 0).enabled);
    grid.present = 1;
    grid.dimensions = {1, 1};
    const u8 wet = 1;
    EXPECT_TRUE(kernels::WaterAcceptsRegion(kernels::MakeWaterZone(grid, &wet, nullptr, 0, 0), {0.5f, 0.5f}, 0.0f,
                                            1.0f));
    // Index 2 with a single plane: one cell that does not fit disables the whole zone.
    const u8 pastThePlanes = 2;
    EXPECT_FALSE(kernels::MakeWaterZone(grid, &wet, &pastThePlanes, 1, 1).enabled);
    // The cell's own index is now 1, which leaves the outside index as the value that does not
    // fit.
    grid.outsidePlaneIndex = 2;
    EXPECT_FALSE(kernels::MakeWaterZone(grid, &wet, &wet, 1, 1).enabled);
}

}  // namespace vehicle_water_test
