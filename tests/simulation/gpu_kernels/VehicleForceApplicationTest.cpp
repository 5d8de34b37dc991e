/*
 * Applies drawn forces and torques to the reference car and, through the kernels, to a copy of its
 * state, and expects identical bytes afterwards. RandomBody writes a drawn state into the car and
 * returns the candidate body copied from it; the test then copies the car's force accumulators,
 * applies one drawn operation to both sides and compares. The copies have to be taken before the
 * operation, since the accessors read the live car.
 */
#include "simulation/gpu_kernels/VehicleForceApplication.h"

#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace vehicle_force_application_test {

using gpu_kernels_test::SameBytes;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

using gpu_kernels_test::Draw;

// The reference car's body in a drawn pose with a drawn force, torque and
// centre of mass, and the same body as the candidate carries it.
class VehicleForceApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { scene_.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse); }

    CHmsDyna& Dyna() { return *scene_.Car().HmsItem()->CorpusAt(0)->Dynamics(); }

    CudaDynamicBodyState RandomBody()
    {
        CHmsDyna::RuntimeClone clone = Dyna().CaptureRuntimeClone();
        CHmsDyna::CHmsStateDyna& s = clone.currentState;
        GmQuat q{draw_.Uniform(-1, 1), draw_.Uniform(-1, 1), draw_.Uniform(-1, 1), draw_.Uniform(-1, 1)};
        q.Normalize();
        s.rotationQuat = q;
        // The state holds the rotation as a quaternion and as a separate member; both are set from
        // the same q so that they agree.
        s.rotation.Set(q);
        s.position = draw_.Vector(500.0f);
        s.force = draw_.Vector(2.0e4f);
        s.torque = draw_.Vector(3.0e3f);
        clone.dynaParams.localCenterOfMass = draw_.Vector(0.5f);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and this
        // function returns a body.
        EXPECT_TRUE(Dyna().PrepareRuntimeCloneRestore(clone));
        Dyna().RestoreRuntimeClone(clone);
        // The accumulator belongs to the car, not to the body's clone, so it is drawn separately;
        // the caller copies it into the candidate after this function returns.
        Access::Accumulators(scene_.Car()).force = draw_.Vector(100.0f);

        CudaDynamicBodyState body;
        body.parameters = Dyna().Parameters();
        body.current = Dyna().CurrentState();
        return body;
    }

    void ExpectSameBody(const CudaDynamicBodyState& body, const CudaVehicleState& car, int i)
    {
        ASSERT_TRUE(SameBytes(body.current.force, Dyna().CurrentState().force)) << i;
        ASSERT_TRUE(SameBytes(body.current.torque, Dyna().CurrentState().torque)) << i;
        ASSERT_TRUE(SameBytes(car.forceAccumulators.force, Access::Accumulators(scene_.Car()).force)) << i;
    }

    vehicletest::CarOnGroundScene scene_;
    Draw draw_{std::mt19937(59)};
};

TEST_F(VehicleForceApplicationTest, ForcesAtAPointCentralForcesAndTorquesEqualTheReferences)
{
    for (int i = 0; i < 3000; ++i) {
        CudaDynamicBodyState body = RandomBody();
        CudaVehicleState car;
        car.forceAccumulators = Access::Accumulators(scene_.Car());
        const GmVec3 force = draw_.Vector(5.0e3f);
        switch (draw_.Below(3)) {
        case 0: {
            const GmVec3 point = draw_.Vector(2.0f);
            scene_.Car().AddVehicleForce(force, point);
            kernels::AddVehicleForce(car, body, force, point);
            break;
        }
        case 1:
            scene_.Car().AddVehicleCentralForce(force);
            kernels::AddVehicleCentralForce(car, body, force);
            break;
        default:
            scene_.Car().AddVehicleTorque(force);
            // The kernel's torque takes no car state, so the accumulator comparison below also
            // checks that the reference's torque leaves that force as it was.
            kernels::AddVehicleTorque(body, force);
            break;
        }
        ExpectSameBody(body, car, i);
        ASSERT_TRUE(SameBytes(kernels::LocalBodyForce(body), Dyna().GetLocalForce())) << i;
    }
}

}  // namespace vehicle_force_application_test
