/*
 * Checks the vehicle base class through a minimal subclass: the blend value between ticks,
 * blending of two states, event counters, material remapping, wheel surfaces and the runtime
 * clone. Time reaches the vehicle through a clock object that is never passed to it, so a clock
 * has to be in scope when a period and tick matter. Fields such as the prediction delay are set by
 * capturing a clone, editing it and restoring it. Expected floats are compared exactly, partly by
 * bits, so a changed order of operations can fail a test.
 */
#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/CSceneVehicle.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/CSceneVehicleStruct.h"

#include "engine/vehicle/SimulationClock.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace c_scene_vehicle_test {

using vehicle_test::SimulationClock;

// The smallest concrete vehicle.
class TestVehicle : public CSceneVehicle {
public:
    const SVehicleState& VehicleStateAsyncGet() const override { return state_; }
    const SVehicleState& VehicleStatePrevAsyncGet() const override { return state_; }

private:
    SVehicleState state_;
};

TEST(CSceneVehicleBlend, PresentationStandsBetweenTheTicksOfThePeriod)
{
    const CMwNodRef<TestVehicle> vehicle = MakeMwNod<TestVehicle>();
    EXPECT_EQ(vehicle->VehicleStateComputeBlendVal(), 0.0f);
    struct Case {
        u32 period, tick;
        float expected;
    };
    // The value is the tick's remainder over the period: 1005 with period 10 gives 5 / 10 = 0.5,
    // and 1003 gives 0.3. A remainder of 0 counts as the end of a period and gives 1, not 0.
    // Period 0 also gives 1, which avoids a division by zero.
    for (const Case& c : {Case{10, 1005, 0.5f}, Case{10, 1000, 1.0f}, Case{0, 1003, 1.0f}, Case{10, 1003, 0.3f}}) {
        const SimulationClock clock(c.period, c.tick);
        EXPECT_EQ(gm_test::Bits(vehicle->VehicleStateComputeBlendVal()), gm_test::Bits(c.expected)) << c.tick;
    }
}

TEST(CSceneVehicleBlend, NetworkedAndReplayedVehiclesUseTheirOwnTicks)
{
    const CMwNodRef<TestVehicle> vehicle = MakeMwNod<TestVehicle>();
    CSceneVehicle::RuntimeClone clone = vehicle->CaptureRuntimeClone();
    clone.networked = true;
    clone.predictionDelayTicks = 3;
    vehicle->RestoreRuntimeClone(clone);
    {
        // The prediction delay is taken off first: 1008 - 3 = 1005, and 5 / 10 = 0.5. Without it
        // the result would be 0.8.
        const SimulationClock clock(10, 1008);
        EXPECT_EQ(vehicle->VehicleStateComputeBlendVal(), 0.5f);
    }

    clone.networked = false;
    // The window applies to a replayed vehicle, which is one whose item is a zombie, so both the
    // window and the item properties are set and networked is cleared.
    clone.stateSampleWindow = CSceneVehicle::SStateSampleWindow{1000, 1040};
    vehicle->RestoreRuntimeClone(clone);
    CHmsItem::Properties zombie;
    zombie.zombie = true;
    vehicle->SetInitialItemProperties(zombie);
    struct Case {
        u32 tick;
        float expected;
    };
    // The value is the position in the window of 40 ticks, without regard to the clock's period:
    // (1010 - 1000) / 40 = 0.25. Ticks outside are held at 0 or 1. They are unsigned here, so 990
    // - 1000 would wrap to a huge number if the lower bound were not handled first.
    for (const Case& c : {Case{1010, 0.25f}, Case{1000, 0.0f}, Case{990, 0.0f}, Case{1040, 1.0f}, Case{1100, 1.0f}}) {
        const SimulationClock clock(10, c.tick);
        EXPECT_EQ(vehicle->VehicleStateComputeBlendVal(), c.expected) << c.tick;
    }
    // Without a window a replayed vehicle gets 0 and does not fall back to the period rule, which
    // would give 1 at tick 1010.
    clone.stateSampleWindow.reset();
    vehicle->RestoreRuntimeClone(clone);
    const SimulationClock clock(10, 1010);
    EXPECT_EQ(vehicle->VehicleStateComputeBlendVal(), 0.0f);
}

TEST(CSceneVehicleState, BlendMixesTheValuesAndTakesTheFlagsFromTo)
{
    CSceneVehicle::SVehicleState from;
    CSceneVehicle::SVehicleState to;
    from.VehicleStateReset();
    to.VehicleStateReset();
    float CSceneVehicle::SVehicleState::*const blended[] = {
        &CSceneVehicle::SVehicleState::forwardSpeed,
        &CSceneVehicle::SVehicleState::sideSpeed,
        &CSceneVehicle::SVehicleState::steeringControl,
        &CSceneVehicle::SVehicleState::lowSpeedGateA,
        &CSceneVehicle::SVehicleState::lowSpeedGateB,
        &CSceneVehicle::SVehicleState::turboProgressRatio,
        &CSceneVehicle::SVehicleState::surfaceFeedbackAccumulator,
        &CSceneVehicle::SVehicleState::feedbackSideSpringValue,
        &CSceneVehicle::SVehicleState::feedbackForwardSpringValue,
        &CSceneVehicle::SVehicleState::feedbackRamp1,
        &CSceneVehicle::SVehicleState::feedbackRamp0,
        &CSceneVehicle::SVehicleState::materialFeedbackSpeed,
        &CSceneVehicle::SVehicleState::materialFeedbackIntensity,
    };
    for (float CSceneVehicle::SVehicleState::*field : blended) {
        from.*field = 1.0f;
        to.*field = 5.0f;
    }
    from.localLinearSpeed = {1.0f, 1.0f, 1.0f};
    // Different targets per axis reveal mixed-up components: 1 + 0.25 * (5 - 1) = 2, 1 + 0.25 * (9
    // - 1) = 3 and 1 + 0.25 * (13 - 1) = 4.
    to.localLinearSpeed = {5.0f, 9.0f, 13.0f};
    to.corpusIso.translation = {4.0f, 8.0f, 12.0f};
    // Set in the target state alone. At 0.25 the blend is still nearer to the source, so finding
    // these values in the result proves they are copied and neither mixed nor rounded.
    to.turboActive = 1;
    to.wheelSpeedOverrideActive = 1;
    to.vehicleEvent0Value = 4;
    to.waterSplashEventCounter = 6;

    CSceneVehicle::SVehicleState result;
    result.VehicleStateSetBlend(from, to, 0.25f);
    for (float CSceneVehicle::SVehicleState::*field : blended) {
        EXPECT_EQ(result.*field, 2.0f);
    }
    gm_test::ExpectSameBits(result.localLinearSpeed, {2.0f, 3.0f, 4.0f});
    gm_test::ExpectSameBits(result.corpusIso.translation, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(result.corpusIso.rotation.basisY.y, 1.0f);
    EXPECT_EQ(result.turboActive, 1u);
    EXPECT_EQ(result.wheelSpeedOverrideActive, 1u);
    EXPECT_EQ(result.vehicleEvent0Value, 4u);
    EXPECT_EQ(result.waterSplashEventCounter, 6u);
}

TEST(CSceneVehicleEvents, AFirstValueOnlyInitialisesTheSlot)
{
    const CMwNodRef<TestVehicle> vehicle = MakeMwNod<TestVehicle>();
    // The first value has nothing to be compared with, so it is stored and reported as no change;
    // a later call returns 1 when the value differs from the stored one.
    EXPECT_EQ(vehicle->UpdateEvent(CSceneVehicle::EVehicleEvent_WaterSplash, 5), 0);
    EXPECT_EQ(vehicle->VehicleEventValue(CSceneVehicle::EVehicleEvent_WaterSplash), 5u);
    EXPECT_EQ(vehicle->UpdateEvent(CSceneVehicle::EVehicleEvent_WaterSplash, 5), 0);
    EXPECT_EQ(vehicle->UpdateEvent(CSceneVehicle::EVehicleEvent_WaterSplash, 6), 1);
    // A slot that was not updated reads 1. One splash on a live vehicle therefore leaves 2 in the
    // next test.
    EXPECT_EQ(vehicle->VehicleEventValue(CSceneVehicle::EVehicleEvent_None), 1u);
}

TEST(CSceneVehicleEvents, ASplashCountsOnlyForALiveVehicle)
{
    const GmVec3 speed{1.0f, -2.0f, 3.0f};
    const CMwNodRef<TestVehicle> live = MakeMwNod<TestVehicle>();
    live->WaterSplash(speed);
    EXPECT_EQ(live->VehicleEventValue(CSceneVehicle::EVehicleEvent_WaterSplash), 2u);
    EXPECT_TRUE(live->WaterSplashPending());
    gm_test::ExpectSameBits(live->WaterSplashLocalSpeed(), speed);
    live->VehicleReset();
    EXPECT_FALSE(live->WaterSplashPending());

    CHmsItem::Properties zombie;
    zombie.zombie = true;
    const CMwNodRef<TestVehicle> replayed = MakeMwNod<TestVehicle>();
    replayed->SetInitialItemProperties(zombie);
    replayed->SetSolid(nullptr);
    replayed->WaterSplash(speed);
    EXPECT_FALSE(replayed->WaterSplashPending()) << "an invisible replayed vehicle ignores splashes";
    replayed->Show();
    replayed->WaterSplash(speed);
    EXPECT_TRUE(replayed->WaterSplashPending());
    // The splash is pending but the counter still has its starting 1: a replayed vehicle does not
    // advance it.
    EXPECT_EQ(replayed->VehicleEventValue(CSceneVehicle::EVehicleEvent_WaterSplash), 1u);
}

TEST(CSceneVehicleMaterials, TheRemapNamesTheLastMaterialOfEachSurface)
{
    CSceneVehicleMaterialContainer container;
    // Natural id 6 occurs at indices 0 and 2. The later entry wins, so 6 maps to 2.
    for (const u32 naturalId : {6u, 2u, 6u, 31u}) {
        container.AddMaterial().Configure({}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, naturalId);
    }
    const CMwNodRef<TestVehicle> vehicle = MakeMwNod<TestVehicle>();
    vehicle->BuildVehicleMaterialsRemap();
    EXPECT_EQ(vehicle->MaterialRemapAt(6), 0u);
    vehicle->BindMaterialContainer(container);
    vehicle->BuildVehicleMaterialsRemap();
    EXPECT_EQ(vehicle->MaterialRemapAt(6), 2u);
    EXPECT_EQ(vehicle->MaterialRemapAt(2), 1u);
    // No material has id 30, and the answer is 0, the same as for a real mapping to the first
    // material. Callers cannot tell the two apart from this value.
    EXPECT_EQ(vehicle->MaterialRemapAt(30), 0u);
}

TEST(CSceneVehicleMaterials, LookupsOutsideTheTablesAreBounded)
{
    CSceneVehicleMaterialContainer container;
    container.AddMaterial();
    EXPECT_EQ(container.MaterialAt(1), nullptr);
    const CMwNodRef<TestVehicle> vehicle = MakeMwNod<TestVehicle>();
    vehicle->SetMaterialRemap({0, 7});
    // The table is returned as set: 7 comes back although no container is bound, so the index
    // still needs the null check that MaterialAt allows.
    EXPECT_EQ(vehicle->MaterialRemapAt(1), 7u);
    EXPECT_EQ(vehicle->MaterialRemapAt(2), 0u);
    EXPECT_EQ(vehicle->MaterialRemapAt(0xFFu), 0u);
    vehicle->ClearMaterialRemap();
    EXPECT_EQ(vehicle->MaterialRemapAt(0), 0u);
}

TEST(CSceneVehicleMaterials, ConfigureDropsTheFakeContactBitmap)
{
    CSceneVehicleMaterial material;
    const CMwNodRef<CPlugBitmap> bitmap = MakeMwNod<CPlugBitmap>();
    // Configure clears the bitmap, so one that is wanted has to be attached after it, not before
    // as here.
    material.AttachFakeContactBitmap(bitmap.Get());
    material.Configure({0.1f, 0.2f, 0.3f, 0.4f}, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 13);
    EXPECT_EQ(material.fakeContactBitmap, nullptr);
    EXPECT_EQ(material.blendableVals.w, 0.4f);
    EXPECT_EQ(material.fakeContactPeriodZ, 2.0f);
    EXPECT_EQ(material.feedbackSpeedDivisor, 5.0f);
    EXPECT_EQ(material.feedbackScale, 6.0f);
    EXPECT_EQ(material.materialNaturalId, 13u);
}

TEST(CSceneVehicleWheels, SurfaceIdsNameTheWheelTreesByNumber)
{
    SSurfaceId id;
    EXPECT_TRUE(id.Id().IsInvalid());
    id = VehicleWheelSurfaceId::RearLeft;
    EXPECT_EQ(id.Id(), CMwId::CreateFromNumber(4));
    id = VehicleWheelSurfaceId::Invalid;
    EXPECT_TRUE(id.Id().IsInvalid());
}

TEST(CSceneVehicleWheels, TheSurfaceHandlerMovesTheWheelTree)
{
    const CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    auto root = std::make_unique<CPlugTree>();
    auto wheel = std::make_unique<CPlugTree>();
    CPlugTree* wheelTree = wheel.get();
    GmIso4 rest;
    rest.SetIdentity();
    rest.translation = {0.8f, 0.3f, 1.4f};
    wheel->SetLocation(rest);
    root->AddOwnedChild(std::move(wheel));
    solid->SetOwnedTree(std::move(root), 1);
    SSurfaceId id;
    id = VehicleWheelSurfaceId::FrontRight;
    // Init finds the wheel by this id, so it has to be set first.
    wheelTree->SetPlugId(id.Id());

    CSceneVehicle::SSurfaceHandler handler;
    handler.Init(*solid, id);
    ASSERT_EQ(handler.Tree(), wheelTree);
    gm_test::ExpectSameBits(handler.RestPoint(), rest.translation);
    // The offset changes the handler's pose, and UpdateSurface is what writes it to the tree.
    handler.OffsetCurrentY(-0.25f);
    handler.UpdateSurface();
    EXPECT_EQ(wheelTree->LocalIso().translation.y, 0.3f - 0.25f);
    handler.Reset();
    gm_test::ExpectSameBits(handler.CurrentPose(), rest);

    SSurfaceId missing;
    missing = VehicleWheelSurfaceId::RearLeft;
    // Reusing the handler with an id that no tree has must drop the earlier wheel: the tree
    // becomes null and the rest pose identity.
    handler.Init(*solid, missing);
    EXPECT_EQ(handler.Tree(), nullptr);
    gm_test::ExpectSameBits(handler.RestPose(), CSceneVehicle::SSurfaceHandler::Identity());
}

TEST(CSceneVehicleStruct, ResetForgetsTheWheelsAndCurves)
{
    CSceneVehicleStruct structure;
    structure.SetSimulationWheelCount(2);
    structure.SimulationWheelAt(1).axle = VehicleWheelAxle::Front;
    structure.SimulationWheelAt(1).surfaceId = VehicleWheelSurfaceId::FrontLeft;
    CFuncKeysReal ramp1;
    CFuncKeysReal ramp0;
    CSceneVehicleTuningCurve ramp1Binding;
    CSceneVehicleTuningCurve ramp0Binding;
    ramp1Binding.Bind(ramp1);
    ramp0Binding.Bind(ramp0);
    structure.BindFeedbackCurves(ramp1Binding, ramp0Binding, CSceneVehicleTuningCurve{});
    EXPECT_EQ(&structure.FeedbackRamp1Curve(), &ramp1);
    EXPECT_EQ(&structure.FeedbackRamp0Curve(), &ramp0);

    structure.SimulationWheelAt(1).Reset();
    EXPECT_EQ(structure.SimulationWheels()[1].axle, VehicleWheelAxle::Rear);
    EXPECT_TRUE(structure.SimulationWheels()[1].surfaceId.Id().IsInvalid());
    // Goes further than resetting one wheel, which keeps its slot: the wheel list itself is
    // emptied.
    structure.ResetSimulationState();
    EXPECT_TRUE(structure.SimulationWheels().empty());
}

TEST(CSceneVehicleClone, RestoreBringsBackTheVehicleFields)
{
    const CMwNodRef<TestVehicle> source = MakeMwNod<TestVehicle>();
    source->UpdateEvent(CSceneVehicle::EVehicleEvent_None, 3);
    source->WaterSplash({0.0f, 1.0f, 0.0f});
    source->SetWaterBoxLocal({{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}});
    source->SetIsUpdateAsync(0);
    source->VehicleIsNetworkedSet(1);
    source->EnablePhysicsUpdates(1);

    const CMwNodRef<TestVehicle> target = MakeMwNod<TestVehicle>();
    target->RestoreRuntimeClone(source->CaptureRuntimeClone());
    EXPECT_EQ(target->VehicleEventValue(CSceneVehicle::EVehicleEvent_None), 3u);
    EXPECT_EQ(target->VehicleEventValue(CSceneVehicle::EVehicleEvent_WaterSplash), 2u);
    EXPECT_TRUE(target->WaterSplashPending());
    EXPECT_EQ(target->WaterBoxLocal().halfExtents.z, 6.0f);
    EXPECT_FALSE(target->IsUpdateAsync());
    EXPECT_TRUE(target->IsNetworked());
    EXPECT_EQ(target->ArePhysicsUpdatesEnabled(), 1);
    // The clone also carries the fact that the slot was initialised. Otherwise 4 would count as a
    // first value and return 0.
    EXPECT_EQ(target->UpdateEvent(CSceneVehicle::EVehicleEvent_None, 4), 1);
}

}  // namespace c_scene_vehicle_test
