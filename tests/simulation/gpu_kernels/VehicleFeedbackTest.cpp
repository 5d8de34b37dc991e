/*
 * Compares the feedback part of the car's tick with its kernel counterparts: impact states, scaled
 * force, surface accumulator, ramps, springs and the clearing at the end. The fixture owns the
 * scene's car, the kernel tuning and the curve storage; a test writes random values to the car,
 * takes a kernel copy with Candidate, runs both sides and compares bits. The reference does scaled
 * force, surface, ramps and springs in one tail call, whereas the kernels split them over several
 * functions, so two tests call that tail with different inputs and look at different results.
 */
#include "simulation/gpu_kernels/VehicleFeedback.h"

#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <deque>
#include <limits>
#include <random>
#include <vector>

namespace vehicle_feedback_test {

using gpu_kernels_test::SameBytes;
using gpu_kernels_test::SameBits;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

using gpu_kernels_test::Draw;

// Picks among the values 0, 1 and 2 of the impact state, so states that are already raised occur
// as starting points too.
CSceneVehicleCarImpactState RandomImpact(Draw& draw)
{
    return static_cast<CSceneVehicleCarImpactState>(draw.Below(3));
}

class VehicleFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override { scene_.MakeDrivable(CSceneVehicleCarHandlingModel_SlipResponse); }

    CSceneVehicleCar& Car() { return scene_.Car(); }

    // A curve of a few keys bound to the link, and the same as a GPU curve.
    void BindCurve(CSceneVehicleTuningCurve& link, CudaTuningCurveId id)
    {
        std::vector<CFuncKeysReal::Key> keys;
        // Between 0 and 3 keys, at x = 0, 80 and 160. The empty curve and the curve of a single
        // key are cases both evaluators must agree on.
        const u32 count = draw_.Below(4);
        for (u32 i = 0; i < count; ++i) {
            keys.push_back({static_cast<float>(i) * 80.0f, draw_.Uniform(-3.0f, 3.0f)});
        }
        CFuncKeysReal& curve = curves_.emplace_back();
        curve.SetKeys(keys, CFuncKeysReal::Linear);
        link.Bind(curve);
        // The offset is the size of the shared key buffer before this curve's keys are added, so
        // the entry has to be written before the loop below. Curves of 2, 0 and 3 keys get offsets
        // 0, 2 and 2.
        tuning_.curves[static_cast<u32>(id)] = {static_cast<u32>(keys_.size()), count, 1u, 0};
        for (const CFuncKeysReal::Key& key : keys) {
            keys_.push_back({key.x, key.value});
        }
    }

    // The wheels touching or not, on dirt or asphalt.
    void RandomWheelContacts()
    {
        for (u32 w = 0; w < Car().WheelGetCount(); ++w) {
            CSceneVehicleCar::SSimulationWheel::SRealTimeState& state = Access::WheelAt(Car(), w).realTimeState;
            state.contactPresent = draw_.Chance(0.7);
            state.contactMaterial = draw_.Chance(0.7) ? EPlugSurfaceMaterialId_Dirt : EPlugSurfaceMaterialId_Asphalt;
            // The count is drawn apart from the contact flag, so touching wheels without a sample
            // and lifted wheels with some both occur.
            state.contactNormalSampleCount = draw_.Below(4);
            state.latestContactPoint = {draw_.Uniform(-1.0f, 1.0f), 0.5f, 1.0f};
            state.accumulatedContactNormal = {0.0f, draw_.Uniform(0.0f, 3.0f), 0.1f};
            state.rejectedNormalContact = draw_.Chance(0.3);
        }
    }

    // Takes a copy of the car's records as they are now. It belongs after the random values are
    // written and before the reference runs, or the kernel would start from the reference's
    // result.
    CudaVehicleState Candidate()
    {
        CudaVehicleState candidate;
        candidate.wheels.count = Car().WheelGetCount();
        for (u32 w = 0; w < Car().WheelGetCount(); ++w) {
            candidate.wheels.values[w].realTime = Access::WheelAt(Car(), w).realTimeState;
        }
        candidate.contacts = Access::Contacts(Car());
        candidate.feedback = Access::Feedback(Car());
        candidate.airControl = Access::AirControl(Car());
        candidate.forceAccumulators = Access::Accumulators(Car());
        return candidate;
    }

    vehicletest::CarOnGroundScene scene_;
    Draw draw_{std::mt19937(59)};
    CudaVehicleTuning tuning_;
    // A deque, because adding at the end leaves the existing curves at their addresses while links
    // are bound to them; a vector could move them when it grows.
    std::deque<CFuncKeysReal> curves_;
    std::vector<CudaTuningCurveKey> keys_;
};

TEST_F(VehicleFeedbackTest, TheImpactStatesRiseAsTheReferenceRaisesThem)
{
    int raised = 0;
    for (int i = 0; i < 3000; ++i) {
        ReplayVehicleTuningContactResponse& response = tuning_.contactResponse;
        response.wheelImpactFeedbackLowThreshold = draw_.Uniform(0.0f, 5.0f);
        // High is low plus a draw from 0 upwards, so the thresholds cannot be out of order. With
        // low 4 and high 7, a bucket of 3 lies below both, 5 between them and 12 above; buckets
        // reach 12 while high stays within 10, so the top range can be met in each round.
        response.wheelImpactFeedbackHighThreshold = response.wheelImpactFeedbackLowThreshold + draw_.Uniform(0.0f, 5.0f);
        response.bodyImpactFeedbackLowThreshold = draw_.Uniform(0.0f, 5.0f);
        response.bodyImpactFeedbackHighThreshold = response.bodyImpactFeedbackLowThreshold + draw_.Uniform(0.0f, 5.0f);
        CSceneVehicleCarTuningContactResponse& reference = scene_.Tuning().contactResponse;
        reference.wheelImpactFeedbackLowThreshold = response.wheelImpactFeedbackLowThreshold;
        reference.wheelImpactFeedbackHighThreshold = response.wheelImpactFeedbackHighThreshold;
        reference.bodyImpactFeedbackLowThreshold = response.bodyImpactFeedbackLowThreshold;
        reference.bodyImpactFeedbackHighThreshold = response.bodyImpactFeedbackHighThreshold;

        // A local copy, filled in and then written back to the car in one go. The same variable
        // takes the reference's result further down, which is why the starting values are also
        // kept in before.
        scene_vehicle_car::SContacts c = Access::Contacts(Car());
        c.frontWheelImpactBucket = draw_.Uniform(0.0f, 12.0f);
        c.rearWheelImpactBucket = draw_.Uniform(0.0f, 12.0f);
        c.bodyImpactBucket = draw_.Uniform(0.0f, 12.0f);
        c.frontWheelImpactState = RandomImpact(draw_);
        c.rearWheelImpactState = RandomImpact(draw_);
        c.bodyImpactState = RandomImpact(draw_);
        c.peakFrontWheelImpactState = RandomImpact(draw_);
        c.peakRearWheelImpactState = RandomImpact(draw_);
        c.peakBodyImpactState = RandomImpact(draw_);
        c.lastWheelContactMaterial = static_cast<EPlugSurfaceMaterialId>(draw_.Below(8));
        c.lastBodyContactMaterial = static_cast<EPlugSurfaceMaterialId>(draw_.Below(8));
        Access::EditRecords(Car(), [&](Access::Clone& clone) { clone.contacts = c; });
        CudaVehicleState candidate = Candidate();
        const scene_vehicle_car::SContacts before = c;
        Access::UpdateImpactStates(Car());
        kernels::UpdateImpactStates(candidate, tuning_);
        c = Access::Contacts(Car());
        ASSERT_TRUE(SameBytes(candidate.contacts, c)) << i;
        // Counts the rounds in which the contact record changed at all, so that the test cannot
        // pass on inputs that leave everything as it was.
        raised += SameBytes(before, c) ? 0 : 1;
    }
    EXPECT_GT(raised, 1000);
}

// The scaled force, the surface accumulator and the ramps of the feedback
// tail.
TEST_F(VehicleFeedbackTest, TheScaledForceTheSurfaceAccumulatorAndTheRampsEqualTheReferenceTail)
{
    CSceneVehicleCarTuning& reference = scene_.Tuning();
    CSceneVehicleStruct& structure = scene_.Structure();
    for (int i = 0; i < 3000; ++i) {
        // Curves and keys are emptied together so that offsets start at 0 again. The links are
        // bound anew below, before the update reads them.
        curves_.clear();
        keys_.clear();
        BindCurve(reference.feedback.surfaceCurve, CudaTuningCurveId::SurfaceFeedback);
        CSceneVehicleTuningCurve ramp0;
        CSceneVehicleTuningCurve ramp1;
        CSceneVehicleTuningCurve unused;
        BindCurve(ramp0, CudaTuningCurveId::VehicleFeedbackRamp0);
        BindCurve(ramp1, CudaTuningCurveId::VehicleFeedbackRamp1);
        // ramp1 goes in first and ramp0 second. With the two swapped the reference would follow
        // the other ramp's curve, while the kernel finds its curves by id.
        structure.BindFeedbackCurves(ramp1, ramp0, unused);
        tuning_.feedback.surfaceBaseRate = draw_.Uniform(-1.0f, 1.0f);
        reference.feedback.surfaceBaseRate = tuning_.feedback.surfaceBaseRate;

        RandomWheelContacts();
        // A reference to the car's live record: it sets the start values here and shows the
        // reference's results once the tail has run.
        scene_vehicle_car::SFeedback& feedback = Access::Feedback(Car());
        feedback.surfaceAccumulator = draw_.Uniform(0.0f, 1.0f);
        feedback.ramp0 = draw_.Uniform(0.0f, 1.0f);
        feedback.ramp1 = draw_.Uniform(0.0f, 1.0f);
        CudaVehicleState candidate = Candidate();

        CHmsDyna& dyna = *Car().HmsItem()->CorpusAt(0)->Dynamics();
        CHmsDyna::RuntimeClone clone = dyna.CaptureRuntimeClone();
        GmQuat q{1.0f, draw_.Uniform(-0.3f, 0.3f), draw_.Uniform(-1.0f, 1.0f), draw_.Uniform(-0.3f, 0.3f)};
        q.Normalize();
        clone.currentState.rotation.Set(q);
        clone.currentState.force = {draw_.Uniform(-1.0e4f, 1.0e4f), draw_.Uniform(-2.0e4f, 0.0f), 3.0f};
        ASSERT_TRUE(dyna.PrepareRuntimeCloneRestore(clone));
        dyna.RestoreRuntimeClone(clone);
        CudaDynamicBodyState body;
        body.current = dyna.CurrentState();
        // Drawn from 1 upwards, which keeps the divisor away from zero.
        tuning_.feedback.forceDivisor = draw_.Uniform(1.0f, 10.0f);
        reference.feedback.forceDivisor = tuning_.feedback.forceDivisor;

        const float dt = draw_.Chance(0.5) ? 0.01f : 0.0025f;
        const GmVec3 speed{0.0f, 0.0f, draw_.Uniform(-60.0f, 60.0f)};
        const float surfaceFeedback = draw_.Uniform(-100.0f, 300.0f);
        // Force and impulse are handed in as zero, since the springs they drive have a test of
        // their own.
        Access::UpdateFeedbackTail(Car(), dt, speed, {}, {}, surfaceFeedback);
        kernels::UpdateScaledCurrentForce(candidate, body, tuning_);
        // The kernel takes just the forward component; the speed above has nothing in x and y, so
        // nothing is lost between the two calls.
        kernels::UpdateFeedbackSurfaceAndRamps(candidate, tuning_, keys_.data(), dt, speed.z, surfaceFeedback);
        ASSERT_TRUE(SameBytes(candidate.gearedDrive.scaledCurrentForce, Access::GearedDrive(Car()).scaledCurrentForce))
            << i;
        ASSERT_TRUE(SameBits(candidate.feedback.surfaceAccumulator, feedback.surfaceAccumulator)) << i;
        ASSERT_TRUE(SameBits(candidate.feedback.ramp0, feedback.ramp0)) << i;
        ASSERT_TRUE(SameBits(candidate.feedback.ramp1, feedback.ramp1)) << i;
    }
}

// The feedback springs driven by the handed-over force and impulse: at rest,
// moving, past every limit, and with NaN drives and limits of zero.
TEST_F(VehicleFeedbackTest, TheFeedbackSpringsMoveAsTheReferenceMovesThem)
{
    int clipped = 0;
    for (int i = 0; i < 4000; ++i) {
        scene_vehicle_car::SFeedback& feedback = Access::Feedback(Car());
        // A limit of exactly zero comes up in one round of twenty, as a uniform draw from 0.1
        // would never give it.
        feedback.springDriveLimit = draw_.Chance(0.05) ? 0.0f : draw_.Uniform(0.1f, 50.0f);
        feedback.springVelocityLimit = draw_.Uniform(0.0f, 5.0f);
        feedback.springValueLimit = draw_.Uniform(0.0f, 1.0f);
        // Both springs are written through pointers into the car's record, so Candidate picks up
        // the same values afterwards.
        for (GmSpring<float>* spring : {&feedback.sideSpring, &feedback.forwardSpring}) {
            spring->stiffness = draw_.Chance(0.3) ? 40.0f : draw_.Uniform(1.0f, 200.0f);
            spring->damping = draw_.Uniform(0.0f, 30.0f);
            // Values reach 2 while their limit stays within 1, and speeds reach 8 while theirs
            // stays within 5, so a spring can start out beyond its limits as well as inside them.
            spring->value = draw_.Uniform(-2.0f, 2.0f);
            spring->target = draw_.Chance(0.5) ? 0.0f : draw_.Uniform(-1.0f, 1.0f);
            spring->velocity = draw_.Uniform(-8.0f, 8.0f);
        }
        // Half the forces are moderate and half far beyond the largest drive limit of 50, so
        // limited and unlimited drives both occur.
        GmVec3 force = draw_.Vector(draw_.Chance(0.5) ? 100.0f : 1.0e5f);
        GmVec3 impulse = draw_.Vector(draw_.Chance(0.5) ? 1.0f : 500.0f);
        if (draw_.Chance(0.02)) {
            // A NaN is unequal to itself under ==, so the results are compared as bytes, which
            // also demands the same NaN pattern from both sides.
            force.z = std::numeric_limits<float>::quiet_NaN();
        }
        CudaVehicleState candidate = Candidate();
        const float dt = draw_.Chance(0.5) ? 0.01f : 0.0025f;
        // Speed and surface feedback are zero here; the force and impulse are the inputs that
        // matter to the springs compared below.
        Access::UpdateFeedbackTail(Car(), dt, {}, force, impulse, 0.0f);
        kernels::UpdateFeedbackSprings(candidate, dt, force, impulse);
        ASSERT_TRUE(SameBytes(candidate.feedback.sideSpring, feedback.sideSpring)) << i;
        ASSERT_TRUE(SameBytes(candidate.feedback.forwardSpring, feedback.forwardSpring)) << i;
        const float limit = feedback.springVelocityLimit;
        // Exact equality is meant: a clamped speed is the limit itself. The comparison binds
        // tighter than the conditional, so a round counts once whichever end was hit.
        clipped += feedback.sideSpring.velocity == limit || feedback.sideSpring.velocity == -limit ? 1 : 0;
    }
    EXPECT_GT(clipped, 400);
}

// Follows the order of the clearing: the accumulated force and impulse are taken out first and
// checked at once, then the wheel scratch and the per-tick contact flags are reset and checked
// together.
TEST_F(VehicleFeedbackTest, TheAccumulatorsAndTheContactScratchAreClearedAsTheReferenceClearsThem)
{
    for (int i = 0; i < 200; ++i) {
        RandomWheelContacts();
        Access::Accumulators(Car()).force = {draw_.Uniform(-9.0f, 9.0f), 1.0f, 2.0f};
        Access::Accumulators(Car()).impulse = {3.0f, draw_.Uniform(-9.0f, 9.0f), 4.0f};
        // These fields are set away from zero and false, so a reset that missed one on one side
        // would show up as a difference.
        Access::EditRecords(Car(), [](Access::Clone& clone) {
            clone.contacts.frontWheelImpactBucket = 1.0f;
            clone.contacts.rearWheelImpactBucket = 2.0f;
            clone.contacts.bodyImpactBucket = 3.0f;
            clone.contacts.bodyContactPresent = true;
            clone.contacts.lateralSlowDownContactActive = true;
            clone.airControl.refreshMemory = true;
        });
        CudaVehicleState candidate = Candidate();

        // Filled by the calls below as outputs: what the accumulators held is handed over here,
        // and the comparison covers both the values taken and what is left behind.
        GmVec3 force;
        GmVec3 impulse;
        GmVec3 expectedForce;
        GmVec3 expectedImpulse;
        Access::SaveAndClearAccumulatedFeedback(Car(), expectedForce, expectedImpulse);
        kernels::TakeAccumulatedFeedback(candidate, force, impulse);
        ASSERT_TRUE(SameBytes(force, expectedForce) && SameBytes(impulse, expectedImpulse));
        ASSERT_TRUE(SameBytes(candidate.forceAccumulators, Access::Accumulators(Car())));

        // Both resets run on either side before the comparison, which therefore covers their joint
        // effect on the wheels, the contacts and the air control.
        Access::ClearWheelContactScratch(Car());
        Access::ResetPerTickContactFeedback(Car());
        kernels::ClearWheelContactScratch(candidate);
        kernels::ResetPerTickContactFeedback(candidate);
        for (u32 w = 0; w < Car().WheelGetCount(); ++w) {
            ASSERT_TRUE(SameBytes(candidate.wheels.values[w].realTime, Access::WheelAt(Car(), w).realTimeState));
        }
        ASSERT_TRUE(SameBytes(candidate.contacts, Access::Contacts(Car())));
        ASSERT_TRUE(SameBytes(candidate.airControl, Access::AirControl(Car())));
    }
}

}  // namespace vehicle_feedback_test
