/*
 * Runs the car's own force code and the gpu_kernels functions side by side on the same random
 * input and demands results equal byte for byte. A round writes random tuning, controls, contacts
 * and body state into the scene's car, copies them into the kernel-side structs, calls both and
 * compares what they leave behind. The car and its body live on from round to round, so the
 * kernel-side state is built anew after the car has been edited and before either side runs. A
 * counter at the end of both tests fails them if too few rounds took effect.
 */
#include "simulation/gpu_kernels/VehicleBodyForces.h"

#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"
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

namespace vehicle_body_forces_test {

using gpu_kernels_test::SameBytes;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

using gpu_kernels_test::Draw;

// Coasting, free-wheeling and driving cars of every handling model, with and
// without a wall contact, over speeds below, at and above the cap.
TEST(VehicleBodyForces, TheFrictionTheSpeedCapAndTheSideSpeedKillEqualTheReference)
{
    constexpr u32 Tick = 3000;
    vehicletest::CarOnGroundScene scene;
    scene.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse);
    CMwCmdBufferCore core;
    CMwCmdBufferCore* previous = CMwCmdBufferCore::Current();
    // The car's friction call takes no tick while the kernel's does, so the same value goes into
    // the installed core here and into the kernel call below; the two must stay equal or the tick
    // windows would be judged at different times.
    core.SetSimulationTime(10, Tick);
    core.InstallAsCurrent();

    CSceneVehicleCar& car = scene.Car();
    CSceneVehicleCarTuning& reference = scene.Tuning();
    CHmsDyna& dyna = *car.HmsItem()->CorpusAt(0)->Dynamics();
    CudaVehicleTuning tuning;
    // The fixed seed repeats the same sequence on each run, so the round number printed by a
    // failed assertion leads back to the same input. Adding or removing a draw shifts those that
    // follow it.
    Draw draw{std::mt19937(59)};
    const CSceneVehicleCarHandlingModel models[] = {
        CSceneVehicleCarHandlingModel_Standard, CSceneVehicleCarHandlingModel_Lateral,
        CSceneVehicleCarHandlingModel_SlipResponse, CSceneVehicleCarHandlingModel_GearedDrive};
    int capped = 0;
    for (int i = 0; i < 4000; ++i) {
        reference.handlingModel = models[draw.Below(4)];
        tuning.handlingModel = static_cast<u32>(reference.handlingModel);
        reference.lowSpeedFrictionMagnitude = draw.Uniform(0.0f, 3.0f);
        reference.lowSpeedLinearDamping = draw.Uniform(0.0f, 0.5f);
        reference.slipResponse.lateralSlowDownTickWindow = draw.Below(50);
        reference.gearedDrive.lateralForceScale = draw.Chance(0.5) ? -1.0f : 2.0f;
        tuning.lowSpeedFrictionMagnitude = reference.lowSpeedFrictionMagnitude;
        tuning.lowSpeedLinearDamping = reference.lowSpeedLinearDamping;
        tuning.slipResponse.lateralSlowDownTickWindow = reference.slipResponse.lateralSlowDownTickWindow;
        tuning.gearedDrive.scalars.lateralForceScale = reference.gearedDrive.lateralForceScale;
        CFuncKeysReal curve;
        const CFuncKeysReal::Key keys[] = {{0.0f, draw.Uniform(0.0f, 1.0f)}, {200.0f, draw.Uniform(0.0f, 1.0f)}};
        curve.SetKeys(keys, CFuncKeysReal::Linear);
        reference.lateralContactSlowDownFromSpeedCurve.Bind(curve);
        const std::vector<CudaTuningCurveKey> gpuKeys = {{keys[0].x, keys[0].value}, {keys[1].x, keys[1].value}};
        // The entry says where the curve lies in gpuKeys: it starts at key 0 and has 2 keys. The
        // keys are the ones the reference curve was given.
        tuning.curves[static_cast<u32>(CudaTuningCurveId::LateralContactSlowDownFromSpeed)] = {0, 2, 1, 0};

        CSceneVehicleCar::SControls& controls = Access::Controls(car);
        // Half the rounds set a gate to exactly zero, a value a uniform draw would hardly ever
        // hit.
        controls.lowSpeedGateA = draw.Chance(0.5) ? 0.0f : draw.Uniform(0.0f, 1.0f);
        controls.lowSpeedGateB = draw.Chance(0.5) ? 0.0f : draw.Uniform(0.0f, 1.0f);
        controls.forcedLowSpeedFriction = draw.Chance(0.2);
        controls.noGroundFrictionGuard = draw.Chance(0.3);
        Access::Engine(car).useLowSpeedGateB = draw.Chance(0.3);
        Access::EditRecords(car, [&](Access::Clone& clone) {
            clone.contacts.lateralSlowDownContactActive = draw.Chance(0.4);
            // The last contact is 0 to 59 ticks old and the window is 0 to 49. With a window of
            // 20, a last tick of 2985 is 15 ticks old and inside it, 2965 is 35 old and outside;
            // ages of 50 and more exceed whatever window was drawn.
            clone.contacts.lateralSlowDownLastTick = Tick - draw.Below(60);
            clone.linearSpeedCap = draw.Chance(0.1) ? 0.0f : draw.Uniform(20.0f, 80.0f);
        });
        // The kernel's car gets just the parts copied below and keeps defaults elsewhere. A kernel
        // that starts to read another field needs that field copied here as well.
        CudaVehicleState candidate;
        candidate.wheels.count = car.WheelGetCount();
        for (u32 w = 0; w < car.WheelGetCount(); ++w) {
            // A reference into the car's wheel, so the one draw reaches both the reference and the
            // candidate.
            bool& contact = Access::WheelAt(car, w).realTimeState.contactPresent;
            contact = draw.Chance(0.5);
            candidate.wheels.values[w].realTime.contactPresent = contact;
        }
        candidate.controls = controls;
        candidate.engine = Access::Engine(car);
        candidate.contacts = Access::Contacts(car);
        candidate.linearSpeedCap = Access::LinearSpeedCap(car);
        candidate.forceAccumulators = Access::Accumulators(car);

        CHmsDyna::RuntimeClone clone = dyna.CaptureRuntimeClone();
        // The first component is 1, so the length before Normalize is at least 1 and the division
        // is well defined whatever the other draws give.
        GmQuat q{1.0f, draw.Uniform(-0.3f, 0.3f), draw.Uniform(-1.0f, 1.0f), draw.Uniform(-0.3f, 0.3f)};
        q.Normalize();
        // The body holds its rotation as a matrix and as a quaternion; both are set from q so that
        // they describe the same attitude.
        clone.currentState.rotation.Set(q);
        clone.currentState.rotationQuat = q;
        clone.currentState.force = draw.Vector(1.0e4f);
        clone.currentState.linearSpeed = draw.Vector(60.0f);
        // The restore has two steps, and the second is taken once the first has accepted the
        // clone.
        ASSERT_TRUE(dyna.PrepareRuntimeCloneRestore(clone));
        dyna.RestoreRuntimeClone(clone);
        CudaDynamicBodyState body;
        // Copied after the restore, so that the kernel's body starts from what the reference body
        // really holds.
        body.parameters = dyna.Parameters();
        body.current = dyna.CurrentState();

        // This speed is separate from the body's own linear speed set above. Both sides get their
        // own copy because the calls may change it, and the copies are compared afterwards.
        GmVec3 speed = draw.Chance(0.05) ? GmVec3{} : draw.Vector(90.0f);
        GmVec3 candidateSpeed = speed;
        const bool kill = draw.Chance(0.5);
        // The three steps hand the speed and the body on to one another, so both sides must run
        // them in the same order; a difference in an early step carries through to the
        // comparisons.
        Access::ApplyFrictionForces(car, speed);
        Access::ClampLinearSpeed(car, speed);
        Access::KillSideSpeed(car, kill, speed);
        kernels::ApplyFrictionForces(candidate, body, tuning, gpuKeys.data(), candidateSpeed, Tick);
        kernels::ClampLinearSpeed(candidate, body, candidateSpeed);
        kernels::KillSideSpeedForTaggedContact(body, tuning, kill, candidateSpeed);

        ASSERT_TRUE(SameBytes(candidateSpeed, speed)) << i;
        ASSERT_TRUE(SameBytes(body.current.force, dyna.CurrentState().force)) << i;
        ASSERT_TRUE(SameBytes(body.current.linearSpeed, dyna.CurrentState().linearSpeed)) << i;
        ASSERT_TRUE(SameBytes(candidate.forceAccumulators, Access::Accumulators(car))) << i;
        ASSERT_TRUE(SameBytes(candidate.contacts, Access::Contacts(car))) << i;
        // Counts the rounds in which the body's linear speed no longer equals the one restored
        // from the clone. More than 500 of the 4000 are required.
        capped += SameBytes(clone.currentState.linearSpeed, dyna.CurrentState().linearSpeed) ? 0 : 1;
        // Unbinds the curve while it still exists: it is local to this round, and the next one
        // binds its own.
        reference.lateralContactSlowDownFromSpeedCurve.Reset();
    }
    EXPECT_GT(capped, 500);
    CMwCmdBufferCore::RestoreCurrent(previous);
}

// Each special contact mode, gate open or shut, cooldown over or running, on
// the ground or not, on a frozen body and on moving ones.
TEST(VehicleBodyForces, TheSpecialContactResponsesEqualTheReference)
{
    constexpr u32 Tick = 3000;
    vehicletest::CarOnGroundScene scene;
    scene.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse);
    CSceneVehicleCar& car = scene.Car();
    CSceneVehicleCarTuning& reference = scene.Tuning();
    CHmsDyna& dyna = *car.HmsItem()->CorpusAt(0)->Dynamics();
    // A reference into the car's solid: after the calls it shows what the reference wrote, whereas
    // the kernel's body takes a copy before them.
    CPlugPhysicalParameters& physical = Access::Solid(car).Physical().Parameters();
    CudaVehicleTuning tuning;
    Draw draw{std::mt19937(61)};
    int impulses = 0;
    for (int i = 0; i < 3000; ++i) {
        tuning.contactResponse.specialContactImpulseMagnitude = draw.Uniform(0.0f, 5000.0f);
        tuning.contactResponse.specialSolidFeedbackValue = draw.Uniform(0.0f, 2.0f);
        tuning.turbo.impulseScaleA = draw.Uniform(0.0f, 3.0f);
        reference.contactResponse.specialContactImpulseMagnitude = tuning.contactResponse.specialContactImpulseMagnitude;
        reference.contactResponse.specialSolidFeedbackValue = tuning.contactResponse.specialSolidFeedbackValue;
        reference.turbo.impulseScaleA = tuning.turbo.impulseScaleA;

        CSceneVehicleCar::SControls& controls = Access::Controls(car);
        controls.specialContactResponseGate = draw.Chance(0.2) ? 0.0f : draw.Uniform(0.0f, 1.0f);
        controls.specialContactResponseMode = static_cast<CSceneVehicleCarSpecialContactMode>(draw.Below(4));
        Access::EditRecords(car, [&](Access::Clone& carClone) {
            // The draw spreads the cooldown's end over 2950 to 3049 around tick 3000: 0 to 49 put
            // it in the past, 50 exactly on the tick and 51 to 99 in the future, so the boundary
            // itself is met too.
            carClone.contacts.specialContactImpulseCooldownUntil = Tick - 50 + draw.Below(100);
        });
        CHmsDyna::RuntimeClone clone = dyna.CaptureRuntimeClone();
        clone.dynamicType = draw.Chance(0.2) ? CHmsDyna::EDynamicType_Frozen : CHmsDyna::EDynamicType_FullAngularDynamics;
        // Drawn apart from the dynamic type, so frozen bodies occur both active and inactive.
        clone.isDynamicActive = draw.Chance(0.5);
        GmQuat q{1.0f, draw.Uniform(-0.3f, 0.3f), draw.Uniform(-1.0f, 1.0f), draw.Uniform(-0.3f, 0.3f)};
        q.Normalize();
        clone.currentState.rotation.Set(q);
        clone.currentState.rotationQuat = q;
        clone.currentState.linearSpeed = draw.Vector(30.0f);
        ASSERT_TRUE(dyna.PrepareRuntimeCloneRestore(clone));
        dyna.RestoreRuntimeClone(clone);

        CudaVehicleState candidate;
        candidate.controls = controls;
        candidate.contacts = Access::Contacts(car);
        candidate.turbo = Access::Turbo(car);
        candidate.forceAccumulators = Access::Accumulators(car);
        CudaDynamicBodyState body;
        body.parameters = dyna.Parameters();
        body.physicalParameters = physical;
        body.current = dyna.CurrentState();
        body.dynamicType = static_cast<u32>(clone.dynamicType);
        body.dynamicActive = clone.isDynamicActive ? 1 : 0;

        const GmVec3 force = draw.Chance(0.05) ? GmVec3{} : draw.Vector(2.0e4f);
        const bool grounded = draw.Chance(0.7);
        // Both sides take the tick as an argument here, so no command buffer core is installed as
        // in the friction test.
        Access::ApplySpecialContactResponse(car, force, Tick, grounded ? 1 : 0);
        kernels::ApplySpecialContactResponse(candidate, body, tuning, force, Tick, grounded);
        // The active flag and the body parameters are read from a fresh clone, which has to be
        // captured after the reference call to show its effect.
        const CHmsDyna::RuntimeClone after = dyna.CaptureRuntimeClone();
        ASSERT_TRUE(SameBytes(body.current.linearSpeed, after.currentState.linearSpeed)) << i;
        ASSERT_EQ(body.dynamicActive != 0, after.isDynamicActive) << i;
        ASSERT_TRUE(SameBytes(body.physicalParameters, physical)) << i;
        ASSERT_TRUE(SameBytes(body.parameters, after.dynaParams)) << i;
        ASSERT_TRUE(SameBytes(candidate.contacts, Access::Contacts(car))) << i;
        ASSERT_TRUE(SameBytes(candidate.turbo, Access::Turbo(car))) << i;
        ASSERT_TRUE(SameBytes(candidate.forceAccumulators, Access::Accumulators(car))) << i;
        // Counts the rounds that end with something other than zero in the impulse accumulator.
        impulses += SameBytes(candidate.forceAccumulators.impulse, GmVec3{}) ? 0 : 1;
    }
    EXPECT_GT(impulses, 100);
}

}  // namespace vehicle_body_forces_test
