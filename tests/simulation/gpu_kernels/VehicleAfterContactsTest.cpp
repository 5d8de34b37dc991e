/*
 * Compares the state sample that the car takes after its contacts with the kernels' version, over
 * thousands of random states. The fixture owns one drivable car: RandomState overwrites its
 * records and its body, and Record captures both as a candidate record. Each round records the
 * car, lets it take its sample, records it again, and then runs the kernels on the first record,
 * which must turn into the second.
 */
#include "simulation/gpu_kernels/VehicleAfterContacts.h"

#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace vehicle_after_contacts_test {

using gpu_kernels_test::Draw;
using gpu_kernels_test::SameBytes;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

// The reference car's state sample after contacts against the kernels',
// both compared as candidate records: the reference car's clone is encoded
// before and after its own sample, the kernels sample the first record.
class VehicleAfterContactsTest : public ::testing::Test {
protected:
    // Each test starts with a drivable car on the slip response model; the random states are then
    // written over it.
    void SetUp() override { scene_.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse); }

    CSceneVehicleCar& Car() { return scene_.Car(); }
    CHmsDyna& Dyna() { return *Car().HmsItem()->CorpusAt(0)->Dynamics(); }

    std::unique_ptr<CudaCandidateState> Record()
    {
        ReplaySimulationInstanceClone instance;
        instance.runtime.vehicle.car = Car().CaptureRuntimeClone();
        // This instance is put together by hand, with no session to supply the surface flags, so
        // each wheel gets an entry set to false.
        instance.runtime.vehicle.wheelSurfaces.movedByUpdateSurface.assign(Car().WheelGetCount(), false);
        // The assignment goes through the CHmsDyna clone type, so it fills just that part of the
        // instance's body.
        static_cast<CHmsDyna::RuntimeClone&>(instance.runtime.body) = Dyna().CaptureRuntimeClone();
        auto record = std::make_unique<CudaCandidateState>();
        EXPECT_EQ(EncodeCudaCandidateState(instance, 0, 0, 0, 0, record.get()), CudaStateConversionResult::Success);
        return record;
    }

    CSceneVehicleCarImpactState Impact() { return static_cast<CSceneVehicleCarImpactState>(draw_.Below(3)); }

    // Contacts, air control and turbo are changed through a clone of the car, while controls,
    // engine, feedback and wheels are written in place. The body comes last, with its own clone.
    void RandomState()
    {
        Access::EditRecords(Car(), [&](Access::Clone& clone) {
            scene_vehicle_car::SContacts& c = clone.contacts;
            c.bodyContactCount = draw_.Chance(0.5) ? 0 : draw_.Below(6);
            // Now and then the normal sum is exactly zero, even when the contact count is not,
            // which covers a sum without a direction.
            c.bodyContactNormalSum = draw_.Chance(0.05) ? GmVec3{} : draw_.Vector(3.0f);
            c.bodyContactPointSum = draw_.Vector(5.0f);
            c.wheelContactCount = draw_.Below(5);
            c.bodyImpactState = Impact();
            c.frontWheelImpactState = Impact();
            c.rearWheelImpactState = Impact();
            // Asphalt is favoured because it is the one material the test maps to a definition.
            // The other draws reach the case of a material without one.
            c.lastWheelContactMaterial = draw_.Chance(0.8) ? EPlugSurfaceMaterialId_Asphalt
                                                           : static_cast<EPlugSurfaceMaterialId>(draw_.Below(20));
            clone.airControl.refreshMemory = draw_.Chance(0.5);
        });
        Access::Controls(Car()).steeringControl = draw_.Uniform(-1.0f, 1.0f);
        Access::Controls(Car()).noGroundFrictionGuard = draw_.Chance(0.2);
        Access::Engine(Car()).engineInputMemory = draw_.Uniform(0.0f, 10.0f);
        Access::Feedback(Car()).sideSpring.value = draw_.Uniform(-1.0f, 1.0f);
        Access::EditRecords(Car(), [&](Access::Clone& clone) {
            clone.turbo.type =
                draw_.Chance(0.3) ? scene_vehicle_car::ETurboType_Direct : scene_vehicle_car::ETurboType_Inactive;
            clone.turbo.progressRatio = draw_.Uniform(0.0f, 1.0f);
        });
        for (u32 w = 0; w < Car().WheelGetCount(); ++w) {
            CSceneVehicleCar::SSimulationWheel::SRealTimeState& state = Access::WheelAt(Car(), w).realTimeState;
            state.damperAbsorb = draw_.Uniform(-0.2f, 0.2f);
            state.wheelSpinAngle = draw_.Uniform(0.0f, 100.0f);
            state.contactPresent = draw_.Chance(0.7);
            state.slipping = draw_.Chance(0.3);
            state.visualRotation = draw_.Matrix(1.0f);
            state.rejectedNormalContactPoint = draw_.Vector(1.0f);
        }
        CHmsDyna::RuntimeClone clone = Dyna().CaptureRuntimeClone();
        // The first component is fixed at 1 before normalizing, so the length is never zero and
        // the rotation is always valid.
        GmQuat q{1.0f, draw_.Uniform(-0.5f, 0.5f), draw_.Uniform(-1.0f, 1.0f), draw_.Uniform(-0.5f, 0.5f)};
        q.Normalize();
        clone.currentState.rotation.Set(q);
        clone.currentState.position = draw_.Vector(100.0f);
        // Half of the states draw from a small speed range and half from a large one, so slow cars
        // are not drowned out by fast ones.
        clone.currentState.linearSpeed = draw_.Vector(draw_.Chance(0.5) ? 3.0f : 60.0f);
        ASSERT_TRUE(Dyna().PrepareRuntimeCloneRestore(clone));
        Dyna().RestoreRuntimeClone(clone);
    }

    vehicletest::CarOnGroundScene scene_;
    // The seed is fixed, so a failing round number leads to the same state on the next run.
    Draw draw_{std::mt19937(5991)};
};

TEST_F(VehicleAfterContactsTest, TheStateSampleEqualsTheReferenceCars)
{
    // The container hands out its material as const. The test rewrites its values in place each
    // round, so that the car reads new ones without being set up again.
    CSceneVehicleMaterial& asphalt = *const_cast<CSceneVehicleMaterial*>(Car().MaterialContainer()->MaterialAt(0));
    int bodyContacts = 0;
    for (int i = 0; i < 3000; ++i) {
        RandomState();
        asphalt.fakeContactSpeedScale = draw_.Uniform(0.0f, 1.0f);
        asphalt.fakeContactDepthMax = draw_.Uniform(0.0f, 1.0f);
        asphalt.feedbackScale = draw_.Uniform(0.0f, 2.0f);
        // The divisor is drawn from 1 upwards, so it is never zero.
        asphalt.feedbackSpeedDivisor = draw_.Uniform(1.0f, 20.0f);
        // The kernels get the same values through a definition of their own. A new value drawn for
        // the car's material has to be copied here too, or the two sides would sample different
        // materials.
        VehicleMaterialDefinition material;
        material.naturalId = EPlugSurfaceMaterialId_Asphalt;
        material.fakeContactSpeedScale = asphalt.fakeContactSpeedScale;
        material.fakeContactDepthMax = asphalt.fakeContactDepthMax;
        material.feedbackScale = asphalt.feedbackScale;
        material.feedbackSpeedDivisor = asphalt.feedbackSpeedDivisor;
        // The table holds one material, so index 0 is valid and index 1 lies past its end. Filling
        // with 1 leaves each surface without a material until asphalt is set to 0.
        std::vector<u32> remap(EPlugSurfaceMaterialId_Count, 1u);
        remap[EPlugSurfaceMaterialId_Asphalt] = 0;
        const kernels::VehicleMaterialTables tables{&material, 1, remap.data(), static_cast<u32>(remap.size())};
        // The reference's remap: asphalt to the one material, the rest to none.
        std::vector<u32> reference(EPlugSurfaceMaterialId_Count, 1u);
        reference[EPlugSurfaceMaterialId_Asphalt] = 0;
        Car().SetMaterialRemap(reference);

        // The order matters: AfterContacts changes the car, so the kernels' starting record must
        // be taken before it and the expected record after it.
        const std::unique_ptr<CudaCandidateState> actual = Record();
        Car().AfterContacts();
        const std::unique_ptr<CudaCandidateState> expected = Record();
        kernels::CarAfterContacts(actual->vehicle, actual->body, tables);
        ASSERT_TRUE(SameBytes(actual->vehicle.frameHistory, expected->vehicle.frameHistory)) << i;
        ASSERT_TRUE(SameBytes(actual->vehicle.contacts, expected->vehicle.contacts)) << i;
        ASSERT_TRUE(SameBytes(actual->vehicle.wheels, expected->vehicle.wheels)) << i;
        // The whole vehicle is compared last. The narrower checks above name the part that
        // differs, and this one catches a write to any other part.
        ASSERT_TRUE(SameBytes(actual->vehicle, expected->vehicle)) << i;
        bodyContacts += expected->vehicle.frameHistory.physicsCurrent.hasBodyContact;
    }
    // A body contact count above zero is drawn in about 5 of 12 rounds, near 1250 of the 3000, so
    // the bound leaves room for chance while still showing that the contact branch is exercised.
    EXPECT_GT(bodyContacts, 1000);
}

}  // namespace vehicle_after_contacts_test
