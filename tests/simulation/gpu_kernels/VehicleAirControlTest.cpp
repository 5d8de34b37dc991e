/*
 * Runs the air control step of the engine's car and of the kernels on the same random inputs and
 * compares the yaw memory, angular speed and torque they leave. Each round writes its tuning,
 * controls, memory and body state to both sides before either one computes, because both change
 * their state in place. A final count shows that enough rounds really changed the car's rotation
 * speed.
 */
#include "simulation/gpu_kernels/VehicleAirControl.h"

#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace vehicle_air_control_test {

using gpu_kernels_test::SameBytes;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

using gpu_kernels_test::Draw;

// Cars in the air and on the ground, inside and past the memory window,
// steering with and against the remembered yaw, for every handling model.
TEST(VehicleAirControl, TheYawMemoryAndTheAirDampingEqualTheReference)
{
    vehicletest::CarOnGroundScene scene;
    scene.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse);
    CSceneVehicleCar& car = scene.Car();
    CSceneVehicleCarTuning& reference = scene.Tuning();
    CHmsDyna& dyna = *car.HmsItem()->CorpusAt(0)->Dynamics();
    CudaVehicleTuning tuning;
    Draw draw{std::mt19937(59)};
    const CSceneVehicleCarHandlingModel models[] = {CSceneVehicleCarHandlingModel_Lateral,
                                                    CSceneVehicleCarHandlingModel_SlipResponse,
                                                    CSceneVehicleCarHandlingModel_GearedDrive};
    int remembered = 0;
    for (int i = 0; i < 4000; ++i) {
        // The tick is fixed well above the largest age subtracted from it below, so the unsigned
        // memory tick can't wrap: the lowest is 9000 - 99 = 8901.
        constexpr u32 Tick = 9000;
        reference.handlingModel = models[draw.Below(3)];
        tuning.handlingModel = static_cast<u32>(reference.handlingModel);
        ReplayVehicleTuningBodyAirResponse& air = tuning.bodyAirResponse;
        // The window is at most 79 ticks, while the memory is up to 99 ticks old. With a window of
        // 50, a memory from tick 8930 is 70 ticks old and lies past it.
        air.airControlMemoryTickWindow = draw.Below(80);
        air.airControlYSwitchThreshold = draw.Uniform(0.0f, 2.0f);
        air.airTorqueLinearCoef = draw.Uniform(0.0f, 50.0f);
        air.airTorqueQuadraticCoef = draw.Uniform(0.0f, 20.0f);
        // The reference tuning is a separate object, so each drawn value is copied over. A field
        // set on one side alone would show up as a false mismatch.
        reference.bodyAirResponse.airControlMemoryTickWindow = air.airControlMemoryTickWindow;
        reference.bodyAirResponse.airControlYSwitchThreshold = air.airControlYSwitchThreshold;
        reference.bodyAirResponse.airTorqueLinearCoef = air.airTorqueLinearCoef;
        reference.bodyAirResponse.airTorqueQuadraticCoef = air.airTorqueQuadraticCoef;
        CFuncKeysReal curve;
        const CFuncKeysReal::Key keys[] = {{0.0f, draw.Uniform(0.0f, 2.0f)}, {5.0f, draw.Uniform(0.0f, 2.0f)}};
        const bool bound = draw.Chance(0.7);
        curve.SetKeys(keys, CFuncKeysReal::Linear);
        if (bound) {
            reference.bodyAirResponse.airControlZScaleCurve.Bind(curve);
        } else {
            // An unbound curve is a case of its own: the reference has no curve to read, and the
            // kernel sees a curve with no keys.
            reference.bodyAirResponse.airControlZScaleCurve.Reset();
        }
        const std::vector<CudaTuningCurveKey> gpuKeys = {{keys[0].x, keys[0].value}, {keys[1].x, keys[1].value}};
        // The second value is the key count. It drops to 0 for an unbound curve even though the
        // two keys stay in the array, so the kernel must go by the count.
        tuning.curves[static_cast<u32>(CudaTuningCurveId::AirControlZScale)] = {0, bound ? 2u : 0u, 1, 0};

        CSceneVehicleCar::SControls& controls = Access::Controls(car);
        // Exactly zero steering is drawn on purpose, since a continuous range would hardly ever
        // produce it.
        controls.steeringControl = draw.Chance(0.3) ? 0.0f : draw.Uniform(-1.0f, 1.0f);
        controls.lowSpeedGateB = draw.Chance(0.5) ? 0.0f : draw.Uniform(0.0f, 1.0f);
        controls.noGroundFrictionGuard = draw.Chance(0.1);
        scene_vehicle_car::SAirControl memory = Access::AirControl(car);
        memory.refreshMemory = draw.Chance(0.2);
        memory.memoryTick = Tick - draw.Below(100);
        memory.memoryAngular = draw.Vector(3.0f);
        // The memory goes into the car through a clone edit and into the candidate by plain
        // assignment, so both start from the same values.
        Access::EditRecords(car, [&](Access::Clone& clone) { clone.airControl = memory; });
        CudaVehicleState candidate;
        candidate.controls = controls;
        candidate.airControl = memory;

        CHmsDyna::RuntimeClone clone = dyna.CaptureRuntimeClone();
        GmQuat q{1.0f, draw.Uniform(-0.3f, 0.3f), draw.Uniform(-1.0f, 1.0f), draw.Uniform(-0.3f, 0.3f)};
        q.Normalize();
        clone.currentState.rotation.Set(q);
        // The matrix and the quaternion describe the same rotation, so they are set together to
        // keep the body state consistent.
        clone.currentState.rotationQuat = q;
        clone.currentState.torque = draw.Vector(1.0e3f);
        clone.currentState.angularSpeed = draw.Vector(3.0f);
        ASSERT_TRUE(dyna.PrepareRuntimeCloneRestore(clone));
        dyna.RestoreRuntimeClone(clone);
        // The kernel's body is copied from the restored dynamics before the reference call, which
        // may change the torque and the angular speed.
        CudaDynamicBodyState body;
        body.parameters = dyna.Parameters();
        body.current = dyna.CurrentState();

        const GmVec3 angular = draw.Vector(4.0f);
        const bool grounded = draw.Chance(0.4);
        const bool reset = draw.Chance(0.2);
        Access::ComputeAirControl(car, angular, Tick, grounded ? 1 : 0, reset ? 1 : 0);
        kernels::ComputeAirControl(candidate, body, tuning, gpuKeys.data(), angular, Tick, grounded, reset);
        ASSERT_TRUE(SameBytes(candidate.airControl, Access::AirControl(car))) << i;
        ASSERT_TRUE(SameBytes(body.current.angularSpeed, dyna.CurrentState().angularSpeed)) << i;
        ASSERT_TRUE(SameBytes(body.current.torque, dyna.CurrentState().torque)) << i;
        // The clone still holds the state from before the call, so a difference in its angular
        // speed marks a round in which the step rewrote the car's rotation.
        remembered += SameBytes(clone.currentState.angularSpeed, dyna.CurrentState().angularSpeed) ? 0 : 1;
        // The curve is local to this round, so the tuning, which outlives it, lets go of it before
        // it is destroyed.
        reference.bodyAirResponse.airControlZScaleCurve.Reset();
    }
    // Without this bound the test could pass on rounds that leave the angular speed alone on both
    // sides.
    EXPECT_GT(remembered, 500);
}

}  // namespace vehicle_air_control_test
