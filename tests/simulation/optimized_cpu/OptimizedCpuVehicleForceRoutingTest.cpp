/*
 * Checks when a car's forces may be computed by a compiled specialization instead of the item's
 * callback, and that both routes leave the same bits. A context is told of each tick through
 * BeginTick, which settles eligibility; TryComputeOwnerForces can still decline within the tick,
 * and the routed corpus pass then falls back to the callback. The comparison tests prepare two
 * identical scenes, run the zone's own pass on one and the routed pass on the other, then compare
 * dynamics, car state and boxes. Counters in the context tell which route was taken, since equal
 * results alone would not.
 */
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceRouting.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/funckeys/CFuncKeysReal.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

#include "simulation/optimized_cpu/CompiledForceScene.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace optimized_cpu_vehicle_force_routing_test {

using compiled_force_test::Car;
using compiled_force_test::RoutedCarScene;
using compiled_force_test::TuningChoice;
using dodo::simulation::DeterministicExecutionScope;
using vantorel::simulation::OptimizedCpuBinary32MathPath;

constexpr float Dt = 0.01f;

// Counts the owner-force computations that reach the item's callback.
class CountingCallback final : public CHmsItem::CCallbackComputeForces {
public:
    void ComputeForces(CHmsItem*, float) override { ++calls; }
    int calls = 0;
};

// Neither class adds anything to its base, so it is the dynamic type alone that must keep these
// scenes on the callback.
class DerivedCar final : public CSceneVehicleCar {};
class DerivedTuning final : public CSceneVehicleCarTuning {};

// Compares object representations, so the sign of zero, NaN bits and any padding all count. T has
// to be a type whose bytes hold its state directly; for one that owns memory this would compare
// pointers.
template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Tuning is written before UpdateParamsFromTuning, because the car takes its parameters from it.
// Motion, ground contact and controls follow, so a test that wants a different state changes it
// after this call.
void Prepare(RoutedCarScene& scene, const TuningChoice& choice, const GmVec3& speed = {1.0f, 0.0f, 12.0f})
{
    compiled_force_test::Tune(scene, choice);
    scene.car->UpdateParamsFromTuning();
    compiled_force_test::StartDriving(scene, speed);
    compiled_force_test::TouchGround(scene);
    scene.SetControls(1.0f, 0.0f, 0.4f);
}

// Begins a tick with the SSE2 path and the callback the scene itself reports. Tests that need
// another path or callback call BeginTick directly.
void BeginNativeTick(OptimizedCpuVehicleForceContext& context, RoutedCarScene& scene)
{
    context.BeginTick(*scene.car, OptimizedCpuBinary32MathPath::X86Sse2, scene.ComputeForcesCallback());
}

TEST(OptimizedCpuVehicleForceRouting, ACarOfEveryHandlingModelOnTheNativePathIsEligible)
{
    DeterministicExecutionScope scope;
    for (const auto model : {CSceneVehicleCarHandlingModel_Standard, CSceneVehicleCarHandlingModel_Lateral,
                             CSceneVehicleCarHandlingModel_RadiusSteering, CSceneVehicleCarHandlingModel_SlipResponse,
                             CSceneVehicleCarHandlingModel_GearedDrive}) {
        SCOPED_TRACE(static_cast<int>(model));
        RoutedCarScene scene;
        Prepare(scene, {model});
        OptimizedCpuVehicleForceContext context;
        BeginNativeTick(context, scene);
        // Three separate questions have to agree: whether the tick is eligible, whether this item
        // would be specialised, and whether the computation really goes through for its corpus.
        EXPECT_TRUE(context.IsTickEligible());
        EXPECT_TRUE(context.WouldUseSpecializationFor(&scene.body.item));
        EXPECT_TRUE(context.TryComputeOwnerForces(&scene.body.corpus, Dt));
    }
}

// Each case spoils one of the arguments or conditions BeginTick depends on, while the scene stays
// otherwise usable. The compute call is tried as well, since it must refuse on its own even if a
// caller skips the eligibility check.
TEST(OptimizedCpuVehicleForceRouting, ATickThatCannotBeTrustedIsNeverEligible)
{
    DeterministicExecutionScope scope;
    using Begin = std::function<void(OptimizedCpuVehicleForceContext&, RoutedCarScene&)>;
    CountingCallback foreign;
    struct Case {
        const char* name;
        Begin begin;
    };
    const Case cases[] = {
        {"the reference math path",
         [](OptimizedCpuVehicleForceContext& c, RoutedCarScene& s) {
             c.BeginTick(*s.car, OptimizedCpuBinary32MathPath::Reference, s.ComputeForcesCallback());
         }},
        {"no callback",
         [](OptimizedCpuVehicleForceContext& c, RoutedCarScene& s) {
             c.BeginTick(*s.car, OptimizedCpuBinary32MathPath::X86Sse2, nullptr);
         }},
        {"physics updates off",
         [](OptimizedCpuVehicleForceContext& c, RoutedCarScene& s) {
             // Fetched before updates are switched off, so the tick begins with the same callback
             // as an eligible one and the switch is the only difference.
             const CHmsItem::CCallback* callback = s.ComputeForcesCallback();
             s.car->EnablePhysicsUpdates(0);
             c.BeginTick(*s.car, OptimizedCpuBinary32MathPath::X86Sse2, callback);
         }},
        {"a callback not registered on the item",
         [&foreign](OptimizedCpuVehicleForceContext& c, RoutedCarScene& s) {
             c.BeginTick(*s.car, OptimizedCpuBinary32MathPath::X86Sse2, &foreign);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoutedCarScene scene;
        Prepare(scene, {CSceneVehicleCarHandlingModel_Lateral});
        OptimizedCpuVehicleForceContext context;
        c.begin(context, scene);
        EXPECT_FALSE(context.IsTickEligible());
        EXPECT_FALSE(context.TryComputeOwnerForces(&scene.body.corpus, Dt));
    }
}

TEST(OptimizedCpuVehicleForceRouting, OtherHandlingValuesAndShapesStayWithTheCallback)
{
    DeterministicExecutionScope scope;
    struct Case {
        const char* name;
        CSceneVehicleCarHandlingModel model;
        u32 wheels;
    };
    // Geared drive appears with one wheel too few and one too many, so a test for a minimum number
    // of wheels would not be enough.
    const Case cases[] = {
        {"a handling value no model claims", static_cast<CSceneVehicleCarHandlingModel>(2), 4},
        {"geared drive on three wheels", CSceneVehicleCarHandlingModel_GearedDrive, 3},
        {"geared drive on five wheels", CSceneVehicleCarHandlingModel_GearedDrive, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoutedCarScene scene(c.wheels);
        Prepare(scene, {c.model});
        OptimizedCpuVehicleForceContext context;
        BeginNativeTick(context, scene);
        EXPECT_FALSE(context.IsTickEligible());
    }

    // A curve the slip response reads left unbound.
    RoutedCarScene unbound;
    Prepare(unbound, {CSceneVehicleCarHandlingModel_SlipResponse});
    // Assigning a default-constructed curve unbinds it. This has to follow Prepare, which fills in
    // the tuning.
    unbound.tuning.slipResponse.slippingAccelFromSpeedCurve = CSceneVehicleTuningCurve{};
    OptimizedCpuVehicleForceContext unboundContext;
    BeginNativeTick(unboundContext, unbound);
    EXPECT_FALSE(unboundContext.IsTickEligible()) << "slip response without its slipping curve";

    // Handling model and wheel count match an eligible scene here; what differs is that the car
    // object is of a derived class.
    RoutedCarScene derivedCar(4, MakeMwNod<DerivedCar>());
    Prepare(derivedCar, {CSceneVehicleCarHandlingModel_Lateral});
    OptimizedCpuVehicleForceContext context;
    BeginNativeTick(context, derivedCar);
    EXPECT_FALSE(context.IsTickEligible()) << "derived car";

    RoutedCarScene derivedTuning;
    DerivedTuning tuning;
    // Made active before Prepare, so the car reads its parameters through the derived tuning.
    // TuneInto then writes the choice into that object directly.
    derivedTuning.tunings.SetActiveTuning(tuning);
    Prepare(derivedTuning, {CSceneVehicleCarHandlingModel_Lateral});
    compiled_force_test::TuneInto(derivedTuning, tuning, {CSceneVehicleCarHandlingModel_Lateral});
    // The context has just refused another car. Resetting it makes the next answer depend on this
    // scene and not on the earlier refusal.
    context.Reset();
    BeginNativeTick(context, derivedTuning);
    EXPECT_FALSE(context.IsTickEligible()) << "derived tuning";
}

// The configuration is asked again every tick, not only when the car
// first became eligible.
TEST(OptimizedCpuVehicleForceRouting, ACurveUnboundAfterEligibilityEndsItNextTick)
{
    DeterministicExecutionScope scope;
    struct Case {
        const char* name;
        CSceneVehicleCarHandlingModel model;
    };
    // Both cases lose the same curve, so geared drive needs the slipping curve of the slip
    // response just as the slip response does.
    const Case cases[] = {
        {"slip response", CSceneVehicleCarHandlingModel_SlipResponse},
        {"geared drive", CSceneVehicleCarHandlingModel_GearedDrive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoutedCarScene scene;
        Prepare(scene, {c.model});
        OptimizedCpuVehicleForceContext context;
        BeginNativeTick(context, scene);
        ASSERT_TRUE(context.IsTickEligible());
        scene.tuning.slipResponse.slippingAccelFromSpeedCurve = CSceneVehicleTuningCurve{};
        // The same context goes on without a Reset, so this answer has to come from the new tick
        // and not from the eligibility found a moment ago.
        BeginNativeTick(context, scene);
        EXPECT_FALSE(context.IsTickEligible());
        EXPECT_FALSE(context.TryComputeOwnerForces(&scene.body.corpus, Dt));
    }
}

// Covers a callback replaced after the car became eligible. The swap takes effect at once, and
// later ticks stay on the callback even though the new one is registered and passed correctly.
// Reset is what lets the context accept it.
TEST(OptimizedCpuVehicleForceRouting, ASwappedCallbackKeepsTheCarOnTheCallbackUntilReset)
{
    DeterministicExecutionScope scope;
    RoutedCarScene scene;
    Prepare(scene, {CSceneVehicleCarHandlingModel_Lateral});
    OptimizedCpuVehicleForceContext context;
    BeginNativeTick(context, scene);
    ASSERT_TRUE(context.IsTickEligible());

    CountingCallback other;
    const CHmsItem::CCallback* original = scene.ComputeForcesCallback();
    // Done in the middle of a tick, so the query right after it must compare against the item's
    // present callback instead of relying on what BeginTick found.
    scene.body.item.CallbackSet(CHmsItem::ECallback_ComputeForces, &other);
    EXPECT_FALSE(context.WouldUseSpecializationFor(&scene.body.item));
    context.BeginTick(*scene.car, OptimizedCpuBinary32MathPath::X86Sse2, &other);
    EXPECT_FALSE(context.IsTickEligible());
    // A second tick shows that the refusal lasts and is not a one-tick reaction to the change.
    context.BeginTick(*scene.car, OptimizedCpuBinary32MathPath::X86Sse2, &other);
    EXPECT_FALSE(context.IsTickEligible());

    context.Reset();
    context.BeginTick(*scene.car, OptimizedCpuBinary32MathPath::X86Sse2, &other);
    EXPECT_TRUE(context.IsTickEligible());
    // Confirms that the two callbacks are different objects; otherwise nothing would have been
    // swapped.
    EXPECT_NE(original, &other);
}

// Whatever the context prepared from this curve at BeginTick no longer fits once the keys change,
// so computing must decline for the rest of the tick. The next BeginTick takes up the new keys and
// the car is eligible again without a Reset.
TEST(OptimizedCpuVehicleForceRouting, NewKeysOnAGearedCurveFallBackUntilTheNextTickRebuilds)
{
    DeterministicExecutionScope scope;
    RoutedCarScene scene;
    Prepare(scene, {CSceneVehicleCarHandlingModel_GearedDrive});
    OptimizedCpuVehicleForceContext context;
    BeginNativeTick(context, scene);
    ASSERT_TRUE(context.IsTickEligible());

    // Two linear keys, falling from 3 at 0 to 1 at 100, so an input of 50 gives 2.
    const CFuncKeysReal::Key keys[] = {{0.0f, 3.0f}, {100.0f, 1.0f}};
    scene.tuning.suspension.damperAbsorbModulationCurve.Value().SetKeys(keys, CFuncKeysReal::Linear);
    EXPECT_FALSE(context.TryComputeOwnerForces(&scene.body.corpus, Dt));
    BeginNativeTick(context, scene);
    EXPECT_TRUE(context.IsTickEligible());
    EXPECT_TRUE(context.TryComputeOwnerForces(&scene.body.corpus, Dt));
}

// A curve the geared drive shares with the other models is checked at its
// read: new keys within a tick keep the compiled model, which reads the
// curve itself, with the reference's result.
TEST(OptimizedCpuVehicleForceRouting, NewKeysOnASharedGearedCurveAreReadFromTheCurve)
{
    DeterministicExecutionScope scope;
    RoutedCarScene reference;
    RoutedCarScene routed;
    for (RoutedCarScene* scene : {&reference, &routed}) {
        Prepare(*scene, {CSceneVehicleCarHandlingModel_GearedDrive});
        // Both scenes get the same tick number, so no difference can come from tick-dependent
        // state.
        scene->AtTick(1000);
    }
    OptimizedCpuVehicleForceContext context;
    BeginNativeTick(context, routed);
    ASSERT_TRUE(context.IsTickEligible());

    const CFuncKeysReal::Key keys[] = {{0.0f, 3.0f}, {100.0f, 1.0f}};
    // The keys change after BeginNativeTick, so the routed context began its tick with the old
    // ones. Both scenes get the same change, otherwise the reference would be computing something
    // else.
    for (RoutedCarScene* scene : {&reference, &routed}) {
        scene->tuning.steering.driveTorqueFromSpeedCurve.Value().SetKeys(keys, CFuncKeysReal::Linear);
        scene->tuning.maxSideFrictionFromSpeedCurve.Value().SetKeys(keys, CFuncKeysReal::Linear);
    }
    reference.scene.zone.ComputeCorpusForces(reference.body.corpus, Dt);
    OptimizedCpuComputeCorpusForcesWithVehicleRouting(routed.scene.zone, &routed.body.corpus, Dt, context);
    // One compiled and none declined shows that the matching result came from the compiled model.
    // A fallback to the callback would match too and prove nothing.
    EXPECT_EQ(context.ForceComputationCounts().compiled, 1u);
    EXPECT_EQ(context.ForceComputationCounts().declined, 0u);
    const CHmsDyna::CHmsStateDyna& r = reference.body.dyna.CurrentState();
    const CHmsDyna::CHmsStateDyna& c = routed.body.dyna.CurrentState();
    EXPECT_TRUE(SameBytes(r.force, c.force));
    EXPECT_TRUE(SameBytes(r.torque, c.torque));
    const Car::RuntimeClone expected = reference.car->CaptureRuntimeClone();
    const Car::RuntimeClone actual = routed.car->CaptureRuntimeClone();
    // Wheel state is compared as well because it carries over to later ticks, where a small
    // difference would grow even if this tick's force and torque agree.
    for (std::size_t i = 0; i < expected.wheels.size(); ++i) {
        EXPECT_TRUE(SameBytes(expected.wheels[i].realTimeState, actual.wheels[i].realTimeState)) << "wheel " << i;
    }
}

// The specialization is for an item with a single corpus. With two, it must refuse whichever of
// them is passed, the car's original corpus included.
TEST(OptimizedCpuVehicleForceRouting, AnItemWithTwoCorporaIsNeverSpecialised)
{
    DeterministicExecutionScope scope;
    RoutedCarScene scene;
    Prepare(scene, {CSceneVehicleCarHandlingModel_Lateral});
    CHmsDyna secondDyna;
    CHmsCorpus second;
    second.SetDynamics(&secondDyna);
    second.SetItem(&scene.body.item);
    // Makes sure SetItem really added the corpus; with one corpus the refusals below would be
    // about something else.
    ASSERT_EQ(scene.body.item.CorpusCount(), 2u);
    OptimizedCpuVehicleForceContext context;
    BeginNativeTick(context, scene);
    EXPECT_FALSE(context.TryComputeOwnerForces(&scene.body.corpus, Dt));
    EXPECT_FALSE(context.TryComputeOwnerForces(&second, Dt));
    // Detached while both objects exist, because locals are destroyed in reverse order and the
    // second corpus goes before the scene.
    second.SetItem(nullptr);
}

// Both paths through the corpus pass: the zone's own pass with the car's
// callback on one scene, the routed pass on the other.
void ExpectRoutedPassMatchesZonePass(const TuningChoice& choice, const std::function<void(RoutedCarScene&)>& setup,
                                     bool expectCompiled)
{
    DeterministicExecutionScope scope;
    RoutedCarScene reference;
    RoutedCarScene routed;
    // The setup runs after Prepare, so controls or a collision tree it sets are not overwritten by
    // the defaults.
    for (RoutedCarScene* scene : {&reference, &routed}) {
        Prepare(*scene, choice);
        setup(*scene);
    }
    OptimizedCpuVehicleForceContext context;
    // One context and the same two scenes serve all three steps, so a difference left in the car's
    // state by one step can show in the next. The ticks are 1000, 1010 and 1020.
    for (u32 step = 0; step < 3; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        for (RoutedCarScene* scene : {&reference, &routed}) {
            scene->AtTick(1000 + 10 * step);
            compiled_force_test::TouchGround(*scene);
        }
        for (RoutedCarScene* scene : {&reference, &routed}) {
            // The tree is null unless the setup gave the scene one, in which case there are no
            // boxes to spoil.
            if (CPlugTree* tree = scene->body.item.Solid()->CollisionTree()) {
                // Stale boxes, so that the refresh shows.
                tree->SetTreeBounds(GmBoxAligned::FromCenterHalfExtents({5.0f, 5.0f, 5.0f}, {1.0f, 1.0f, 1.0f}));
                // tree->Box() already returns the junk box set just above, so this child gets the
                // same one. It relies on the tree having at least two children.
                tree->GetChild(1)->SetTreeBounds(tree->Box());
            }
        }
        reference.scene.zone.ComputeCorpusForces(reference.body.corpus, Dt);
        // Follows the tick number, contacts and stale boxes, so that the context judges the scene
        // in the state the pass will meet.
        BeginNativeTick(context, routed);
        // When a compiled step is expected, this demands that the item would be specialised. When
        // none is expected it holds either way, because such a car may look eligible and be
        // declined only once its forces are computed.
        EXPECT_EQ(context.WouldUseSpecializationFor(&routed.body.item) && expectCompiled, expectCompiled);
        OptimizedCpuComputeCorpusForcesWithVehicleRouting(routed.scene.zone, &routed.body.corpus, Dt, context);

        const CHmsDyna::CHmsStateDyna& r = reference.body.dyna.CurrentState();
        const CHmsDyna::CHmsStateDyna& c = routed.body.dyna.CurrentState();
        EXPECT_TRUE(SameBytes(r.force, c.force));
        EXPECT_TRUE(SameBytes(r.torque, c.torque));
        EXPECT_TRUE(SameBytes(r.linearSpeed, c.linearSpeed));
        const Car::RuntimeClone expected = reference.car->CaptureRuntimeClone();
        const Car::RuntimeClone actual = routed.car->CaptureRuntimeClone();
        EXPECT_TRUE(SameBytes(expected.gearedDrive, actual.gearedDrive));
        EXPECT_TRUE(SameBytes(expected.controls, actual.controls));
        EXPECT_TRUE(SameBytes(expected.feedback, actual.feedback));
        EXPECT_TRUE(SameBytes(expected.forceAccumulators, actual.forceAccumulators));
        for (std::size_t i = 0; i < expected.wheels.size(); ++i) {
            EXPECT_TRUE(SameBytes(expected.wheels[i].realTimeState, actual.wheels[i].realTimeState)) << "wheel " << i;
        }
        const CPlugTree* referenceTree = reference.body.item.Solid()->CollisionTree();
        const CPlugTree* routedTree = routed.body.item.Solid()->CollisionTree();
        // Either both scenes have a collision tree or neither does. This is fatal because the loop
        // below goes through the two side by side.
        ASSERT_EQ(referenceTree == nullptr, routedTree == nullptr);
        if (referenceTree != nullptr) {
            EXPECT_TRUE(SameBytes(referenceTree->Box(), routedTree->Box())) << "root box";
            for (u32 i = 0; i < referenceTree->GetChildCount(); ++i) {
                EXPECT_TRUE(SameBytes(referenceTree->GetChild(i)->Box(), routedTree->GetChild(i)->Box())) << "leaf " << i;
            }
        }
    }
    // The counts add up over ticks, so three steps give three of one kind and none of the other. A
    // mixture would mean the route changed partway.
    EXPECT_EQ(context.ForceComputationCounts().compiled, expectCompiled ? 3u : 0u);
    EXPECT_EQ(context.ForceComputationCounts().declined, expectCompiled ? 0u : 3u);
    // Starting a tick leaves the counts alone, as the total of three shows; Reset is what returns
    // them to zero.
    context.Reset();
    EXPECT_EQ(context.ForceComputationCounts().compiled + context.ForceComputationCounts().declined, 0u);
}

TEST(OptimizedCpuVehicleForceRouting, TheRoutedCorpusPassGivesTheZonePassBits)
{
    for (const auto model : {CSceneVehicleCarHandlingModel_Lateral, CSceneVehicleCarHandlingModel_GearedDrive}) {
        SCOPED_TRACE(static_cast<int>(model));
        ExpectRoutedPassMatchesZonePass({model}, [](RoutedCarScene&) {}, true);
        // With a collision tree the compiled step refreshes it through its plan.
        ExpectRoutedPassMatchesZonePass({model}, [](RoutedCarScene& s) { s.GiveCollisionTree(); }, true);
    }
}

// The compiled geared drive handles the common driving state, and these cases step outside it by
// state alone, with the tuning and wheel count left as they are. Declining has to happen at the
// compute call so that the callback can take over.
TEST(OptimizedCpuVehicleForceRouting, GearedCasesTheCompiledBodyLeavesOutTakeTheCallbackWithTheSameBits)
{
    struct Case {
        const char* name;
        std::function<void(RoutedCarScene&)> set;
    };
    const Case cases[] = {
        {"a circular drift",
         [](RoutedCarScene& s) {
             car_test::EditState(*s.car, [](Car::RuntimeClone& c) {
                 c.gearedDrive.burnoutPhase = CSceneVehicleCarBurnoutPhase_CircularDrift;
             });
         }},
        {"both pedals down", [](RoutedCarScene& s) { s.SetControls(1.0f, 1.0f, 0.2f); }},
        {"a wheel on dirt", [](RoutedCarScene& s) { s.car->WheelAt(2).realTimeState.contactMaterial = EPlugSurfaceMaterialId_Dirt; }},
        {"the last wheel on dirt",
         [](RoutedCarScene& s) {
             // The index is the count less one, so 3 on a car with four wheels. Together with the
             // case before it, this catches a material check that stops before the last wheel.
             s.car->WheelAt(s.car->WheelGetCount() - 1).realTimeState.contactMaterial = EPlugSurfaceMaterialId_Dirt;
         }},
        {"a non-finite speed",
         [](RoutedCarScene& s) {
             s.body.dyna.SetLinearSpeed({std::numeric_limits<float>::infinity(), 0.0f, 3.0f});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeterministicExecutionScope scope;
        RoutedCarScene scene;
        Prepare(scene, {CSceneVehicleCarHandlingModel_GearedDrive});
        // Applied after Prepare and before BeginTick, so each case replaces the ordinary driving
        // state.
        c.set(scene);
        OptimizedCpuVehicleForceContext context;
        BeginNativeTick(context, scene);
        EXPECT_FALSE(context.TryComputeOwnerForces(&scene.body.corpus, Dt));
    }
    // Both pedals down through the pass, against the zone's own pass.
    ExpectRoutedPassMatchesZonePass({CSceneVehicleCarHandlingModel_GearedDrive},
                                    [](RoutedCarScene& s) { s.SetControls(1.0f, 1.0f, 0.2f); }, false);
}

// A blocked geared car is only zeroed, as by its callback: whatever the
// common-path test would say, and without the flags of a speed the
// reference never turns into the body's axes.
TEST(OptimizedCpuVehicleForceRouting, ABlockedGearedCarIsZeroedWithTheZonePassBitsAndFlags)
{
    struct Case {
        const char* name;
        std::function<void(RoutedCarScene&)> set;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // Two ways of blocking come first. The others pair zeroing with a state that would otherwise
    // rule out the compiled body, dirt under a wheel or an infinite speed, and the car must still
    // be zeroed on the compiled route.
    const Case cases[] = {
        {"blocked", [](RoutedCarScene& s) { s.car->VehicleBlockSpeedSet(1); }},
        {"blocked by the second block", [](RoutedCarScene& s) { s.car->VehicleBlockSpeed2Set(1); }},
        {"blocked on dirt",
         [](RoutedCarScene& s) {
             s.car->VehicleBlockSpeedSet(1);
             s.car->WheelAt(1).realTimeState.contactMaterial = EPlugSurfaceMaterialId_Dirt;
         }},
        {"blocked at a non-finite speed",
         [infinity](RoutedCarScene& s) {
             s.car->VehicleBlockSpeedSet(1);
             s.body.dyna.SetLinearSpeed({infinity, 0.0f, 3.0f});
         }},
        {"without its water box at a non-finite speed",
         [infinity](RoutedCarScene& s) {
             s.car->SetWaterBoxLocal({{0.0f, 0.0f, 0.0f}, {-1.0f, 0.5f, 2.0f}});
             s.body.dyna.SetLinearSpeed({0.0f, -infinity, 3.0f});
         }},
    };
    optimized_cpu_test::MxcsrGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeterministicExecutionScope scope;
        RoutedCarScene reference;
        RoutedCarScene routed;
        for (RoutedCarScene* scene : {&reference, &routed}) {
            Prepare(*scene, {CSceneVehicleCarHandlingModel_GearedDrive});
            c.set(*scene);
        }
        OptimizedCpuVehicleForceContext context;
        // One BeginTick covers all the passes below; only the floating-point control word changes
        // between them.
        BeginNativeTick(context, routed);
        for (const unsigned mxcsr : optimized_cpu_test::kPresetMxcsrs) {
            // Both passes start from the same control word, so any difference in the flags left
            // behind comes from the computation. This catches a routed pass that touches the
            // infinite speed, even when force and torque still come out equal.
            const unsigned expected = optimized_cpu_test::FlagsLeftBy(
                mxcsr, [&] { reference.scene.zone.ComputeCorpusForces(reference.body.corpus, Dt); });
            const unsigned actual = optimized_cpu_test::FlagsLeftBy(mxcsr, [&] {
                OptimizedCpuComputeCorpusForcesWithVehicleRouting(routed.scene.zone, &routed.body.corpus, Dt, context);
            });
            EXPECT_EQ(actual, expected) << "at " << mxcsr;
            const CHmsDyna::CHmsStateDyna& r = reference.body.dyna.CurrentState();
            const CHmsDyna::CHmsStateDyna& a = routed.body.dyna.CurrentState();
            EXPECT_TRUE(SameBytes(r.force, a.force));
            EXPECT_TRUE(SameBytes(r.torque, a.torque));
            // Zeroing concerns forces, so the speeds must come out the same on both sides too. The
            // byte comparison also works for the infinite components.
            EXPECT_TRUE(SameBytes(r.linearSpeed, a.linearSpeed));
            EXPECT_TRUE(SameBytes(r.angularSpeed, a.angularSpeed));
        }
        // Each pass adds one, so 2 matches the number of preset control words. Zeroing a blocked
        // car counts as compiled and not as declined.
        EXPECT_EQ(context.ForceComputationCounts().compiled, 2u);
    }
}

// Covers the early ways out of the routed pass: a kinematic item has its force and torque cleared
// without the car being computed, while a corpus without dynamics, or a null one, is simply passed
// over.
TEST(OptimizedCpuVehicleForceRouting, AKinematicCorpusGetsNoForceAndACorpusWithoutDynamicsIsLeftAlone)
{
    DeterministicExecutionScope scope;
    RoutedCarScene scene;
    Prepare(scene, {CSceneVehicleCarHandlingModel_Lateral});
    // Nonzero values go in first; with a force already at zero, a pass that did nothing would look
    // the same as one that cleared it.
    scene.body.dyna.SetForce({1.0f, 2.0f, 3.0f});
    scene.body.dyna.SetTorque({4.0f, 5.0f, 6.0f});
    scene.body.item.SetIsKinematicOnly(true);
    // The car records the tick of its last force computation. Finding it unchanged after the pass
    // shows that neither the callback nor the compiled model ran.
    const u32 before = scene.car->CaptureRuntimeClone().lastComputeForcesTick;
    OptimizedCpuVehicleForceContext context;
    BeginNativeTick(context, scene);
    OptimizedCpuComputeCorpusForcesWithVehicleRouting(scene.scene.zone, &scene.body.corpus, Dt, context);
    EXPECT_TRUE(SameBytes(scene.body.dyna.CurrentState().force, GmVec3{}));
    EXPECT_TRUE(SameBytes(scene.body.dyna.CurrentState().torque, GmVec3{}));
    EXPECT_EQ(scene.car->CaptureRuntimeClone().lastComputeForcesTick, before);

    // Neither call has a result to compare; what matters is that both return normally.
    CHmsCorpus bare;
    OptimizedCpuComputeCorpusForcesWithVehicleRouting(scene.scene.zone, &bare, Dt, context);
    OptimizedCpuComputeCorpusForcesWithVehicleRouting(scene.scene.zone, nullptr, Dt, context);
}

// The entry point evaluates a curve at a speed that it may first convert to km/h. Both math paths
// must give the bits of the curve's own GetValue, for converted and for plain input.
TEST(OptimizedCpuVehicleForceRouting, TheDifferentialCurveEntryMatchesTheCurveOnBothPaths)
{
    DeterministicExecutionScope scope;
    CFuncKeysReal curve;
    // The inputs fall around these keys after conversion. 10 becomes 36 and lands on the middle
    // key, giving 5; 12.5 becomes 45, a sixth of the way from 36 to 90, giving 5 - 6/6 = 4; 30
    // becomes 108, past the last key; and -3 lies before the first.
    const CFuncKeysReal::Key keys[] = {{0.0f, 2.0f}, {36.0f, 5.0f}, {90.0f, -1.0f}};
    curve.SetKeys(keys, CFuncKeysReal::Linear);
    const float inputs[] = {-3.0f, 0.0f, 4.99f, 10.0f, 12.5f, 30.0f, std::numeric_limits<float>::quiet_NaN()};
    for (const auto path : {OptimizedCpuBinary32MathPath::X86Sse2, OptimizedCpuBinary32MathPath::Reference}) {
        for (const float input : inputs) {
            SCOPED_TRACE(testing::Message() << input);
            // The factor is the float nearest 3.6, written out as a double. The product is formed
            // in double precision and rounded to binary32 once; multiplying in float could round
            // differently and change the last bit.
            const float kmh = Binary32::FromDouble(static_cast<double>(input) * 3.5999999046325684);
            const float expected = curve.GetValue(kmh);
            const float actual = vantorel::simulation::OptimizedCpuEvaluateVehicleCurveForDifferential(
                curve, input, true, false, path);
            EXPECT_TRUE(SameBytes(expected, actual));
            // With the third argument false the input goes to the curve unconverted, so the
            // expected value comes from the raw number.
            EXPECT_TRUE(SameBytes(curve.GetValue(input), vantorel::simulation::OptimizedCpuEvaluateVehicleCurveForDifferential(
                                                              curve, input, false, false, path)));
        }
    }
    // Passing true as the fourth argument switches the curve itself to constant interpolation, as
    // the check below confirms. It comes last because the comparisons above need the linear curve.
    vantorel::simulation::OptimizedCpuEvaluateVehicleCurveForDifferential(curve, 1.0f, true, true,
                                                                           OptimizedCpuBinary32MathPath::X86Sse2);
    EXPECT_EQ(curve.Interpolation(), CFuncKeysReal::Constant);
}

}  // namespace optimized_cpu_vehicle_force_routing_test
