/*
 * Compares the slip response drive computed from the packed candidate records with the reference
 * car's own, bit for bit, over thousands of random draws. Each round draws one tuning into both
 * forms, then the car's state, which is copied into the candidate before either side computes. One
 * test covers the opposing and the limited longitudinal force, the other the whole drive force
 * together with the slip memory it updates. Counters at the end of each test make sure that the
 * slipping, limited and blended cases were really met.
 */
#include "simulation/gpu_kernels/SlipResponseForces.h"

#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"
#include "engine/core/funckeys/CFuncKeysReal.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

namespace slip_response_drive_test {

using gpu_kernels_test::SameBits;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

using gpu_kernels_test::Draw;

// The reference car on its ground with a clock of the test's own, and both
// tunings drawn alike: the drive's constants and its three speed curves.
class SlipResponseDriveTest : public ::testing::Test {
protected:
    // Large enough that the slip memory ticks drawn below it, at most a few hundred earlier, never
    // run under zero.
    static constexpr u32 Tick = 5000;

    void SetUp() override
    {
        scene_.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse);
        // Saved before the test's core is installed, since afterwards Current would return core_
        // itself. TearDown puts it back so that the current core does not refer to a destroyed
        // fixture.
        previousCore_ = CMwCmdBufferCore::Current();
        core_.SetSimulationTime(10, Tick);
        core_.InstallAsCurrent();
    }
    void TearDown() override { CMwCmdBufferCore::RestoreCurrent(previousCore_); }

    CSceneVehicleCar& Car() { return scene_.Car(); }

    void BindCurve(CSceneVehicleTuningCurve& link, CudaTuningCurveId id)
    {
        std::vector<CFuncKeysReal::Key> keys;
        // The count may be 0, so curves without keys are compared too.
        const u32 count = draw_.Below(4);
        for (u32 i = 0; i < count; ++i) {
            keys.push_back({static_cast<float>(i) * draw_.Uniform(20.0f, 100.0f) - 50.0f, draw_.Uniform(-5.0f, 30.0f)});
        }
        const bool constant = draw_.Chance(0.3);
        // A deque leaves earlier curves at their addresses when another is added, which matters to
        // any link that refers to its curve.
        CFuncKeysReal& curve = curves_.emplace_back();
        curve.SetKeys(keys, constant ? CFuncKeysReal::Constant : CFuncKeysReal::Linear);
        link.Bind(curve);
        // The first number is where this curve's keys begin in the shared keys_, so it must be
        // taken before they are appended. Curves of 3, 0 and 2 keys start at 0, 3 and 3. The third
        // number is 1 for linear and 0 for constant interpolation.
        tuning_.curves[static_cast<u32>(id)] = {static_cast<u32>(keys_.size()), count, constant ? 0u : 1u, 0};
        for (const CFuncKeysReal::Key& key : keys) {
            keys_.push_back({key.x, key.value});
        }
    }

    void RandomTuning()
    {
        CSceneVehicleCarTuning& reference = scene_.Tuning();
        // The three links are bound again straight after this, so none is used while its curve is
        // gone.
        curves_.clear();
        keys_.clear();
        BindCurve(reference.slipResponse.accelFromSpeedCurve, CudaTuningCurveId::SlipResponseAccelFromSpeed);
        BindCurve(reference.slipResponse.slippingAccelFromSpeedCurve,
                  CudaTuningCurveId::SlipResponseSlippingAccelFromSpeed);
        BindCurve(reference.steering.slowDownFromSpeedCurve, CudaTuningCurveId::SteerSlowDownFromSpeed);

        // Values are drawn once into the packed tuning and then copied to the reference, never
        // drawn twice. A scalar added to one side has to be copied to the other as well, or the
        // bitwise comparisons fail.
        ReplayVehicleGearedDriveScalars& geared = tuning_.gearedDrive.scalars;
        geared.forwardAccelBase = draw_.Uniform(0.0f, 20.0f);
        geared.forwardAccelSpeedCoef = draw_.Uniform(-0.5f, 0.5f);
        geared.forwardAccelCap = draw_.Uniform(0.0f, 20.0f);
        geared.forwardAccelCapWhenSlipping = draw_.Uniform(0.0f, 20.0f);
        geared.speedLimitForce = draw_.Uniform(0.0f, 50.0f);
        tuning_.gearedDrive.reverseSpeedNorm = draw_.Uniform(5.0f, 20.0f);
        geared.slipRatioScale = draw_.Uniform(0.1f, 2.0f);
        tuning_.engineSpeedNorm = draw_.Uniform(20.0f, 90.0f);
        tuning_.steering.slowDownScale = draw_.Uniform(0.0f, 2.0f);
        ReplayVehicleSlipResponseTuning& slip = tuning_.slipResponse;
        slip.slippingAccelScale = draw_.Uniform(0.0f, 2.0f);
        slip.steeringMemoryTicks = draw_.Below(60);
        slip.slipSlowdownEnabled = draw_.Chance(0.5);
        slip.slipSlowdownTicks = draw_.Below(60);

        reference.gearedDrive.forwardAccelBase = geared.forwardAccelBase;
        reference.gearedDrive.forwardAccelSpeedCoef = geared.forwardAccelSpeedCoef;
        reference.gearedDrive.forwardAccelCap = geared.forwardAccelCap;
        reference.gearedDrive.forwardAccelCapWhenSlipping = geared.forwardAccelCapWhenSlipping;
        reference.gearedDrive.speedLimitForce = geared.speedLimitForce;
        reference.gearedDrive.transmission.reverseSpeedNorm = tuning_.gearedDrive.reverseSpeedNorm;
        reference.gearedDrive.slipRatioScale = geared.slipRatioScale;
        reference.engineSpeedNorm = tuning_.engineSpeedNorm;
        reference.steering.slowDownScale = tuning_.steering.slowDownScale;
        reference.slipResponse.slippingAccelScale = slip.slippingAccelScale;
        reference.slipResponse.steeringMemoryTicks = slip.steeringMemoryTicks;
        // The packed side holds a truth value and the reference a number, hence the conversion.
        reference.slipResponse.slipSlowdownEnabled = slip.slipSlowdownEnabled ? 1u : 0u;
        reference.slipResponse.slipSlowdownTicks = slip.slipSlowdownTicks;
    }

    // The car's controls, turbo, reverse and slip memory drawn into the
    // reference car, and copied into the candidate record.
    CudaVehicleState RandomCar()
    {
        // The draws go into the car first and the candidate is copied from it at the end, so both
        // start from the same controls, turbo, engine and slip memory.
        CSceneVehicleCar& car = Car();
        CSceneVehicleCar::SControls& controls = Access::Controls(car);
        controls.lowSpeedGateA = draw_.Pedal();
        controls.lowSpeedGateB = draw_.Pedal();
        controls.forcedLowSpeedFriction = draw_.Chance(0.2);
        controls.steeringControl = draw_.Chance(0.3) ? 0.0f : draw_.Uniform(-1.0f, 1.0f);
        Access::EditRecords(car, [&](Access::Clone& clone) {
            clone.turbo.type =
                draw_.Chance(0.3) ? scene_vehicle_car::ETurboType_Direct : scene_vehicle_car::ETurboType_Inactive;
            clone.turbo.impulseScale = draw_.Uniform(0.0f, 3.0f);
        });
        Access::Engine(car).useLowSpeedGateB = draw_.Chance(0.3);
        CSceneVehicleCar::SSlipMemoryState& memory = Access::SlipMemory(car);
        memory.active = draw_.Chance(0.5);
        // Three draws in ten or more put the last slip on the current tick, a case that random
        // offsets alone would seldom produce.
        memory.lastTick = draw_.Chance(0.3) ? Tick : Tick - draw_.Below(80);
        memory.startTick = memory.lastTick - draw_.Below(100);
        memory.elapsedTicks = draw_.Below(100);
        // About one in twenty is pushed 100 ticks on and so lies after Tick, for example 5000 - 30
        // + 100 = 5070, which covers a memory dated later than the current tick.
        memory.steeringMemoryTick = Tick - draw_.Below(80) + (draw_.Chance(0.05) ? 100u : 0u);
        memory.steeringMemorySlip = draw_.Chance(0.5);

        CudaVehicleState candidate;
        candidate.controls = controls;
        candidate.turbo = Access::Turbo(car);
        candidate.engine = Access::Engine(car);
        candidate.slipMemory = memory;
        return candidate;
    }

    kernels::VehicleMaterialValues RandomMaterial()
    {
        return {draw_.Uniform(0.5f, 1.5f), draw_.Uniform(0.0f, 1.5f), draw_.Uniform(0.0f, 1.5f),
                draw_.Uniform(0.0f, 1.5f)};
    }

    // Forward speeds across the limiter's thresholds and around standstill.
    float RandomForwardSpeed()
    {
        return draw_.Chance(0.3) ? draw_.Uniform(-1.0f, 1.0f) : draw_.Uniform(-40.0f, 120.0f);
    }

    vehicletest::CarOnGroundScene scene_;
    CMwCmdBufferCore core_;
    CMwCmdBufferCore* previousCore_ = nullptr;
    // The seed is fixed and the fixture is built anew for each test, so a failing round number can
    // be reproduced by running that test alone.
    Draw draw_{std::mt19937(59)};
    CudaVehicleTuning tuning_;
    std::deque<CFuncKeysReal> curves_;
    std::vector<CudaTuningCurveKey> keys_;
};

TEST_F(SlipResponseDriveTest, TheOpposingAndLimitedLongitudinalForcesEqualTheReference)
{
    int slipped = 0;
    int limited = 0;
    for (int i = 0; i < 4000; ++i) {
        RandomTuning();
        const CudaVehicleState candidate = RandomCar();
        const kernels::VehicleMaterialValues material = RandomMaterial();
        const float z = RandomForwardSpeed();
        const int slipFlag = draw_.Chance(0.5) ? 1 : 0;

        const auto expected = Access::OpposingForce(Car(), scene_.Tuning(), material, z, slipFlag);
        const scene_vehicle_car::OpposingLongitudinalResult opposing =
            scene_vehicle_car::OpposingLongitudinalForce(candidate.controls, tuning_, material, z, slipFlag);
        // Equality of bits, with no tolerance: a change in the order of float operations on either
        // side is enough to fail.
        ASSERT_TRUE(SameBits(opposing.force, expected.force)) << i;
        ASSERT_EQ(opposing.slipped, expected.slipped) << i;

        const float drive = draw_.Uniform(-20.0f, 20.0f);
        // Each side is given its own opposing force. The assertion above has already shown the two
        // to be identical, so a difference here belongs to the limiter.
        const float net = scene_vehicle_car::LimitLongitudinalForce(tuning_, tuning_.gearedDrive.reverseSpeedNorm,
                                                                    material, z, drive, opposing.force);
        ASSERT_TRUE(SameBits(net, Access::LimitLongitudinalForce(scene_.Tuning(), material, z, drive, expected.force)))
            << i;
        slipped += opposing.slipped ? 1 : 0;
        // Counts results that sit exactly on plus or minus the speed limit force, the mark of a
        // force that was cut off.
        limited += net == tuning_.gearedDrive.scalars.speedLimitForce || net == -tuning_.gearedDrive.scalars.speedLimitForce ? 1 : 0;
    }
    // 200 of 4000 rounds, or five percent, is the least coverage accepted for each case.
    EXPECT_GT(slipped, 200);
    EXPECT_GT(limited, 200);
}

TEST_F(SlipResponseDriveTest, TheDriveForceAndTheSlipMemoryEqualTheReferenceDrive)
{
    int blended = 0;
    for (int i = 0; i < 4000; ++i) {
        RandomTuning();
        CudaVehicleState candidate = RandomCar();
        const kernels::VehicleMaterialValues material = RandomMaterial();
        const float z = RandomForwardSpeed();
        scene_vehicle_car::SideForceOvershoot overshoot;
        overshoot.slipSeen = draw_.Chance(0.5) ? 1 : 0;
        // The limit is 0 when no slip was seen, and the request is never below the limit: a limit
        // of 12 and an excess of 5 make a request of 17.
        overshoot.limitTotal = overshoot.slipSeen != 0 ? draw_.Uniform(0.0f, 40.0f) : 0.0f;
        overshoot.requestedTotal = overshoot.limitTotal + draw_.Uniform(0.0f, 40.0f);

        // This updates the slip memory inside the reference car. The candidate was copied before
        // that, so its own run below still starts from the old memory.
        const scene_vehicle_car::SlipResponseDrive expected =
            Access::SlipResponseDrive(Car(), scene_.Tuning(), material, z, Tick, overshoot);
        CudaDynamicBodyState body;
        const kernels::VehicleForceFacts facts{&tuning_, keys_.data(), {}};
        // The view works on the candidate itself, so the drive's changes to the slip memory land
        // in candidate.slipMemory, where they are compared.
        kernels::SlipResponseCandidate view(candidate, body, facts);
        const scene_vehicle_car::SlipResponseDrive drive = scene_vehicle_car::ComputeSlipResponseDrive(
            view, tuning_, kernels::SlipResponseCurves{tuning_, keys_.data()}, material, z, Tick, overshoot);
        ASSERT_TRUE(SameBits(drive.accelBase, expected.accelBase)) << i;
        ASSERT_TRUE(SameBits(drive.driveForce, expected.driveForce)) << i;
        // Compares the whole record after both runs, so a field that one side updates and the
        // other leaves alone is noticed even if the forces agree.
        ASSERT_EQ(std::memcmp(&candidate.slipMemory, &Access::SlipMemory(Car()), sizeof(candidate.slipMemory)), 0)
            << i;
        // Evaluated on the memory as the drive left it, and used just for counting rounds whose
        // blend lies strictly between the gripping and slipping ends.
        const float mix = scene_vehicle_car::SlipAccelerationBlend(candidate.slipMemory,
                                                                   tuning_.gearedDrive.scalars.slipRatioScale, Tick,
                                                                   overshoot.limitTotal, overshoot.requestedTotal);
        blended += mix > 0.0f && mix < 1.0f ? 1 : 0;
    }
    EXPECT_GT(blended, 200);
}

}  // namespace slip_response_drive_test
