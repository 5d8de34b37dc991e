/*
 * Checks the kernels for wheel suspension, suspension force, wheel visuals and steering slew
 * against the reference car. SetUp drives the car and keeps its wheels after each tick; the tests
 * draw from these samples, vary about half of them, and put them back into a wheel of the car. The
 * wheel is encoded into a flat record before the reference updates it in place, so both sides
 * start from one state, and the results are then compared by bytes or bits. Tests that overwrite
 * wheels restore the originals at the end.
 */
#include "simulation/gpu_kernels/VehicleWheels.h"

#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <random>
#include <vector>

namespace vehicle_wheels_test {

using gpu_kernels_test::SameBytes;
using gpu_kernels_test::SameBits;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;
using Wheel = CSceneVehicleCar::SSimulationWheel;

// The step 0.01 whole and divided by two, four and three.
constexpr std::array<float, 4> Steps = {0.01f, 0.005f, 0.0025f, 0.01f / 3.0f};

struct Draw : gpu_kernels_test::Draw {
    // A pedal: released, below or at the gate's threshold, or pressed.
    float Pedal()
    {
        // The neighbouring float just above 1.0e-5 is listed beside the threshold itself, so a
        // kernel that mixed up "greater" and "greater or equal" would differ. All five values are
        // computed on each call, so a call uses up the same number of draws whichever one it
        // returns.
        const float values[] = {0.0f, 1.0e-5f, std::nextafter(1.0e-5f, 1.0f), Uniform(0.0f, 1.0f), 1.0f};
        return values[Below(5)];
    }
};

// Copies a wheel into the kernel's flat layout. The two poses come from the surface handler, the
// rest from the wheel itself. The flag surfaceMovedByUpdate has no source here and keeps its
// initial value until the kernel sets it.
CudaWheelState Encoded(const Wheel& wheel)
{
    CudaWheelState state;
    state.killsLateralSpeedOnContact = wheel.killsLateralSpeedOnContact;
    state.axle = static_cast<u32>(wheel.axle);
    state.rollingRadius = wheel.rollingRadius;
    state.restPose = wheel.surfaceHandler.RestPose();
    state.currentPose = wheel.surfaceHandler.CurrentPose();
    state.forceApplicationPoint = wheel.forceApplicationPoint;
    state.realTime = wheel.realTimeState;
    state.previousPhysics = wheel.previousPhysicsState;
    state.currentPhysics = wheel.currentPhysicsState;
    return state;
}

// The drivable reference car on its ground, driven with changing pedals
// and steering; the wheels' states along the way are the samples, each
// also varied at random into the corners a run reaches rarely.
class VehicleWheelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse);
        CSceneVehicleCar& car = scene_.Car();
        for (u32 tick = 0; tick < 240; ++tick) {
            CSceneVehicleCar::SControls& controls = Access::Controls(car);
            // Gate A is pressed for ticks 0 to 149, both are released for 150 to 179, and gate B
            // is pressed from 180 on. The steering changes sides every 40 ticks, so both
            // directions occur under gate A and under gate B.
            controls.lowSpeedGateA = tick < 150 ? 1.0f : 0.0f;
            controls.lowSpeedGateB = tick >= 180 ? 1.0f : 0.0f;
            controls.steeringControl = tick % 80 < 40 ? 0.6f : -0.6f;
            // The scene takes its time in steps of ten per tick, so tick 239 runs at 2390.
            scene_.StepAt(tick * 10);
            for (u32 w = 0; w < car.WheelGetCount(); ++w) {
                // Stored by value: the tests may change a drawn sample without touching the
                // recorded run. The list ends up with 240 entries per wheel.
                samples_.push_back(car.WheelAt(w));
            }
        }
    }

    // A sample of the run, varied at random half of the time.
    Wheel Sample()
    {
        Wheel wheel = samples_[draw_.Below(static_cast<u32>(samples_.size()))];
        if (draw_.Chance(0.5)) {
            Wheel::SRealTimeState& s = wheel.realTimeState;
            s.damperAbsorb = draw_.Uniform(-0.5f, 0.5f);
            s.damperVelocity = draw_.Uniform(-20.0f, 20.0f);
            // Zero in half of the varied samples, because an exact zero would hardly come from the
            // range.
            s.maxReplacementY = draw_.Chance(0.5) ? draw_.Uniform(0.0f, 0.1f) : 0.0f;
            s.contactPresent = draw_.Chance(0.5);
            // About one varied sample in ten may spin at up to 100000, which is 1000 of angle in a
            // step of 0.01 and forces the wrapping to remove many periods at once.
            s.wheelAngularSpeed = draw_.Chance(0.1) ? draw_.Uniform(-1.0e5f, 1.0e5f) : draw_.Uniform(-300.0f, 300.0f);
            const float period = SceneVehicleMath::WheelSpinAnglePeriod;
            // Inside the period, the last float below it, zero, negative, and past the period: the
            // starting angles around which wrapping can go wrong.
            const float spins[] = {draw_.Uniform(0.0f, period), std::nextafter(period, 0.0f), 0.0f,
                                   draw_.Uniform(-10.0f, 0.0f), period + draw_.Uniform(0.0f, 10.0f)};
            s.wheelSpinAngle = spins[draw_.Below(5)];
            s.currentVisualSteerAngle = draw_.Uniform(-0.6f, 0.6f);
            s.targetVisualSteerAngle = draw_.Uniform(-0.6f, 0.6f);
            // Summed normals of a few contacts, none, or too short to count.
            const float normalScale = draw_.Chance(0.2) ? 1.0e-6f : draw_.Uniform(0.5f, 3.0f);
            s.accumulatedContactNormal = draw_.Chance(0.2) ? GmVec3{}
                                                           : GmVec3{draw_.Uniform(-0.5f, 0.5f) * normalScale,
                                                                    normalScale, draw_.Uniform(-0.5f, 0.5f) * normalScale};
            wheel.rollingRadius = draw_.Uniform(0.2f, 0.6f);
        }
        return wheel;
    }

    // Draws the controls and the geared drive flags into the car itself. The tests hand the same
    // records to the kernel, so there is no second copy to keep in step.
    void RandomControls()
    {
        CSceneVehicleCar::SControls& controls = Access::Controls(scene_.Car());
        controls.lowSpeedGateA = draw_.Pedal();
        // Gate B is zero in about 60 percent of the draws, half directly and a fifth of the rest
        // through Pedal, so gate A is often seen alone.
        controls.lowSpeedGateB = draw_.Chance(0.5) ? 0.0f : draw_.Pedal();
        controls.forcedLowSpeedFriction = draw_.Chance(0.2);
        controls.steeringControl = draw_.Uniform(-1.0f, 1.0f);
        // In about a fifth of the draws the steering has already reached its target and the slew
        // has nothing left to do.
        controls.currentSteering = draw_.Chance(0.2) ? controls.steeringControl : draw_.Uniform(-1.0f, 1.0f);
        CSceneVehicleCar::SGearedDriveState& geared = Access::GearedDrive(scene_.Car());
        geared.wheelSpeedOverrideActive = draw_.Chance(0.3);
        geared.wheelDriveSpeedInhibited = draw_.Chance(0.3);
    }

    // The suspension and steering settings drawn into both tunings.
    void RandomTuning(u32 forceMode)
    {
        CSceneVehicleCarTuning& reference = scene_.Tuning();
        reference.wheelForceMode = static_cast<CSceneVehicleCarWheelForceMode>(forceMode);
        // The mode goes to both sides as the same number; the reference takes it as its enum, the
        // kernel as a plain integer.
        tuning_.wheelForceMode = forceMode;
        ReplayVehicleTuningSuspension& s = tuning_.suspension;
        s.wheelSpringCoef = draw_.Uniform(0.0f, 400.0f);
        s.wheelDamperCoef = draw_.Uniform(0.0f, 40.0f);
        s.wheelRestDamperAbsorb = draw_.Uniform(-0.1f, 0.3f);
        s.wheelStaticSpringScale = draw_.Uniform(0.5f, 2.0f);
        s.wheelAbsorbFollowCoef = draw_.Uniform(0.0f, 40.0f);
        // The drawn values are copied across and not drawn twice, since a second draw would give
        // the reference other settings.
        reference.suspension.wheelSpringCoef = s.wheelSpringCoef;
        reference.suspension.wheelDamperCoef = s.wheelDamperCoef;
        reference.suspension.wheelRestDamperAbsorb = s.wheelRestDamperAbsorb;
        reference.suspension.wheelStaticSpringScale = s.wheelStaticSpringScale;
        reference.suspension.wheelAbsorbFollowCoef = s.wheelAbsorbFollowCoef;
        tuning_.gearedDrive.burnout.wheelAngularSpeedOverride = draw_.Uniform(-50.0f, 50.0f);
        reference.gearedDrive.burnout.wheelAngularSpeedOverride = tuning_.gearedDrive.burnout.wheelAngularSpeedOverride;
        // A rate of exactly zero is forced in about a fifth of the draws.
        tuning_.steering.slewRate = draw_.Chance(0.2) ? 0.0f : draw_.Uniform(0.0f, 10.0f);
        reference.steering.slewRate = tuning_.steering.slewRate;
    }

    // The visual steer curve: none, without keys, or a few keys.
    void RandomSteerCurve()
    {
        CSceneVehicleTuningCurve& link = scene_.Tuning().visual.wheelSteerAngleFromSpeedCurve;
        keys_.clear();
        // Emptied first, so that the early return below leaves the kernel without a curve, just as
        // Reset leaves the reference.
        tuning_.curves[static_cast<u32>(CudaTuningCurveId::WheelVisualSteerAngleFromSpeed)] = {};
        const u32 kind = draw_.Below(3);
        if (kind == 0) {
            link.Reset();
            return;
        }
        std::vector<CFuncKeysReal::Key> keys;
        // Kind 1 skips this loop and binds a curve without keys, which is a different case from no
        // curve at all. Kind 2 places keys at 0, 100 and 200.
        for (u32 i = 0; kind == 2 && i < 3; ++i) {
            keys.push_back({static_cast<float>(i) * 100.0f, draw_.Uniform(5.0f, 40.0f)});
            keys_.push_back({keys.back().x, keys.back().value});
        }
        const bool constant = draw_.Chance(0.5);
        curve_.SetKeys(keys, constant ? CFuncKeysReal::Constant : CFuncKeysReal::Linear);
        link.Bind(curve_);
        // Offset, key count, and 0 for constant or 1 for linear interpolation. The offset is 0
        // because this curve is the only one in the key array.
        tuning_.curves[static_cast<u32>(CudaTuningCurveId::WheelVisualSteerAngleFromSpeed)] = {
            0, static_cast<u32>(keys_.size()), constant ? 0u : 1u, 0};
    }

    float Step() { return Steps[draw_.Below(static_cast<u32>(Steps.size()))]; }

    vehicletest::CarOnGroundScene scene_;
    std::vector<Wheel> samples_;
    Draw draw_{std::mt19937(59)};
    CudaVehicleTuning tuning_;
    // One curve object serves all rounds; its keys are replaced before it is bound again.
    CFuncKeysReal curve_;
    // Has to hold the same keys as the bound curve, since the kernel reads these and the reference
    // reads the curve.
    std::vector<CudaTuningCurveKey> keys_;
};

// Draws all four force modes, 0 to 3, and compares the wheel's live state and its pose after one
// step. The rest pose is compared as well, to show that the step leaves it the same on both sides.
TEST_F(VehicleWheelsTest, TheSuspensionStepEqualsTheReferenceInEveryForceMode)
{
    CSceneVehicleCar& car = scene_.Car();
    Wheel& wheel = Access::WheelAt(car, 0);
    const Wheel original = wheel;
    for (int i = 0; i < 4000; ++i) {
        RandomTuning(draw_.Below(4));
        const Wheel sample = Sample();
        const float dt = Step();
        wheel = sample;
        CudaWheelState candidate = Encoded(wheel);
        Access::WheelIntegrate(car, wheel, dt);
        kernels::IntegrateSuspension(candidate, tuning_, dt);
        ASSERT_TRUE(SameBytes(candidate.realTime, wheel.realTimeState)) << "sample " << i;
        ASSERT_TRUE(SameBytes(candidate.currentPose, wheel.surfaceHandler.CurrentPose())) << "sample " << i;
        ASSERT_TRUE(SameBytes(candidate.restPose, wheel.surfaceHandler.RestPose()));
        // The kernel has to report a moved surface after each step, even if the pose came out the
        // same.
        ASSERT_EQ(candidate.surfaceMovedByUpdate, 1u);
    }
    // The loop wrote samples into the car's own wheel; put the original back.
    wheel = original;
}

// The reference returns no force but adds it to the car, so the test empties the accumulator first
// and reads the sum back. Only the vertical part may change. The kernel instead returns whether
// there is a force and its size, and no force has to match an untouched accumulator.
TEST_F(VehicleWheelsTest, TheSuspensionForceEqualsTheForceTheReferenceAddsToTheCar)
{
    CSceneVehicleCar& car = scene_.Car();
    Wheel& wheel = Access::WheelAt(car, 1);
    const Wheel original = wheel;
    int applied = 0;
    for (int i = 0; i < 4000; ++i) {
        RandomTuning(draw_.Below(4));
        wheel = Sample();
        Access::Accumulators(car).force = {};
        Access::WheelAddForceToVehicle(car, wheel);
        float force = 0.0f;
        const bool hasForce = kernels::SuspensionForce(Encoded(wheel), tuning_, force);
        const GmVec3 added = Access::Accumulators(car).force;
        // The accumulator starts at zero: its sum with the force is the force, but +0 for -0.
        ASSERT_TRUE(SameBits(added.y, hasForce ? 0.0f + force : 0.0f)) << "sample " << i;
        ASSERT_EQ(added.x, 0.0f);
        ASSERT_EQ(added.z, 0.0f);
        applied += hasForce ? 1 : 0;
    }
    // Without this floor the test could pass on samples where neither side applies a force.
    EXPECT_GT(applied, 1000);
    wheel = original;
}

// The wheel's whole visual update: rotation, steer target, spin speed, spin
// angle, contact frame and visual steer angle.
TEST_F(VehicleWheelsTest, TheWheelVisualUpdateEqualsTheReference)
{
    CSceneVehicleCar& car = scene_.Car();
    // Both wheels are saved, since the rounds overwrite one or the other at random.
    const std::array<Wheel, 2> originals = {Access::WheelAt(car, 0), Access::WheelAt(car, 2)};
    int spinsWrapped = 0;
    int framesBuilt = 0;
    for (int i = 0; i < 4000; ++i) {
        RandomTuning(1);
        RandomControls();
        RandomSteerCurve();
        const u32 index = draw_.Chance(0.5) ? 0u : 2u;  // a front and a rear wheel
        Wheel& wheel = Access::WheelAt(car, index);
        wheel = Sample();
        const float dt = Step();
        const float forward = draw_.Chance(0.1) ? 0.0f : draw_.Uniform(-90.0f, 90.0f);
        const float denominator = draw_.Uniform(0.0f, 2.0f);
        CudaWheelState candidate = Encoded(wheel);
        // Kept from before the update to tell below which branches the round took.
        const Wheel::SRealTimeState before = wheel.realTimeState;
        Access::UpdateWheelVisualState(car, wheel, forward, dt, denominator);
        // The kernel reads the car's controls and geared drive state after the reference has run,
        // so the comparison relies on the reference leaving both unchanged.
        kernels::UpdateWheelVisualState(candidate, Access::Controls(car), Access::GearedDrive(car), tuning_,
                                        keys_.data(), forward, dt, denominator);
        ASSERT_TRUE(SameBytes(candidate.realTime, wheel.realTimeState)) << i;
        // The angle the wheel would reach by spinning freely: speed 100 for 0.01 from angle 2
        // gives 3. If a wheel without contact ends at another angle, its angle was wrapped. Wheels
        // with contact are left out of the count.
        const float unwrapped = before.wheelAngularSpeed * dt + before.wheelSpinAngle;
        spinsWrapped += before.contactPresent || unwrapped == wheel.realTimeState.wheelSpinAngle ? 0 : 1;
        // A contact frame that differs from the one before the update must have been rebuilt in
        // this round.
        framesBuilt += SameBytes(before.contactFrame, wheel.realTimeState.contactFrame) ? 0 : 1;
    }
    EXPECT_GT(spinsWrapped, 100);
    EXPECT_GT(framesBuilt, 1000);
    Access::WheelAt(car, 0) = originals[0];
    Access::WheelAt(car, 2) = originals[1];
}

TEST_F(VehicleWheelsTest, TheSteeringSlewEqualsTheReference)
{
    CSceneVehicleCar& car = scene_.Car();
    for (int i = 0; i < 2000; ++i) {
        RandomTuning(1);
        RandomControls();
        const float dt = Step();
        // A copy by value, taken before the reference changes the car's controls in place.
        scene_vehicle_car::SControls candidate = Access::Controls(car);
        Access::UpdateCurrentSteering(car, dt);
        kernels::UpdateCurrentSteering(candidate, tuning_, dt);
        // Compares the whole record, so a control other than the current steering that changed on
        // one side fails as well.
        ASSERT_TRUE(SameBytes(candidate, Access::Controls(car))) << i;
    }
}

}  // namespace vehicle_wheels_test
