/*
 * Runs one force step of the reference car and the same step in the kernels from identical drawn
 * inputs, and requires byte-equal results. Each drawing method writes a value to the reference
 * object and to the flat record the kernels read, so both sides start equal. An iteration draws
 * tuning, then car and body, then the request, and only then runs the two steps. The reference
 * car, its body and the random stream belong to the fixture and carry over from one iteration to
 * the next, so a case depends on the ones before it.
 */
#include "simulation/gpu_kernels/SlipResponseForces.h"

#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"
#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

namespace slip_response_forces_test {

using gpu_kernels_test::SameBytes;
using gpu_kernels_test::SameBits;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

using gpu_kernels_test::Draw;

// The slip-response forces of the reference car on its ground against the
// kernels', from drawn car, body and ground states: the whole handling step
// of the model the synthetic game's car drives with, out of water.
class SlipResponseForcesTest : public ::testing::Test {
protected:
    // The current tick for both sides: the kernel gets it as an argument, while the reference call
    // takes no tick and has it set up through the core. It is large enough that the ages
    // subtracted from it in RandomCar cannot wrap below zero.
    static constexpr u32 Tick = 7000;

    void SetUp() override
    {
        scene_.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse);
        // Saved before core_ is installed, since this is the pointer TearDown has to put back.
        previousCore_ = CMwCmdBufferCore::Current();
        core_.SetSimulationTime(10, Tick);
        core_.InstallAsCurrent();
    }
    // core_ is a member of the fixture and dies with it, so the earlier core must be current again
    // before that, or later tests would be left with a pointer to a destroyed object.
    void TearDown() override { CMwCmdBufferCore::RestoreCurrent(previousCore_); }

    CSceneVehicleCar& Car() { return scene_.Car(); }
    CHmsDyna& Dyna() { return *Car().HmsItem()->CorpusAt(0)->Dynamics(); }

    // Draws one curve and gives it to both sides: bound to the reference link as a key function,
    // and appended to keys_ as a range named in tuning_. With three keys the positions are 0, 100
    // and 200. If keys_ already holds 5 entries, the record starts at 5 with count 3, and the keys
    // land in slots 5 to 7.
    void BindCurve(CSceneVehicleTuningCurve& link, CudaTuningCurveId id, float low, float high)
    {
        std::vector<CFuncKeysReal::Key> keys;
        const u32 count = 1 + draw_.Below(3);
        for (u32 i = 0; i < count; ++i) {
            keys.push_back({static_cast<float>(i) * 100.0f, draw_.Uniform(low, high)});
        }
        // A deque does not move its elements when one is added at the end, so curves bound earlier
        // keep their addresses while later ones are created.
        CFuncKeysReal& curve = curves_.emplace_back();
        curve.SetKeys(keys, CFuncKeysReal::Linear);
        link.Bind(curve);
        // The offset is the size of keys_ before this curve's keys are appended; recording it
        // after the loop below would point past them.
        tuning_.curves[static_cast<u32>(id)] = {static_cast<u32>(keys_.size()), count, 1u, 0};
        for (const CFuncKeysReal::Key& key : keys) {
            keys_.push_back({key.x, key.value});
        }
    }

    // Draws a complete tuning for both sides. Clearing curves_ destroys the curves the reference
    // links were bound to, so all seven must be bound again before the reference car computes.
    // With keys_ emptied too, offsets restart at 0, and the seven curves together take 7 to 21
    // entries.
    void RandomTuning()
    {
        CSceneVehicleCarTuning& r = scene_.Tuning();
        curves_.clear();
        keys_.clear();
        BindCurve(r.maxSideFrictionFromSpeedCurve, CudaTuningCurveId::MaxSideFrictionFromSpeed, 5.0f, 30.0f);
        BindCurve(r.rolloverLateralFromSpeedCurve, CudaTuningCurveId::RolloverLateralFromSpeed, 0.0f, 0.5f);
        BindCurve(r.rolloverLateralCoefFromAngleCurve, CudaTuningCurveId::RolloverLateralCoefficientFromAngle, 0.0f,
                  2.0f);
        BindCurve(r.steering.driveTorqueFromSpeedCurve, CudaTuningCurveId::SteeringDriveTorqueFromSpeed, 0.0f, 4.0f);
        BindCurve(r.slipResponse.accelFromSpeedCurve, CudaTuningCurveId::SlipResponseAccelFromSpeed, 0.0f, 12.0f);
        BindCurve(r.slipResponse.slippingAccelFromSpeedCurve, CudaTuningCurveId::SlipResponseSlippingAccelFromSpeed,
                  0.0f, 8.0f);
        BindCurve(r.steering.slowDownFromSpeedCurve, CudaTuningCurveId::SteerSlowDownFromSpeed, 0.0f, 2.0f);

        ReplayVehicleGearedDriveScalars& g = tuning_.gearedDrive.scalars;
        // About one draw in ten is -1, outside the otherwise positive range, so the two sides are
        // also compared on a negative scale.
        g.lateralForceScale = draw_.Chance(0.1) ? -1.0f : draw_.Uniform(0.5f, 4.0f);
        g.slippingSideFrictionScale = draw_.Uniform(0.3f, 1.0f);
        g.sideFrictionSlipBlend = draw_.Uniform(0.0f, 1.0f);
        g.driveSideFrictionSlipBlend = draw_.Uniform(0.0f, 1.0f);
        g.sideForceToDriveTorqueScale = draw_.Uniform(0.0f, 0.1f);
        g.slippingSteerTorqueScale = draw_.Uniform(0.0f, 1.0f);
        g.forceZScale = draw_.Uniform(0.0f, 1.0f);
        g.forwardAccelBase = draw_.Uniform(0.0f, 20.0f);
        g.forwardAccelSpeedCoef = draw_.Uniform(-0.5f, 0.5f);
        g.forwardAccelCap = draw_.Uniform(0.0f, 20.0f);
        g.forwardAccelCapWhenSlipping = draw_.Uniform(0.0f, 20.0f);
        g.speedLimitForce = draw_.Uniform(0.0f, 50.0f);
        tuning_.gearedDrive.reverseSpeedNorm = draw_.Uniform(5.0f, 20.0f);
        g.slipRatioScale = draw_.Uniform(0.1f, 2.0f);
        tuning_.engineSpeedNorm = draw_.Uniform(20.0f, 90.0f);
        tuning_.steering.assistFullSpeed = draw_.Uniform(1.0f, 30.0f);
        tuning_.steering.slowDownScale = draw_.Uniform(0.0f, 2.0f);
        tuning_.bodyAirResponse.groundedSolidFeedback1 = draw_.Uniform(0.5f, 2.0f);
        ReplayVehicleSlipResponseTuning& s = tuning_.slipResponse;
        s.slippingAccelScale = draw_.Uniform(0.0f, 2.0f);
        // Tick counts go up to 59 while the ages drawn in RandomCar go up to 39, so an age can lie
        // on either side of its limit: 30 ticks is within a limit of 50 but beyond one of 10.
        s.steeringMemoryTicks = draw_.Below(60);
        s.slipSlowdownEnabled = draw_.Chance(0.5);
        s.slipSlowdownTicks = draw_.Below(60);
        s.rolloverTorqueCap = draw_.Uniform(0.0f, 30.0f);
        s.longitudinalTorqueScale = draw_.Uniform(0.0f, 0.5f);

        // The suspension as the drivable car has it, in either force mode.
        r.wheelForceMode = draw_.Chance(0.5) ? CSceneVehicleCarWheelForceMode_DirectSpring
                                             : CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse;
        r.suspension.wheelStaticSpringScale = draw_.Uniform(0.5f, 2.0f);
        tuning_.wheelForceMode = static_cast<u32>(r.wheelForceMode);
        // Spring, damper and rest absorption are not drawn. They are read from the reference car's
        // own tuning, so the copy runs from reference to record here, the opposite of the block
        // below.
        tuning_.suspension.wheelSpringCoef = r.suspension.wheelSpringCoef;
        tuning_.suspension.wheelDamperCoef = r.suspension.wheelDamperCoef;
        tuning_.suspension.wheelRestDamperAbsorb = r.suspension.wheelRestDamperAbsorb;
        tuning_.suspension.wheelStaticSpringScale = r.suspension.wheelStaticSpringScale;

        // The drawn record is now written back to the reference field by field. A new field drawn
        // above needs its line here as well, or the two sides would compute from different
        // tunings.
        CSceneVehicleCarGearedDriveTuning& rg = r.gearedDrive;
        rg.lateralForceScale = g.lateralForceScale;
        rg.slippingSideFrictionScale = g.slippingSideFrictionScale;
        rg.sideFrictionSlipBlend = g.sideFrictionSlipBlend;
        rg.driveSideFrictionSlipBlend = g.driveSideFrictionSlipBlend;
        rg.sideForceToDriveTorqueScale = g.sideForceToDriveTorqueScale;
        rg.slippingSteerTorqueScale = g.slippingSteerTorqueScale;
        rg.forceZScale = g.forceZScale;
        rg.forwardAccelBase = g.forwardAccelBase;
        rg.forwardAccelSpeedCoef = g.forwardAccelSpeedCoef;
        rg.forwardAccelCap = g.forwardAccelCap;
        rg.forwardAccelCapWhenSlipping = g.forwardAccelCapWhenSlipping;
        rg.speedLimitForce = g.speedLimitForce;
        rg.transmission.reverseSpeedNorm = tuning_.gearedDrive.reverseSpeedNorm;
        rg.slipRatioScale = g.slipRatioScale;
        r.engineSpeedNorm = tuning_.engineSpeedNorm;
        r.steering.assistFullSpeed = tuning_.steering.assistFullSpeed;
        r.steering.slowDownScale = tuning_.steering.slowDownScale;
        r.bodyAirResponse.groundedSolidFeedback1 = tuning_.bodyAirResponse.groundedSolidFeedback1;
        r.slipResponse.slippingAccelScale = s.slippingAccelScale;
        r.slipResponse.steeringMemoryTicks = s.steeringMemoryTicks;
        r.slipResponse.slipSlowdownEnabled = s.slipSlowdownEnabled ? 1u : 0u;
        r.slipResponse.slipSlowdownTicks = s.slipSlowdownTicks;
        r.slipResponse.rolloverTorqueCap = s.rolloverTorqueCap;
        r.slipResponse.longitudinalTorqueScale = s.longitudinalTorqueScale;
    }

    // Gives the car three materials that differ only in the drawn fourth blend value, and builds
    // the same three definitions for the kernels in the same order.
    void RandomMaterials()
    {
        // Earlier containers stay referenced until the fixture ends, 120 of them over 3000
        // iterations, so none is released while the car is being bound to its successor.
        containers_.push_back(MakeMwNod<CSceneVehicleMaterialContainer>());
        materials_.clear();
        for (u32 id = 0; id < 3; ++id) {
            CSceneVehicleMaterial& material = containers_.back()->AddMaterial();
            material.materialNaturalId = id;
            material.blendableVals = {1.0f, 1.0f, 1.0f, draw_.Uniform(0.3f, 1.2f)};
            VehicleMaterialDefinition definition;
            definition.naturalId = id;
            definition.blendableValues = {1.0f, 1.0f, 1.0f, material.blendableVals.w};
            materials_.push_back(definition);
        }
        Car().BindMaterialContainer(*containers_.back());
        // The remap has to follow the binding. The loop below reads it back from the car, one
        // entry for each surface material id, so the kernels use the reference's own table and its
        // construction is not what this test compares.
        Car().BuildVehicleMaterialsRemap();
        remap_.clear();
        for (u32 id = 0; id < EPlugSurfaceMaterialId_Count; ++id) {
            remap_.push_back(Car().MaterialRemapAt(id));
        }
    }

    // The car, its wheels and its body drawn into the reference car and
    // copied into the candidate records.
    void RandomCar(CudaVehicleState& car, CudaDynamicBodyState& body)
    {
        CSceneVehicleCar& reference = Car();
        car.wheels.count = reference.WheelGetCount();
        for (u32 w = 0; w < reference.WheelGetCount(); ++w) {
            CSceneVehicleCar::SSimulationWheel& wheel = Access::WheelAt(reference, w);
            // A reference into the car, so the draws change the reference wheel in place. Fields
            // not drawn keep what the last step left, and copying the whole struct at the end of
            // the loop carries those over too.
            CSceneVehicleCar::SSimulationWheel::SRealTimeState& s = wheel.realTimeState;
            s.contactPresent = draw_.Chance(0.7);
            s.contactMaterial = static_cast<EPlugSurfaceMaterialId>(draw_.Below(3));
            s.slipping = draw_.Chance(0.3);
            // Besides the occasional zero vector, the normal is deliberately not of unit length:
            // {0.3, 1, 0.1} measures about 1.049. A difference in how the sides normalize, or
            // treat zero, would show.
            s.accumulatedContactNormal = draw_.Chance(0.1) ? GmVec3{} : GmVec3{draw_.Uniform(-0.3f, 0.3f), 1.0f, 0.1f};
            s.damperAbsorb = draw_.Uniform(-0.2f, 0.3f);
            s.damperVelocity = draw_.Uniform(-3.0f, 3.0f);
            car.wheels.values[w].axle = static_cast<u32>(wheel.axle);
            car.wheels.values[w].forceApplicationPoint = wheel.forceApplicationPoint;
            car.wheels.values[w].realTime = s;
        }
        CSceneVehicleCar::SControls& controls = Access::Controls(reference);
        controls.lowSpeedGateA = draw_.Pedal();
        controls.lowSpeedGateB = draw_.Pedal();
        controls.forcedLowSpeedFriction = draw_.Chance(0.1);
        // Exactly zero steering is drawn about three times in ten, because a continuous range
        // would practically never produce it.
        controls.steeringControl = draw_.Chance(0.3) ? 0.0f : draw_.Uniform(-1.0f, 1.0f);
        controls.currentSteering = draw_.Uniform(-1.0f, 1.0f);
        Access::Engine(reference).useLowSpeedGateB = draw_.Chance(0.3);
        CSceneVehicleCar::SSlipMemoryState& memory = Access::SlipMemory(reference);
        memory.active = draw_.Chance(0.5);
        // Keeps startTick <= lastTick <= Tick, so unsigned age differences do not wrap. The
        // extremes are 7000 - 39 = 6961 for lastTick and 6961 - 39 = 6922 for startTick.
        memory.lastTick = Tick - draw_.Below(40);
        memory.startTick = memory.lastTick - draw_.Below(40);
        memory.steeringMemoryTick = Tick - draw_.Below(40);
        Access::GearedDrive(reference).wheelLongitudinalSpan = draw_.Uniform(2.0f, 3.0f);
        // Copied only after the reference fields are final. Turbo, the reverse threshold and the
        // accumulators are not drawn at all: they hold whatever the reference car has after
        // earlier steps.
        car.controls = controls;
        car.engine = Access::Engine(reference);
        car.slipMemory = memory;
        car.turbo = Access::Turbo(reference);
        car.gearedDrive = Access::GearedDrive(reference);
        car.reverseGearSpeedThreshold = Access::ReverseGearSpeedThreshold(reference);
        car.forceAccumulators = Access::Accumulators(reference);

        CHmsDyna::RuntimeClone clone = Dyna().CaptureRuntimeClone();
        // The fixed 1 keeps the length at least 1 before normalizing, so the division is never by
        // zero.
        GmQuat q{1.0f, draw_.Uniform(-0.2f, 0.2f), draw_.Uniform(-1.0f, 1.0f), draw_.Uniform(-0.2f, 0.2f)};
        q.Normalize();
        // The body stores its orientation both as quaternion and as matrix; both are set from the
        // same q so that they agree.
        clone.currentState.rotationQuat = q;
        clone.currentState.rotation.Set(q);
        // The body starts with force and torque already on it, so a side that overwrote them where
        // the other adds would be caught.
        clone.currentState.force = draw_.Vector(2.0e4f);
        clone.currentState.torque = draw_.Vector(2.0e3f);
        EXPECT_TRUE(Dyna().PrepareRuntimeCloneRestore(clone));
        Dyna().RestoreRuntimeClone(clone);
        // Read back after the restore, so the record holds what the reference body really
        // contains, not what was asked for.
        body.parameters = Dyna().Parameters();
        body.current = Dyna().CurrentState();
    }

    // The same request object goes to both sides, so nothing here needs a second copy.
    kernels::VehicleForceRequest RandomRequest()
    {
        kernels::VehicleForceRequest request;
        request.dt = 0.01f;
        request.currentForce = {draw_.Uniform(-500.0f, 500.0f), -1.2e4f, draw_.Uniform(-2000.0f, 2000.0f)};
        request.slopeAdherenceA = draw_.Chance(0.7) ? 1.0f : draw_.Uniform(0.0f, 1.0f);
        request.slopeAdherenceB = draw_.Chance(0.7) ? 1.0f : draw_.Uniform(0.0f, 1.0f);
        // Forward speed is drawn within 2 of standstill about one time in five; the wide range
        // alone would seldom land there.
        request.linearSpeed = {draw_.Uniform(-8.0f, 8.0f), draw_.Uniform(-1.0f, 1.0f),
                               draw_.Chance(0.2) ? draw_.Uniform(-2.0f, 2.0f) : draw_.Uniform(-30.0f, 100.0f)};
        request.angularSpeed = draw_.Vector(2.0f);
        request.visualSteerYaw = draw_.Uniform(-0.6f, 0.6f);
        request.hasGroundMaterial = draw_.Chance(0.85);
        request.materialVals = {draw_.Uniform(0.5f, 1.5f), draw_.Uniform(0.5f, 1.5f), draw_.Uniform(0.5f, 1.5f),
                                draw_.Uniform(0.3f, 1.5f)};
        return request;
    }

    vehicletest::CarOnGroundScene scene_;
    CMwCmdBufferCore core_;
    CMwCmdBufferCore* previousCore_ = nullptr;
    // The fixed seed repeats the same sequence, so the iteration number printed by a failed
    // assertion leads back to the case. Adding or reordering a draw changes every case after it.
    Draw draw_{std::mt19937(59)};
    CudaVehicleTuning tuning_;
    std::deque<CFuncKeysReal> curves_;
    // The keys of all curves end to end. Appending may reallocate, so a pointer into it is only
    // good once RandomTuning has finished.
    std::vector<CudaTuningCurveKey> keys_;
    std::vector<CMwNodRef<CSceneVehicleMaterialContainer>> containers_;
    std::vector<VehicleMaterialDefinition> materials_;
    std::vector<u32> remap_;
};

TEST_F(SlipResponseForcesTest, TheHandlingForcesOnTheBodyAndTheCarStateEqualTheReference)
{
    int slipped = 0;
    int reversed = 0;
    for (int i = 0; i < 3000; ++i) {
        if (i % 25 == 0) {
            RandomMaterials();
        }
        RandomTuning();
        CudaVehicleState car;
        CudaDynamicBodyState body;
        RandomCar(car, body);
        const kernels::VehicleForceRequest request = RandomRequest();
        // Holds plain pointers into the fixture's vectors, so it is built anew after each redraw.
        const kernels::VehicleForceFacts facts{
            &tuning_, keys_.data(),
            {materials_.data(), static_cast<u32>(materials_.size()), remap_.data(), static_cast<u32>(remap_.size())}};

        int expectedSlip = 0;
        float expectedFeedback = 0.0f;
        // The reference works in place on the car and its body, the kernel on the copies RandomCar
        // took. Both copies must therefore exist before this call.
        Access::ComputeForcesModel5(Car(), request, expectedSlip, expectedFeedback);
        int slip = 0;
        const float feedback = kernels::ComputeSlipResponseForces(car, body, facts, request, Tick, false, slip);

        ASSERT_TRUE(SameBytes(body.current.force, Dyna().CurrentState().force)) << i;
        ASSERT_TRUE(SameBytes(body.current.torque, Dyna().CurrentState().torque)) << i;
        ASSERT_TRUE(SameBytes(car.forceAccumulators, Access::Accumulators(Car()))) << i;
        for (u32 w = 0; w < car.wheels.count; ++w) {
            ASSERT_TRUE(SameBytes(car.wheels.values[w].realTime, Access::WheelAt(Car(), w).realTimeState)) << i;
        }
        ASSERT_TRUE(SameBytes(car.engine, Access::Engine(Car()))) << i;
        ASSERT_TRUE(SameBytes(car.slipMemory, Access::SlipMemory(Car()))) << i;
        ASSERT_TRUE(SameBytes(car.controls, Access::Controls(Car()))) << i;
        ASSERT_EQ(slip, expectedSlip) << i;
        ASSERT_TRUE(SameBits(feedback, expectedFeedback)) << i;
        slipped += slip;
        reversed += car.engine.useLowSpeedGateB ? 1 : 0;
    }
    // Guards the draws themselves: each case must turn up in more than a tenth of the iterations,
    // or the equalities above would say little about it. The gate is counted as it stands after
    // the step.
    EXPECT_GT(slipped, 300);
    EXPECT_GT(reversed, 300);
}

}  // namespace slip_response_forces_test
