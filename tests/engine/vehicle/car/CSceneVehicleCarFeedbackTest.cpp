/*
 * Checks what the car derives from contacts already recorded: turbos from pads, impact levels,
 * feedback springs and ramps, and the state sample taken after the contacts. The tests plant their
 * input by hand, either on the live wheels through WheelAt or by editing a RuntimeClone, which has
 * no effect on the car until RestoreRuntimeClone puts it back. They then call one stage directly,
 * with ticks or a time step passed in, and read the result from the car or from a new clone.
 */
#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"

#include "engine/vehicle/car/CarOnBody.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <bit>

namespace c_scene_vehicle_car_feedback_test {

using car_test::CarOnBody;
using car_test::CarWithWheels;
using gm_test::Bits;
using gm_test::ExpectSameBits;
using Car = CSceneVehicleCar;

// A turbo pad under wheel `wheel`: its material, its Z axis in the car
// frame and its corpus id.
void StandOnPad(Car& car, u32 wheel, EPlugSurfaceMaterialId material, float axisZ, u32 padId)
{
    Car::SSimulationWheel::SRealTimeState& state = car.WheelAt(wheel).realTimeState;
    state.contactPresent = true;
    state.contactMaterial = material;
    state.peerZAxisInCarLocal = {0.0f, 0.0f, axisZ};
    state.peerCorpusId = CHmsCorpusId::FromValue(padId);
}

TEST(CSceneVehicleCarTurbo, ATurboLastsThroughItsEndTick)
{
    CarWithWheels fixture;
    fixture.tuning.turbo.durationA = 1000;
    fixture.tuning.turbo.impulseScaleA = 3.0f;
    StandOnPad(*fixture.car, 0, EPlugSurfaceMaterialId_Turbo, 1.0f, 5);
    // The pad starts the turbo at tick 1000, and the duration of 1000 puts its end at 2000.
    // UpdateTurbo then moves the progress along: at 1500 it is (1500 - 1000) / 1000 = 0.5.
    fixture.car->ProcessTurboContacts(fixture.tuning, 1000);
    fixture.car->UpdateTurbo(1000);
    EXPECT_EQ(fixture.car->Turbo().type, Car::ETurboType_Direct);
    EXPECT_EQ(fixture.car->Turbo().impulseScale, 3.0f);
    EXPECT_EQ(fixture.car->Turbo().startTick, 1000u);
    EXPECT_EQ(fixture.car->Turbo().endTick, 2000u);

    fixture.car->UpdateTurbo(1500);
    EXPECT_EQ(fixture.car->Turbo().progressRatio, 0.5f);
    // The end tick still belongs to the turbo: it is active here at full progress, and the update
    // at 2010 is the one that finds it past its end.
    fixture.car->UpdateTurbo(2000);
    EXPECT_EQ(fixture.car->Turbo().type, Car::ETurboType_Direct);
    EXPECT_EQ(fixture.car->Turbo().progressRatio, 1.0f);
    fixture.car->UpdateTurbo(2010);
    EXPECT_EQ(fixture.car->Turbo().type, Car::ETurboType_Inactive);
    EXPECT_EQ(fixture.car->Turbo().progressRatio, 0.0f);
}

TEST(CSceneVehicleCarTurbo, StayingOnAPadExtendsTheTurboWithoutMovingItsStart)
{
    CarWithWheels fixture;
    fixture.tuning.turbo.durationB = 500;
    fixture.tuning.turbo.impulseScaleB = 2.0f;
    // A pad facing against the car brakes it.
    StandOnPad(*fixture.car, 2, EPlugSurfaceMaterialId_Turbo2, -1.0f, 5);
    fixture.car->ProcessTurboContacts(fixture.tuning, 1000);
    // The second touch moves the end to 1010 + 500 = 1510 and leaves the start at 1000.
    fixture.car->ProcessTurboContacts(fixture.tuning, 1010);
    EXPECT_EQ(fixture.car->Turbo().startTick, 1000u);
    EXPECT_EQ(fixture.car->Turbo().endTick, 1510u);
    // The B scale of 2 times the pad's axis of -1.
    EXPECT_EQ(fixture.car->Turbo().impulseScale, -2.0f);
}

TEST(CSceneVehicleCarTurbo, ARoulettePadRollsItsFactorOncePerPad)
{
    CarWithWheels fixture;
    fixture.tuning.turbo.impulseScaleA = 3.0f;
    // The roulette's phase is counted from this origin, so it has to be set before a pad is
    // processed.
    fixture.car->SetTurboRouletteTickOrigin(1000);
    StandOnPad(*fixture.car, 0, EPlugSurfaceMaterialId_TurboRoulette, 1.0f, 5);
    // 1572 - 1000 = 572 ms into the period: a factor of 1.5.
    fixture.car->ProcessTurboContacts(fixture.tuning, 1572);
    EXPECT_EQ(fixture.car->Turbo().type, Car::ETurboType_Roulette);
    EXPECT_EQ(fixture.car->Turbo().type2Phase, 0.5f);
    EXPECT_EQ(fixture.car->Turbo().impulseScale, 1.5f * 3.0f);
    EXPECT_EQ(fixture.car->GetRouletteCurrentBoostFactor(), 1.5f);

    // The same pad 286 ms later keeps the factor; another pad rolls again.
    fixture.car->ProcessTurboContacts(fixture.tuning, 1858);
    EXPECT_EQ(fixture.car->Turbo().impulseScale, 1.5f * 3.0f);
    StandOnPad(*fixture.car, 0, EPlugSurfaceMaterialId_TurboRoulette, 1.0f, 6);
    // The tick is the same as in the call before, so the new id alone causes the roll: phase 1 and
    // a factor of 2. The running turbo keeps its start at 1572.
    fixture.car->ProcessTurboContacts(fixture.tuning, 1858);
    EXPECT_EQ(fixture.car->Turbo().type2Phase, 1.0f);
    EXPECT_EQ(fixture.car->Turbo().impulseScale, 2.0f * 3.0f);
    EXPECT_EQ(fixture.car->Turbo().startTick, 1572u);
}

TEST(CSceneVehicleCarTurbo, AFreeWheelingPadLatchesFreeWheeling)
{
    CarWithWheels fixture;
    StandOnPad(*fixture.car, 3, EPlugSurfaceMaterialId_FreeWheeling, 1.0f, 5);
    fixture.car->ProcessTurboContacts(fixture.tuning, 10);
    EXPECT_TRUE(fixture.car->ConditionState().freeWheeling);
    // The pad sets the condition flag without starting a turbo of its own.
    EXPECT_EQ(fixture.car->Turbo().type, Car::ETurboType_Inactive);
}

TEST(CSceneVehicleCarImpacts, ImpactStatesOnlyRiseAndMarkTheirPeaks)
{
    CarWithWheels fixture;
    Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    // Under the fixture's tuning, 6 on the front wheels is enough for Low, 25 on the rear ones for
    // High, and 5 on the body stays at None.
    state.contacts.frontWheelImpactBucket = 6.0f;
    state.contacts.rearWheelImpactBucket = 25.0f;
    state.contacts.bodyImpactBucket = 5.0f;
    state.contacts.lastWheelContactMaterial = EPlugSurfaceMaterialId_Grass;
    fixture.car->RestoreRuntimeClone(state);
    fixture.car->UpdateImpactStates(fixture.tuning);
    state = fixture.car->CaptureRuntimeClone();
    EXPECT_EQ(state.contacts.frontWheelImpactState, CSceneVehicleCarImpactState_Low);
    EXPECT_EQ(state.contacts.rearWheelImpactState, CSceneVehicleCarImpactState_High);
    EXPECT_EQ(state.contacts.bodyImpactState, CSceneVehicleCarImpactState_None);
    EXPECT_EQ(state.contacts.peakRearWheelImpactState, CSceneVehicleCarImpactState_High);
    // The peak's material is taken from the last wheel contact, which was planted as grass above.
    EXPECT_EQ(state.contacts.peakWheelImpactMaterial, EPlugSurfaceMaterialId_Grass);

    // A later small bucket never lowers a state.
    state.contacts.rearWheelImpactBucket = 6.0f;
    fixture.car->RestoreRuntimeClone(state);
    fixture.car->UpdateImpactStates(fixture.tuning);
    EXPECT_EQ(fixture.car->CaptureRuntimeClone().contacts.rearWheelImpactState, CSceneVehicleCarImpactState_High);
}

TEST(CSceneVehicleCarFeedback, TheForwardSpringLeansAgainstTheForce)
{
    CarOnBody fixture;
    fixture.car->AddVehicleCentralForce({100.0f, 0.0f, 100.0f});
    GmVec3 savedForce;
    GmVec3 savedImpulse;
    // Moves the totals out before the accumulators are zeroed. The feedback tail works from these
    // saved copies, so calling it with the accumulators after this point would show it no force.
    fixture.car->SaveAndClearAccumulatedFeedback(savedForce, savedImpulse);
    ExpectSameBits(savedForce, {100.0f, 0.0f, 100.0f});
    ExpectSameBits(fixture.car->CaptureRuntimeClone().forceAccumulators.force, GmVec3::Zero());

    fixture.car->UpdateFeedbackTail(fixture.tuning, 0.01f, GmVec3::Zero(), savedForce, savedImpulse, 0.0f);
    const Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    // Drive 100 * 0.01 = 1 of the limit 10: a tenth of the velocity limit 15.
    EXPECT_EQ(Bits(state.feedback.sideSpring.velocity), Bits((1.0f / 10.0f) * 15.0f));
    EXPECT_EQ(Bits(state.feedback.forwardSpring.velocity), Bits((-1.0f / 10.0f) * 15.0f));
    // The body's current force, scaled down for the geared drive.
    const GmVec3 force = fixture.body.item.GetForce();
    // Multiplied by the reciprocal instead of divided by 5, since the two can differ in the last
    // bit.
    ExpectSameBits(state.gearedDrive.scaledCurrentForce,
                   {force.x * (1.0f / 5.0f), force.y * (1.0f / 5.0f), force.z * (1.0f / 5.0f)});
    // Without a surface curve the accumulator falls at the base rate, held at 0.
    EXPECT_EQ(state.feedback.surfaceAccumulator, 0.0f);
}

TEST(CSceneVehicleCarFeedback, TheRampsRiseOnlyWhileEveryContactingWheelIsOnDirt)
{
    CarOnBody fixture;
    CFuncKeysReal rate;
    // A single key makes the curve constant, so the rate is 10 whatever input it is read at.
    const CFuncKeysReal::Key key{0.0f, 10.0f};
    rate.SetKeys({&key, 1}, CFuncKeysReal::Linear);
    CSceneVehicleTuningCurve link;
    link.Bind(rate);
    const CMwNodRef<CSceneVehicleStruct> definition = MakeMwNod<CSceneVehicleStruct>();
    definition->BindFeedbackCurves(link, link, link);
    fixture.car->BindVehicleStruct(*definition);

    // Forces and impulses are passed as zero, so the ramps can be watched without the springs
    // being driven. The returned feedback is a copy, unaffected by later calls.
    const auto tail = [&] {
        fixture.car->UpdateFeedbackTail(fixture.tuning, 0.01f, GmVec3::Zero(), GmVec3::Zero(), GmVec3::Zero(), 0.0f);
        return fixture.car->CaptureRuntimeClone().feedback;
    };
    fixture.car->WheelAt(0).realTimeState.contactPresent = true;
    fixture.car->WheelAt(0).realTimeState.contactMaterial = EPlugSurfaceMaterialId_Dirt;
    // One call moves a ramp by rate times time step: 10 * 0.01 = 0.1. Over the three calls the
    // first ramp reads about 0.1, 0.2 and 0.1 again.
    const float step = 10.0f * 0.01f;
    Car::SFeedback feedback = tail();
    EXPECT_EQ(Bits(feedback.ramp0), Bits(0.0f + step * 1.0f));
    EXPECT_EQ(Bits(feedback.ramp1), Bits(0.0f + step * 1.0f));
    feedback = tail();
    EXPECT_EQ(Bits(feedback.ramp0), Bits((0.0f + step) + step));
    // A second wheel on concrete turns the ramps down.
    fixture.car->WheelAt(1).realTimeState.contactPresent = true;
    feedback = tail();
    // The sum repeats the car's own sequence of additions. Shortening it to a single step would be
    // equal on paper but could round to other bits.
    EXPECT_EQ(Bits(feedback.ramp0), Bits(((0.0f + step) + step) + step * -1.0f));
}

TEST(CSceneVehicleCarFeedback, TheEndOfATickClearsTheContactScratch)
{
    CarWithWheels fixture;
    Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    // The fields that should be cleared are given values that differ from their cleared state, so
    // a missed reset shows.
    for (Car::SSimulationWheel& wheel : state.wheels) {
        wheel.realTimeState.contactPresent = true;
        wheel.realTimeState.contactNormalSampleCount = 2;
        wheel.realTimeState.accumulatedContactNormal = {0.0f, 2.0f, 0.0f};
        wheel.realTimeState.latestContactPoint = {1.0f, 2.0f, 3.0f};
        wheel.realTimeState.contactMaterial = EPlugSurfaceMaterialId_Ice;
        wheel.realTimeState.rejectedNormalContact = true;
        wheel.realTimeState.damperAbsorb = 0.2f;
    }
    state.contacts.bodyImpactBucket = 3.0f;
    state.contacts.bodyContactPresent = true;
    state.contacts.lateralSlowDownContactActive = true;
    state.airControl.refreshMemory = true;
    fixture.car->RestoreRuntimeClone(state);
    // Both calls are made because the checks below span the wheels' scratch and the car-wide
    // contact flags.
    fixture.car->ClearWheelContactScratch();
    fixture.car->ResetPerTickContactFeedback();

    const Car::RuntimeClone after = fixture.car->CaptureRuntimeClone();
    for (const Car::SSimulationWheel& wheel : after.wheels) {
        EXPECT_FALSE(wheel.realTimeState.contactPresent);
        EXPECT_EQ(wheel.realTimeState.contactNormalSampleCount, 0u);
        ExpectSameBits(wheel.realTimeState.accumulatedContactNormal, GmVec3::Zero());
        ExpectSameBits(wheel.realTimeState.latestContactPoint, GmVec3::Zero());
        // A cleared wheel goes back to concrete, so code that reads the material without checking
        // for contact finds plain ground.
        EXPECT_EQ(wheel.realTimeState.contactMaterial, EPlugSurfaceMaterialId_Concrete);
        EXPECT_FALSE(wheel.realTimeState.rejectedNormalContact);
        // The damper position is suspension state that must carry over to the next tick. Clearing
        // it with the contact scratch would make the wheels jump.
        EXPECT_EQ(wheel.realTimeState.damperAbsorb, 0.2f);
    }
    EXPECT_EQ(after.contacts.bodyImpactBucket, 0.0f);
    EXPECT_FALSE(after.contacts.bodyContactPresent);
    EXPECT_FALSE(after.contacts.lateralSlowDownContactActive);
    EXPECT_FALSE(after.airControl.refreshMemory);
}

TEST(CSceneVehicleCarStateSample, TheSampleRecordsTheStepAndItsBodyContacts)
{
    CarOnBody fixture;
    GmIso4 location;
    location.SetIdentity();
    // The quarter turn makes the car's frame differ from the world's, so a speed or point left in
    // the wrong frame fails the checks below.
    location.rotation.RotateY(SceneVehicleMath::HalfPi);
    location.translation = {10.0f, 0.0f, 0.0f};
    fixture.body.corpus.SetLocation(location);
    fixture.body.item.SetLinearSpeed({1.0f, 0.0f, 4.0f});
    Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    // One contact ahead of the car, level.
    state.contacts.bodyContactCount = 1;
    // The normal points back at the car from something ahead of it, which the sample reports as a
    // contact on the positive z side.
    state.contacts.bodyContactNormalSum = {0.0f, 0.0f, -1.0f};
    state.contacts.wheelContactCount = 2;
    state.wheels[0].realTimeState.damperAbsorb = 0.1f;
    // Placing the wheel at its rest pose makes its surface point predictable: (-0.8, 0, 1.4) in
    // the car's frame.
    state.wheels[0].surfaceHandler.SetCurrentPose(state.wheels[0].surfaceHandler.RestPose());
    fixture.car->RestoreRuntimeClone(state);
    fixture.car->AfterContacts();

    const Car::SVehicleCarState& sample = fixture.car->ReplayPhysicsState();
    const GmVec3 speed = fixture.body.item.GetLinearSpeed();
    EXPECT_EQ(sample.forwardSpeed, speed.z);
    EXPECT_EQ(sample.sideSpeed, speed.x);
    ExpectSameBits(sample.corpusIso, fixture.body.corpus.LocationIso());
    ExpectSameBits(sample.localLinearSpeed,
                   SceneVehicleCarDynamics::TransformDirection(sample.corpusIso, speed));
    EXPECT_TRUE(sample.hasWheelContact);
    EXPECT_TRUE(sample.hasBodyContact);
    EXPECT_TRUE(sample.bodyContactZPositive);
    // A level normal lies halfway between straight up and straight down, hence 0.5.
    EXPECT_EQ(sample.bodyContactVerticalAngle, 0.5f);
    const Car::RuntimeClone after = fixture.car->CaptureRuntimeClone();
    // Taking the sample uses up the contact counts. The second AfterContacts below therefore sees
    // a step without contacts, with no reset in between.
    EXPECT_EQ(after.contacts.bodyContactCount, 0u);
    EXPECT_EQ(after.contacts.wheelContactCount, 0u);

    const Car::SSimulationWheel& wheel = after.wheels[0];
    EXPECT_EQ(wheel.currentPhysicsState.damperAbsorb, 0.1f);
    const GmVec3 local{-0.8f, 0.35f - 0.35f, 1.4f};
    ExpectSameBits(wheel.currentPhysicsState.localSurfacePoint, local);
    ExpectSameBits(wheel.currentPhysicsState.worldSurfacePoint,
                   SceneVehicleCarDynamics::TransformPoint(sample.corpusIso, local));

    // A step without body contact clears the angles but keeps the side.
    fixture.car->AfterContacts();
    EXPECT_FALSE(fixture.car->ReplayPhysicsState().hasBodyContact);
    EXPECT_EQ(fixture.car->ReplayPhysicsState().bodyContactVerticalAngle, 0.0f);
    EXPECT_TRUE(fixture.car->ReplayPhysicsState().bodyContactZPositive);
    EXPECT_FALSE(fixture.car->ReplayPhysicsState().hasWheelContact);
    // The second call moves the wheel's current state into the previous one, so the 0.1 recorded
    // by the first sample is found there.
    EXPECT_EQ(fixture.car->CaptureRuntimeClone().wheels[0].previousPhysicsState.damperAbsorb, 0.1f);
}

// A car whose last wheel contact was on a material with the given feedback.
struct FeedbackScene : CarOnBody {
    // No contact is recorded here: the test relies on the car's initial last-contact material
    // being mapped to the one added.
    FeedbackScene()
    {
        CSceneVehicleMaterial& material = container->AddMaterial();
        material.fakeContactSpeedScale = 0.01f;
        material.fakeContactDepthMax = 1.0f;
        material.feedbackScale = 1.0f;
        material.feedbackSpeedDivisor = 10.0f;
        car->BindMaterialContainer(*container);
        car->BuildVehicleMaterialsRemap();
    }

    CMwNodRef<CSceneVehicleMaterialContainer> container = MakeMwNod<CSceneVehicleMaterialContainer>();
};

TEST(CSceneVehicleCarStateSample, MaterialFeedbackSmoothsTowardsTheGroundAndJumpsOnImpacts)
{
    struct Case {
        CSceneVehicleCarImpactState body;
        CSceneVehicleCarImpactState front;
        CSceneVehicleCarImpactState rear;
        float speed;
        float intensity;
    };
    // Speed 10 over divisor 10 is 1, reached by at most 0.5; a touching car's
    // intensity target is min(0.01 * 10, 0.15), reached by at most 0.05.
    const float impactIntensity = std::bit_cast<float>(0x3F28F5C3u);
    EXPECT_EQ(impactIntensity, 0.66f);
    // Without an impact, or with a low one on the front wheels alone, both values take their
    // smoothing step. A low body impact jumps to 4 and 0.66. A high impact, on wheels or body,
    // gives 2 and full intensity, and the low rear state beside a high front one does not weaken
    // it.
    for (const Case& c :
         {Case{CSceneVehicleCarImpactState_None, CSceneVehicleCarImpactState_None, CSceneVehicleCarImpactState_None,
               0.5f, 0.05f},
          Case{CSceneVehicleCarImpactState_None, CSceneVehicleCarImpactState_Low, CSceneVehicleCarImpactState_None,
               0.5f, 0.05f},
          Case{CSceneVehicleCarImpactState_Low, CSceneVehicleCarImpactState_None, CSceneVehicleCarImpactState_None,
               4.0f, impactIntensity},
          Case{CSceneVehicleCarImpactState_None, CSceneVehicleCarImpactState_High, CSceneVehicleCarImpactState_Low,
               2.0f, 1.0f},
          Case{CSceneVehicleCarImpactState_High, CSceneVehicleCarImpactState_None, CSceneVehicleCarImpactState_None,
               2.0f, 1.0f}}) {
        // Smoothing continues from the values already held, so a fresh car per case keeps the
        // first step starting from zero.
        FeedbackScene scene;
        scene.body.item.SetLinearSpeed({0.0f, 0.0f, 10.0f});
        Car::RuntimeClone state = scene.car->CaptureRuntimeClone();
        // This flag is what marks the car as touching the ground, since no wheel has a contact
        // set. AbsorbContact raises it for a wheel contact.
        state.airControl.refreshMemory = true;
        state.contacts.bodyImpactState = c.body;
        state.contacts.frontWheelImpactState = c.front;
        state.contacts.rearWheelImpactState = c.rear;
        scene.car->RestoreRuntimeClone(state);
        scene.car->AfterContacts();
        EXPECT_EQ(scene.car->ReplayPhysicsState().materialFeedbackSpeed, c.speed) << c.body << c.front << c.rear;
        EXPECT_EQ(Bits(scene.car->ReplayPhysicsState().materialFeedbackIntensity), Bits(c.intensity));
    }
}

}  // namespace c_scene_vehicle_car_feedback_test
