/*
 * Checks the life of a car object: its starting values, what control input, resets, spawn frames
 * and wheel count changes do to its state, what it reports, and how it takes and gives back its
 * body item and bindings. State is read and planted through RuntimeClone, a copy that must be
 * restored before it acts on the car. Wheels hold a realTimeState, which the condition summary
 * reads, and an asyncState, which the wheel queries read. The turbo and impulse tests at the end
 * call functions that need no car object.
 */
#include "engine/physics/world/CHmsZoneElem.h"
#include "engine/scene/mobil/CSceneSoundSource.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarImpulseSpeeds.h"

#include "engine/vehicle/car/CarFixture.h"
#include "support/math/GmBits.h"
#include "support/physics/RigidBodyScene.h"

#include <gtest/gtest.h>

namespace c_scene_vehicle_car_test {

using car_test::CarWithWheels;
using gm_test::Bits;
using Car = CSceneVehicleCar;

TEST(CSceneVehicleCar, ANewCarIsAtRestAndSpeedBlocked)
{
    const CMwNodRef<Car> car = MakeMwNod<Car>();
    const Car::RuntimeClone state = car->CaptureRuntimeClone();
    EXPECT_TRUE(state.integration.speedBlocked);
    EXPECT_TRUE(state.integration.speedBlockedSecondary);
    EXPECT_TRUE(state.integration.integrateWheels);
    EXPECT_EQ(state.controls.specialContactResponseMode, CSceneVehicleCarSpecialContactMode_ImpulseFromForce);
    // Gear 1 is the resting gear; VehicleReset puts the car back in it too.
    EXPECT_EQ(state.engine.gearIndex, 1);
    EXPECT_EQ(state.engine.engineInputMax, 11000.0f);
    EXPECT_EQ(Bits(state.linearSpeedCap), 0x438AE38Eu);
    EXPECT_EQ(state.reverseGearSpeedThreshold, 10.0f);
    gm_test::ExpectSameBits(state.frameHistory.physicsCurrent.corpusIso, CSceneVehicle::SSurfaceHandler::Identity());
    EXPECT_EQ(state.frameHistory.physicsCurrent.vehicleEvent0Value, 1u);
    EXPECT_EQ(state.frameHistory.physicsCurrent.waterSplashEventCounter, 1u);
    EXPECT_EQ(state.feedback.forwardSpring.stiffness, 150.0f);
    EXPECT_EQ(state.feedback.sideSpring.damping, 8.0f);
    EXPECT_EQ(state.feedback.springVelocityLimit, 15.0f);
    EXPECT_EQ(state.gearedDrive.burnoutTargetRadius, 2.0f);
    EXPECT_EQ(state.gearedDrive.wheelLongitudinalSpan, 1.0f);
    // The tick fields here start at 0xFFFFFFFF, so an unset tick differs from tick 0.
    EXPECT_EQ(state.gearedDrive.burnoutStartTick, 0xFFFFFFFFu);
    EXPECT_EQ(state.slipMemory.steeringMemoryTick, 0xFFFFFFFFu);
    EXPECT_EQ(state.contacts.lateralSlowDownLastTick, 0xFFFFFFFFu);
    EXPECT_EQ(state.dynaPartSprings[3].stiffness, 120.0f);
    EXPECT_EQ(state.dynaPartSprings[3].damping, 3.0f);
    EXPECT_TRUE(state.wheels.empty());
    EXPECT_EQ(car->WheelGetCount(), 0u);
}

TEST(CSceneVehicleCar, ControlsReachTheCarAndItsPhysicsState)
{
    const CMwNodRef<Car> car = MakeMwNod<Car>();
    car->ApplyControlInput({1.0f, 0.0f, -0.5f});
    const Car::SControlInput input = car->ControlInput();
    EXPECT_EQ(input.lowSpeedGateA, 1.0f);
    EXPECT_EQ(input.lowSpeedGateB, 0.0f);
    EXPECT_EQ(input.steering, -0.5f);
    // The input shows in the physics state at once, with no step in between.
    EXPECT_EQ(car->ReplayPhysicsState().lowSpeedGateA, 1.0f);
    EXPECT_EQ(car->ReplayPhysicsState().steeringControl, -0.5f);

    car->VehicleFreeWheelingSet(1);
    EXPECT_TRUE(car->ConditionState().freeWheeling);
    // A new car has both speed blocks on. BeginRaceSimulation lifts speedBlocked, and the call
    // after it sets the secondary block without bringing the first one back.
    car->BeginRaceSimulation();
    car->VehicleBlockSpeed2Set(1);
    const Car::RuntimeClone state = car->CaptureRuntimeClone();
    EXPECT_FALSE(state.integration.speedBlocked);
    EXPECT_TRUE(state.integration.speedBlockedSecondary);
}

TEST(CSceneVehicleCar, AWheelCountChangeKeepsTheWheelsThatRemain)
{
    CarWithWheels fixture(3);
    Car& car = *fixture.car;
    // Radii other than the default of 1 show whether a wheel was kept or made anew.
    car.WheelAt(1).rollingRadius = 0.4f;
    car.WheelAt(2).rollingRadius = 0.5f;

    car.SetWheelCount(2);
    ASSERT_EQ(car.WheelGetCount(), 2u);
    EXPECT_EQ(car.WheelAt(1).rollingRadius, 0.4f);
    EXPECT_EQ(car.WheelAt(1).surfaceHandler.Tree(), fixture.trees[1].get());

    // Growing again keeps wheels 0 and 1 and adds 2 and 3. The radius of 0.5 set on the earlier
    // wheel 2 must not come back, because that wheel was dropped when the count went to 2.
    car.SetWheelCount(4);
    ASSERT_EQ(car.WheelGetCount(), 4u);
    EXPECT_EQ(car.WheelAt(1).rollingRadius, 0.4f);
    const Car::SSimulationWheel& added = car.WheelAt(2);
    EXPECT_EQ(added.rollingRadius, 1.0f) << "a new wheel is a default one";
    EXPECT_EQ(added.axle, VehicleWheelAxle::Rear);
    EXPECT_EQ(added.surfaceHandler.Tree(), nullptr);
    EXPECT_EQ(added.realTimeState.contactFrame.basisX.x, 1.0f);
}

TEST(CSceneVehicleCar, TheRaceSpawnFrameRestartsTheSlipMemory)
{
    const CMwNodRef<Car> car = MakeMwNod<Car>();
    Car::RuntimeClone state = car->CaptureRuntimeClone();
    state.slipMemory.active = true;
    state.slipMemory.lastTick = 120;
    state.slipMemory.startTick = 100;
    state.slipMemory.elapsedTicks = 20;
    car->RestoreRuntimeClone(state);

    const GmIso4 spawn = gm_test::SpreadIso(3);
    car->EstablishRaceSpawnFrame(spawn);
    state = car->CaptureRuntimeClone();
    gm_test::ExpectSameBits(state.gearedDrive.frameIso, spawn);
    EXPECT_FALSE(state.slipMemory.active);
    EXPECT_EQ(state.slipMemory.lastTick, 0xFFFFFFFFu);
    EXPECT_EQ(state.slipMemory.startTick, 0xFFFFFFFFu);
    // Unlike the other three fields, elapsedTicks keeps its old value, so it must not be read as
    // the length of a slip while active is false.
    EXPECT_EQ(state.slipMemory.elapsedTicks, 20u);
}

// Fills the state a reset must clear, and the state it must leave alone.
Car::RuntimeClone BusyState(const Car& car)
{
    // The result is a changed copy: the car is const here and stays as it was until the caller
    // restores the clone. Fields the reset must clear get values other than their reset ones,
    // otherwise a field it missed would go unnoticed.
    Car::RuntimeClone busy = car.CaptureRuntimeClone();
    busy.controls.lowSpeedGateA = 1.0f;
    busy.controls.currentSteering = 0.5f;
    busy.controls.forcedLowSpeedFriction = true;
    busy.controls.noGroundFrictionGuard = true;
    busy.controls.specialContactResponseMode = CSceneVehicleCarSpecialContactMode_Turbo;
    busy.contacts.specialContactImpulseCooldownUntil = 900;
    busy.contacts.bodyImpactState = CSceneVehicleCarImpactState_High;
    busy.contacts.peakWheelImpactMaterial = EPlugSurfaceMaterialId_Ice;
    busy.contacts.bodyContactCount = 3;
    busy.contacts.bodyImpactBucket = 2.0f;
    // Filled by position, so a change in the field order would shift the values. The reset test
    // reads back 300 as rouletteTickOrigin, 1400 as endTick and the last 0.5 as type2Phase.
    busy.turbo = {300, 0.5f, 2.0f, 400, 1400, Car::ETurboType_Roulette, CHmsCorpusId::FromValue(7), 0.5f};
    busy.airControl.refreshMemory = true;
    busy.airControl.memoryTick = 40;
    busy.radiusSteering.phase = CSceneVehicleCarRadiusSteeringPhase_CapturedSlipAngle;
    // Clearing the struct first leaves the fields not set below at their defaults.
    busy.slipMemory = {};
    busy.slipMemory.active = true;
    busy.slipMemory.elapsedTicks = 70;
    busy.slipMemory.steeringMemorySlip = true;
    busy.gearedDrive.burnoutPhase = CSceneVehicleCarBurnoutPhase_CircularDrift;
    busy.gearedDrive.burnoutCenter = {1.0f, 2.0f, 3.0f};
    busy.gearedDrive.shiftDirection = CSceneVehicleCarShiftDirection_Down;
    busy.engine.gearIndex = 4;
    busy.engine.useLowSpeedGateB = true;
    busy.engine.engineInputMax = 0.8f;
    busy.engine.slipRpmScale = 1.1f;
    busy.lastComputeForcesTick = 5000;
    busy.dynaPartSprings[0].value = 0.2f;
    busy.dynaPartSprings[0].stiffness = 99.0f;
    busy.forceAccumulators.force = {1.0f, 1.0f, 1.0f};
    busy.feedback.surfaceAccumulator = 3.0f;
    busy.feedback.ramp0 = 0.75f;
    for (Car::SSimulationWheel& wheel : busy.wheels) {
        wheel.realTimeState.damperAbsorb = 0.05f;
        wheel.realTimeState.contactPresent = true;
        wheel.realTimeState.wheelSpinAngle = 3.0f;
        wheel.asyncState.contactPresent = true;
        wheel.asyncState.contactMaterial = EPlugSurfaceMaterialId_Dirt;
        // Moves the wheel off its place, so the reset has to set the height afresh rather than
        // work from the current one.
        wheel.surfaceHandler.OffsetCurrentY(0.5f);
    }
    return busy;
}

TEST(CSceneVehicleCar, AResetPutsTheCarAtRestAndKeepsItsSettings)
{
    CarWithWheels fixture;
    Car& car = *fixture.car;
    // The reset takes both tuning values over: 0.25 becomes the damperAbsorb of each wheel, and
    // 0.7 becomes the vehicleContactFeedbackScale of the solid set just below, which must
    // therefore be in place before the reset.
    fixture.tuning.suspension.wheelRestDamperAbsorb = 0.25f;
    fixture.tuning.bodyAirResponse.groundedSolidFeedback1 = 0.7f;
    const CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    car.HmsItem()->SetSolid(solid.Get());
    car.ConfigureSimulationLimits(50.0f, 4.0f);
    car.UpdateEvent(CSceneVehicle::EVehicleEvent_None, 5);
    car.UpdateEvent(CSceneVehicle::EVehicleEvent_WaterSplash, 9);
    // BusyState captures the car after the limits and events are set, so restoring its clone does
    // not undo them.
    car.RestoreRuntimeClone(BusyState(car));

    car.VehicleReset();
    const Car::RuntimeClone state = car.CaptureRuntimeClone();

    EXPECT_EQ(state.controls.lowSpeedGateA, 0.0f);
    EXPECT_EQ(state.controls.currentSteering, 0.0f);
    EXPECT_FALSE(state.controls.forcedLowSpeedFriction);
    EXPECT_FALSE(state.controls.noGroundFrictionGuard);
    EXPECT_EQ(state.contacts.specialContactImpulseCooldownUntil, 0u);
    EXPECT_EQ(state.contacts.bodyImpactState, CSceneVehicleCarImpactState_None);
    EXPECT_EQ(state.contacts.peakWheelImpactMaterial, EPlugSurfaceMaterialId_Concrete);
    EXPECT_EQ(state.contacts.bodyContactCount, 0u);
    EXPECT_EQ(state.contacts.bodyImpactBucket, 0.0f);
    EXPECT_EQ(state.turbo.type, Car::ETurboType_Inactive);
    EXPECT_EQ(state.turbo.progressRatio, 0.0f);
    EXPECT_EQ(state.turbo.impulseScale, 0.0f);
    EXPECT_FALSE(state.airControl.refreshMemory);
    EXPECT_EQ(state.airControl.memoryTick, 0u);
    EXPECT_EQ(state.radiusSteering.phase, CSceneVehicleCarRadiusSteeringPhase_Idle);
    EXPECT_FALSE(state.slipMemory.active);
    EXPECT_EQ(state.slipMemory.startTick, 0xFFFFFFFFu);
    EXPECT_EQ(state.slipMemory.steeringMemoryTick, 0xFFFFFFFFu);
    EXPECT_EQ(state.gearedDrive.burnoutPhase, CSceneVehicleCarBurnoutPhase_Inactive);
    EXPECT_EQ(state.gearedDrive.frameIso.rotation.basisZ.z, 1.0f);
    EXPECT_EQ(state.engine.gearIndex, 1);
    EXPECT_FALSE(state.engine.useLowSpeedGateB);
    EXPECT_EQ(state.engine.slipRpmScale, 1.0f);
    EXPECT_EQ(state.lastComputeForcesTick, 0u);
    EXPECT_EQ(state.dynaPartSprings[0].value, 0.0f);
    gm_test::ExpectSameBits(state.forceAccumulators.force, GmVec3::Zero());
    EXPECT_EQ(state.feedback.surfaceAccumulator, 0.0f);

    // The physics pair carries the vehicle's event values; the presented pair starts over.
    EXPECT_EQ(state.frameHistory.physicsCurrent.vehicleEvent0Value, 5u);
    EXPECT_EQ(state.frameHistory.physicsPrevious.waterSplashEventCounter, 9u);
    // 1 is the value a new car starts with.
    EXPECT_EQ(state.frameHistory.asyncCurrent.vehicleEvent0Value, 1u);

    // Each wheel rests at the tuning's absorb, its tree moved down with it.
    for (u32 i = 0; i < 4; ++i) {
        const Car::SSimulationWheel& wheel = state.wheels[i];
        EXPECT_EQ(wheel.realTimeState.damperAbsorb, 0.25f);
        EXPECT_FALSE(wheel.realTimeState.contactPresent);
        EXPECT_EQ(wheel.realTimeState.wheelSpinAngle, 0.0f);
        EXPECT_EQ(wheel.realTimeState.contactFrame.basisY.y, 1.0f);
        EXPECT_FALSE(wheel.asyncState.contactPresent);
        EXPECT_EQ(wheel.asyncState.contactMaterial, EPlugSurfaceMaterialId_Dirt) << "the material outlives resets";
        // The wheels sit at 0.35 before any absorb, so a rest absorb of 0.25 leaves them at 0.10.
        // The 0.5 offset from BusyState must be gone, both from the handler and from the tree.
        EXPECT_EQ(wheel.surfaceHandler.CurrentPoint().y, 0.35f - 0.25f);
        EXPECT_EQ(fixture.trees[i]->LocalIso().translation.y, 0.35f - 0.25f);
    }

    const CPlugPhysicalParameters& parameters = solid->Physical().Parameters();
    EXPECT_EQ(parameters.vehicleContactFeedbackScale, 0.7f);
    EXPECT_EQ(parameters.linearFluidFriction, 0.0f);

    // What a reset leaves alone.
    EXPECT_EQ(state.linearSpeedCap, 50.0f);
    EXPECT_EQ(state.reverseGearSpeedThreshold, 4.0f);
    // Still Turbo, although a new car starts with ImpulseFromForce: a reset car is not the same as
    // a new one.
    EXPECT_EQ(state.controls.specialContactResponseMode, CSceneVehicleCarSpecialContactMode_Turbo);
    EXPECT_EQ(state.turbo.rouletteTickOrigin, 300u);
    EXPECT_EQ(state.turbo.endTick, 1400u);
    EXPECT_EQ(state.turbo.sourceCorpusId, CHmsCorpusId::FromValue(7));
    EXPECT_EQ(state.turbo.type2Phase, 0.5f);
    // elapsedTicks outlives a reset just as it outlives a new spawn frame.
    EXPECT_EQ(state.slipMemory.elapsedTicks, 70u);
    EXPECT_TRUE(state.slipMemory.steeringMemorySlip);
    EXPECT_EQ(state.gearedDrive.burnoutCenter.y, 2.0f);
    EXPECT_EQ(state.gearedDrive.shiftDirection, CSceneVehicleCarShiftDirection_Down);
    EXPECT_EQ(state.engine.engineInputMax, 0.8f);
    EXPECT_EQ(state.dynaPartSprings[0].stiffness, 99.0f);
    EXPECT_EQ(state.feedback.ramp0, 0.75f);
    EXPECT_TRUE(state.integration.speedBlocked);
}

TEST(CSceneVehicleCar, TheConditionSummaryReportsTheFirstFourWheels)
{
    CarWithWheels fixture(5);
    Car& car = *fixture.car;
    Car::RuntimeClone state = car.CaptureRuntimeClone();
    // Writes to the clone, not to the car, so a change made with it shows only after
    // RestoreRuntimeClone.
    auto contact = [&state](u32 wheel, bool present, bool slipping, EPlugSurfaceMaterialId material) {
        state.wheels[wheel].realTimeState.contactPresent = present;
        state.wheels[wheel].realTimeState.slipping = slipping;
        state.wheels[wheel].realTimeState.contactMaterial = material;
    };
    // Wheel 1 slips without contact and wheel 4 lies beyond the reported four, so neither may
    // count: wheel 2 alone makes the car slide.
    contact(0, true, false, EPlugSurfaceMaterialId_Dirt);
    contact(1, false, true, EPlugSurfaceMaterialId_Ice);
    contact(2, true, true, EPlugSurfaceMaterialId_Grass);
    contact(3, false, false, EPlugSurfaceMaterialId_Concrete);
    contact(4, true, true, EPlugSurfaceMaterialId_Metal);
    state.engine.useLowSpeedGateB = true;
    state.engine.engineInputMemory = 4200.0f;
    state.radiusSteering.steerAngle = 0.3f;
    state.contacts.lateralSlowDownContactActive = true;
    state.frameHistory.physicsCurrent.localLinearSpeed = {1.0f, 2.0f, 3.0f};
    state.turbo.type = Car::ETurboType_Roulette;
    state.turbo.type2Phase = 0.5f;
    state.turbo.impulseScale = 9.0f;
    car.RestoreRuntimeClone(state);

    Car::SConditionState condition = car.ConditionState();
    // With useLowSpeedGateB set the gear reads -1 instead of gearIndex; once it is cleared below,
    // gearIndex 3 is reported as it is.
    EXPECT_EQ(condition.gear, -1);
    EXPECT_EQ(condition.rpm, 4200.0f);
    EXPECT_EQ(condition.turningRate, 0.3f);
    EXPECT_TRUE(condition.lateralContact);
    EXPECT_EQ(condition.localSpeed.z, 3.0f);
    EXPECT_EQ(condition.turboType, 2u);
    // A roulette turbo takes its factor from type2Phase, here 1 + 0.5, and ignores the
    // impulseScale of 9. The direct turbo further down reports that 9.
    EXPECT_EQ(condition.turboBoostFactor, 1.5f);
    EXPECT_EQ(condition.wheelGroundContact, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(condition.wheelSliding, (std::array<bool, 4>{false, false, true, false}));
    // 0xFFFF stands for no contact, even where the wheel has a material set, as wheels 1 and 3 do.
    EXPECT_EQ(condition.wheelSurface, (std::array<u16, 4>{6, 0xFFFF, 2, 0xFFFF}));
    EXPECT_TRUE(condition.sliding);

    state.engine.useLowSpeedGateB = false;
    state.engine.gearIndex = 3;
    state.turbo.type = Car::ETurboType_Direct;
    // Wheel 2 keeps its contact but stops slipping, which leaves wheels 1 and 4 as the ones still
    // marked as slipping.
    contact(2, true, false, EPlugSurfaceMaterialId_Grass);
    car.RestoreRuntimeClone(state);
    condition = car.ConditionState();
    EXPECT_EQ(condition.gear, 3);
    EXPECT_EQ(condition.turboBoostFactor, 9.0f);
    EXPECT_FALSE(condition.sliding) << "the fifth wheel is not reported";
}

TEST(CSceneVehicleCar, TheWheelQueriesReadThePresentedState)
{
    CarWithWheels fixture(2);
    Car& car = *fixture.car;
    Car::SSimulationWheel& wheel = car.WheelAt(1);
    // Slip and material are planted before contact, and the queries must hide both until
    // contactPresent is true.
    wheel.asyncState.slipping = true;
    wheel.asyncState.contactMaterial = EPlugSurfaceMaterialId_Sand;
    wheel.asyncState.localSurfacePoint = {0.5f, -0.1f, 2.0f};
    EXPECT_EQ(car.WheelIsSliding(1), 0);
    EXPECT_EQ(car.WheelGetContactMaterial(1), 0xFFFFu);
    wheel.asyncState.contactPresent = true;
    EXPECT_EQ(car.WheelIsSliding(1), 1);
    EXPECT_EQ(car.WheelGetContactMaterial(1), 5u);
    EXPECT_EQ(car.WheelGetAsyncGroundContactPos(1).z, 2.0f);
    EXPECT_EQ(car.WheelIsSliding(0), 0);
}

TEST(CSceneVehicleCar, EnteringTheSceneLimitsTheBodysAngularSpeed)
{
    physicstest::RigidBodyScene scene;
    physicstest::RigidBody& body = scene.AddBody(physicstest::DefaultBodySpec());
    // The limit concerns the body alone, so a car without wheels will do.
    CarWithWheels fixture(0);
    Car& car = *fixture.car;
    car.AttachPhysicsItem(body.item);
    fixture.tuning.contactResponse.pointImpulseAngularSpeedMax = 100.0f;
    car.OnEnterScene();
    EXPECT_EQ(body.dyna.AngularSpeedLimit(), 100.0f);
    // A maximum of 0 means no limit, not a body that cannot turn, and must clear the 100 set by
    // the first call.
    fixture.tuning.contactResponse.pointImpulseAngularSpeedMax = 0.0f;
    car.OnEnterScene();
    EXPECT_FALSE(body.dyna.AngularSpeedLimit().has_value());
    car.DetachPhysicsItem();
}

TEST(CSceneVehicleCar, DestructionHandsTheBodyItemBack)
{
    // The item is declared outside the inner block so that it outlives the car and can be
    // inspected once the car's reference is gone. Its owner and both callbacks must be null by
    // then, or the item would go on pointing at a destroyed object.
    CHmsItem item;
    {
        const CMwNodRef<Car> car = MakeMwNod<Car>();
        car->AttachPhysicsItem(item);
        car->EnablePhysicsUpdates(1);
        car->EnableAbsorbContactCallback(1);
    }
    EXPECT_EQ(item.SceneMobilOwner(), nullptr);
    EXPECT_EQ(item.CallbackGet(CHmsItem::ECallback_ComputeForces), nullptr);
    EXPECT_EQ(item.CallbackGet(CHmsItem::ECallback_AbsorbContact), nullptr);
}

// A stub whose answer is fixed at construction. It records nothing: the update callback is empty.
class RecordingObserver : public CSceneVehicleCarWheelSurfaceObserver {
public:
    explicit RecordingObserver(bool preserves) : preserves_(preserves) {}
    bool PreservesVehicleDynamics() const noexcept override { return preserves_; }
    void OnWheelSurfaceUpdated(CSceneVehicleCar&, scene_vehicle_car::SSimulationWheel&) override {}

private:
    bool preserves_;
};

TEST(CSceneVehicleCar, BindingsAnswerForThemselves)
{
    const CMwNodRef<Car> car = MakeMwNod<Car>();
    // With no observer bound the answer is true, and it must return to true once a binding is
    // cleared.
    EXPECT_TRUE(car->WheelSurfaceObserverPreservesDynamics());
    RecordingObserver changing(false);
    car->BindWheelSurfaceObserver(changing);
    EXPECT_FALSE(car->WheelSurfaceObserverPreservesDynamics());
    // The observer is a local declared after the car, so it is destroyed first; clearing the
    // binding here ends its use while it still exists.
    car->ClearWheelSurfaceObserver();
    EXPECT_TRUE(car->WheelSurfaceObserverPreservesDynamics());

    const CMwNodRef<CSceneSoundSource> source = MakeMwNod<CSceneSoundSource>();
    const CMwNodRef<CHmsSoundSource> shared = MakeMwNod<CHmsSoundSource>();
    car->BindTurboSound(*source, *shared);
    // Binding also connects the two sources: the shared one becomes the sound of the scene source.
    EXPECT_EQ(source->Sound(), shared.Get());
}

TEST(CSceneVehicleCarTurbo, TheRouletteValueFollowsThePhaseOfItsPeriod)
{
    struct Case {
        u32 delta;
        float value;
    };
    // The value steps to 0.5 between 571 and 572 and to 1 between 857 and 858. 1572 gives the same
    // as 572, because only the position within the period counts.
    for (const Case& c : {Case{0, 0.0f}, Case{571, 0.0f}, Case{572, 0.5f}, Case{857, 0.5f}, Case{858, 1.0f},
                          Case{999, 1.0f}, Case{1572, 0.5f}}) {
        EXPECT_EQ(Car::GetRouletteValue01(c.delta, Car::s_TurboRoulettePeriodMs), c.value) << c.delta;
    }
    // A period of 0 yields 0 instead of a division by zero, even at 572, where the normal period
    // gives 0.5.
    EXPECT_EQ(Car::GetRouletteValue01(572, 0), 0.0f);
    // The factor is 1 plus the value, so 0, 0.5 and 1 boost by 1, 1.5 and 2.
    EXPECT_EQ(Car::GetRouletteBoostFactorFromValue01(0.0f), 1.0f);
    EXPECT_EQ(Car::GetRouletteBoostFactorFromValue01(0.5f), 1.5f);
    EXPECT_EQ(Car::GetRouletteBoostFactorFromValue01(1.0f), 2.0f);
}

TEST(CSceneVehicleCarImpulse, PointImpulsesTurnTheBody)
{
    // Lever (2, 1, 0) from the centre of mass, impulse (0, 0, 4): torque seed
    // (4, -8, 0), scaled by 2 and its y by 0.5 again.
    CHmsDynaParams params;
    params.mass = 1.0f;
    params.localCenterOfMass = {1.0f, 1.0f, 1.0f};
    CHmsDyna::CHmsStateDyna state;
    state.rotation.SetIdentity();
    state.inverseInertiaWorld.SetIdentity();
    state.angularSpeed = {1.0f, 1.0f, 1.0f};
    CSceneVehicleCarTuning tuning;
    tuning.contactResponse.pointImpulseAngularScale = 2.0f;
    tuning.contactResponse.pointImpulseAngularYScale = 0.5f;
    // The two speeds of state are passed again as the outputs, so the call updates the body in
    // place.
    scene_vehicle_car::PointImpulseSpeeds(state, params, tuning.contactResponse, {0.0f, 0.0f, 4.0f},
                                          {3.0f, 2.0f, 1.0f}, state.linearSpeed, state.angularSpeed);
    gm_test::ExpectSameBits(state.linearSpeed, {0.0f, 0.0f, 4.0f});
    // Each axis starts at 1 and gains the scaled torque: 1 + 4 * 2 = 9 for x and 1 - 8 * 2 * 0.5 =
    // -7 for y.
    gm_test::ExpectSameBits(state.angularSpeed, {9.0f, -7.0f, 1.0f});

    // A push past the growth limit stops the body instead.
    tuning.contactResponse.pointImpulseLinearSpeedGrowthLimitSq = 15.0f;
    state.linearSpeed = {};
    // The impulse would take the body from rest to speed 4, and 4 squared is 16, over the limit of
    // 15. The speed is then set to 0, not cut back to the limit. The point is the centre of mass
    // itself, so there is no lever to turn the body.
    scene_vehicle_car::PointImpulseSpeeds(state, params, tuning.contactResponse, {0.0f, 0.0f, 4.0f},
                                          {1.0f, 1.0f, 1.0f}, state.linearSpeed, state.angularSpeed);
    gm_test::ExpectSameBits(state.linearSpeed, {0.0f, 0.0f, 0.0f});
}

}  // namespace c_scene_vehicle_car_test
