/*
 * Compares the kernels' answer to the car's static contacts with the reference simulation's, byte
 * for byte. A replay session drives a synthetic map; at a tick its state is captured, answered
 * once by the reference inside the session and once by the kernels on a converted copy, and then
 * put back so that the drive goes on undisturbed. The tests repeat this over whole drives, over
 * other car setups and over randomly disturbed states, and the tallies make sure that enough
 * contacts took part. Two further tests check the car's rule table against the engine's and the
 * cases in which the response ends early.
 */
#include "simulation/gpu_kernels/ContactResponse.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/physics/world/CHmsItem.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/SyntheticCarContacts.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace contact_response_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;
using gpu_kernels_test::Draw;
using gpu_kernels_test::SameBytes;

// Guards constants the kernels keep for themselves: a change to the engine's group table or to the
// car's item properties shows up here first.
TEST(CarContactResponse, TheCarsRulesAndItemFollowTheEngine)
{
    std::vector<CarGroupRule> expected;
    for (const CHmsItem::SHmsCollisionGroupPair& row : CHmsItem::DefaultCollisionGroupPairs()) {
        // The car is never only on the second side of a rule.
        EXPECT_FALSE(row.groupB == CHmsItem::ECollisionGroup_Dynamic && row.groupA != row.groupB);
        // Keeps the rows with the car's group on the first side, in table order, since the loop
        // below compares by position. A rule of the group with itself is kept as well.
        if (row.groupA == CHmsItem::ECollisionGroup_Dynamic) {
            expected.push_back({row.groupB, row.solveImpulse, row.contactHandlerForGroupA, row.contactHandlerForGroupB});
        }
    }
    // Fatal, because the loop indexes expected up to the kernels' count.
    ASSERT_EQ(expected.size(), CarGroupRuleCount);
    for (u32 i = 0; i < CarGroupRuleCount; ++i) {
        const CarGroupRule rule = CarGroupRuleAt(i);
        EXPECT_EQ(rule.peerGroup, expected[i].peerGroup) << i;
        EXPECT_EQ(rule.solveImpulse, expected[i].solveImpulse) << i;
        EXPECT_EQ(rule.carHandler, expected[i].carHandler) << i;
        EXPECT_EQ(rule.peerHandler, expected[i].peerHandler) << i;
    }

    const CHmsItem::Properties car = ReplayVehicleItemProperties();
    EXPECT_EQ(static_cast<u32>(car.dynamicType), CarItemDynamicType);
    // The kernels hold a yes or no where the engine has levels: any interest above the basic one
    // counts as yes.
    EXPECT_EQ(car.contactInterest > CHmsItem::EContactInterest_Basic, CarItemRequestsLocalContacts);
    EXPECT_EQ(car.forcePointDynamicCollisionResponse, CarItemUsesLinearImpulseOnly);
    EXPECT_EQ(static_cast<u32>(car.collisionGroup), static_cast<u32>(CHmsItem::ECollisionGroup_Dynamic));
}

// Sums over many comparisons. Equal results prove little if nothing touched, so the tests put
// lower limits on these numbers.
struct Tally {
    u32 states = 0;
    u32 contacts = 0;
    u32 wheelContacts = 0;
    u32 bodyContacts = 0;
    u32 peerContacts = 0;
    // States whose body speed the response changed.
    u32 speedChanges = 0;
};

using DefinitionChange = std::function<void(ReplaySimulationDefinition&)>;

// A skid plate under the body: a box whose contacts reach the car's body
// handler.
VehicleCollisionShapeDefinition SkidPlate()
{
    VehicleCollisionShapeDefinition plate;
    plate.surfaceType = static_cast<u32>(GmSurf::EGmSurfType::Box);
    plate.localPose.SetIdentity();
    plate.localPose.translation = {0.0f, 0.1f, 0.2f};
    // With the pose's offset the plate spans y from -0.02 to 0.22 and z from -1.3 to 1.9 in the
    // car's frame.
    plate.localBounds = {{0.0f, 0.0f, 0.1f}, {0.7f, 0.12f, 1.6f}};
    return plate;
}

// The car with the plate, in another wheel-force mode or handling model.
DefinitionChange PlatedCar(ReplayVehicleWheelForceMode mode,
                           ReplayVehicleHandlingModel handling = ReplayVehicleHandlingModel::SlipResponse)
{
    // Captures by value, as the change is run later, inside the constructor of the run it is given
    // to.
    return [mode, handling](ReplaySimulationDefinition& definition) {
        definition.vehicle.collisionModel.AddBodyShape(SkidPlate(), std::nullopt);
        definition.vehicle.tuning.wheelForceMode = mode;
        definition.vehicle.tuning.handlingModel = handling;
    };
}

// A run on the reference backend with the kernels' view of its scene and car.
struct ResponseRun {
    ResponseRun(const gametest::SyntheticMap& map, const gametest::SyntheticDrive& drive, const DefinitionChange& change)
        : run(gpu_kernels_test::PreparedRun(map, drive))
    {
        // An empty change leaves the car as prepared. A given one has to be applied before the
        // configuration is derived, or the kernels would work with another car than the session.
        if (change) {
            change(run.definition);
        }
        configuration = gpu_kernels_test::ConfigurationOf(run.definition);
        scene = gpu_kernels_test::SceneOf(map);
        flat = gpu_kernels_test::FlatOf(scene);
        // Sized to the collision capacity, so an ordinary state does not run out of contact
        // storage.
        car = std::make_unique<gpu_kernels_test::DeviceCar>(configuration.collisionShapes,
                                                            cuda::collision::CollisionCapacity);
    }

    // The session gives only const access, but the reference response changes the runtime, so the
    // cast is needed. Whoever uses it for that must restore a clone afterwards, as Compare does.
    ReplaySimulationRuntime& Runtime() { return const_cast<ReplaySimulationRuntime&>(*run.session->Runtime()); }

    // The reference's detection and response from the session's state,
    // against the kernels' on its record; the session is put back after.
    void Compare(const std::string& where, Tally& tally)
    {
        const std::shared_ptr<const ReplaySimulationInstanceClone> clone = run.session->CaptureRuntimeClone();
        ASSERT_NE(clone, nullptr) << where;
        // Must be taken before the reference runs: both records come from the same session, and
        // this one needs the state the reference starts from.
        const std::unique_ptr<CudaCandidateState> actual = gpu_kernels_test::CandidateOf(*run.session, run.validationSeed);
        const CarStaticContactsResult detected = car->Detect(*actual, flat);
        ASSERT_EQ(detected.status, cuda::collision::Status::Success) << where;
        ASSERT_TRUE(Runtime().ApplyCollisionResponseReferenceForTesting()) << where;
        // Same conversion as for the kernels' record, now after the reference's response, so the
        // two can be compared as bytes.
        const std::unique_ptr<CudaCandidateState> expected = gpu_kernels_test::CandidateOf(*run.session, run.validationSeed);
        // The restore is prepared first and carried out only if that succeeds.
        ASSERT_TRUE(run.session->PrepareRuntimeCloneRestore(*clone)) << where;
        run.session->RestoreRuntimeClone(*clone);

        // The response works on the record in place, so the counts and the speed must be kept now
        // for the tally.
        const u32 wheelsBefore = actual->vehicle.contacts.wheelContactCount;
        const u32 bodiesBefore = actual->vehicle.contacts.bodyContactCount;
        const GmVec3 speedBefore = actual->body.current.linearSpeed;
        std::vector<u32> peers;
        const CarContactResponseResult result =
            RespondToCarStaticContacts(*actual, configuration.tuning, car->shapes.data(),
                                       gpu_kernels_test::ResponseSceneOf(scene), car->contacts.data(), detected.count,
                                       [&](u32 index) { peers.push_back(index); });
        ASSERT_EQ(result.status, ContactSolveStatus::Solved) << where;
        // A stop index equal to the number of contacts means every one of them was answered.
        EXPECT_EQ(result.stoppedAt, detected.count) << where;

        const CudaDynamicBodyState& body = actual->body;
        // The parts are compared one by one first, so a failure names what differs; the whole body
        // and vehicle follow further down.
        EXPECT_TRUE(SameBytes(body.current, expected->body.current)) << where << ": body state";
        EXPECT_TRUE(SameBytes(body.collisionReplacements, expected->body.collisionReplacements)) << where;
        EXPECT_TRUE(SameBytes(actual->collisionReplacementOverflow, expected->collisionReplacementOverflow)) << where;
        EXPECT_EQ(body.dynamicActive, expected->body.dynamicActive) << where;
        EXPECT_TRUE(SameBytes(actual->vehicle.contacts, expected->vehicle.contacts)) << where << ": contacts";
        EXPECT_TRUE(SameBytes(actual->vehicle.airControl, expected->vehicle.airControl)) << where;
        // Only the wheels in use, each on its own, so the message can name the wheel.
        for (u32 w = 0; w < actual->vehicle.wheels.count; ++w) {
            EXPECT_TRUE(SameBytes(actual->vehicle.wheels.values[w].realTime, expected->vehicle.wheels.values[w].realTime))
                << where << ": wheel " << w;
        }
        // Nothing else of the car or its body moves.
        EXPECT_TRUE(SameBytes(actual->body, expected->body)) << where;
        EXPECT_TRUE(SameBytes(actual->vehicle, expected->vehicle)) << where;

        ++tally.states;
        tally.contacts += detected.count;
        // The state may already hold contacts from before the response, so only the increase
        // counts.
        tally.wheelContacts += actual->vehicle.contacts.wheelContactCount - wheelsBefore;
        tally.bodyContacts += actual->vehicle.contacts.bodyContactCount - bodiesBefore;
        tally.peerContacts += static_cast<u32>(peers.size());
        tally.speedChanges += SameBytes(speedBefore, actual->body.current.linearSpeed) ? 0u : 1u;
    }

    // Every tick of the drive, each state given to visit before the next.
    void OverTheDrive(const std::function<void(std::size_t)>& visit)
    {
        const std::vector<ReplayControlTick>& ticks = run.plan.ticks;
        // The start takes the first tick, so the loop begins at 1. A drive of N ticks gives N - 1
        // visits, each seeing the state before tick t is advanced.
        ASSERT_EQ(run.session->StartIncremental(run.definition, ticks.front(), run.validationSeed),
                  ReplaySimulationRunResult::Success);
        for (std::size_t t = 1; t < ticks.size(); ++t) {
            visit(t);
            // A fatal assertion inside visit returns only from visit. Without this check the drive
            // would go on from a session that may not have been restored.
            if (::testing::Test::HasFailure()) {
                return;
            }
            // Advances a single tick from whatever state visit left behind, so visit has to leave
            // the session as it found it.
            run.session->AdvanceIncremental(ticks, t, 1);
        }
    }

    // The other members are derived from run in the constructor's body, and the flat scene is a
    // view made from the scene kept here beside it.
    gametest::PreparedReplayRun run;
    CudaHostStaticConfiguration configuration;
    CudaHostScene scene;
    FlatStaticScene flat;
    std::unique_ptr<gpu_kernels_test::DeviceCar> car;
};

Tally CompareEveryTick(const gametest::SyntheticMap& map, const gametest::SyntheticDrive& drive,
                       const DefinitionChange& change = {})
{
    // Opened before the run is prepared, so preparation, reference and kernels all execute under
    // it.
    dodo::simulation::DeterministicExecutionScope scope;
    ResponseRun response(map, drive, change);
    Tally tally;
    response.OverTheDrive([&](std::size_t t) { response.Compare("tick " + std::to_string(t), tally); });
    return tally;
}

// The synthetic car answers its contacts with impulses of its own.
TEST(CarContactResponse, EveryTickOfTheStraightRunRespondsAsTheReference)
{
    const Tally tally = CompareEveryTick(gametest::SmallCircuit(), gametest::StraightDrive());
    EXPECT_GT(tally.states, 100u);
    // More than two wheel contacts per state on average: 150 states need at least 301.
    EXPECT_GT(tally.wheelContacts, 2 * tally.states);
    EXPECT_GT(tally.speedChanges, tally.states / 2);
}

TEST(CarContactResponse, EveryTickOfTheTurningRunRespondsAsTheReference)
{
    const Tally tally = CompareEveryTick(gametest::TurningCircuit(), gametest::TurningDrive());
    EXPECT_GT(tally.wheelContacts, 2 * tally.states);
}

TEST(CarContactResponse, ABoxShapeOnTheCarRespondsAsTheReferenceToo)
{
    const Tally tally = CompareEveryTick(gametest::TurningCircuit(), gametest::TurningDrive(),
                                         PlatedCar(ReplayVehicleWheelForceMode::FollowAbsorbWithImpulse));
    // The car without the plate has no such limit in the tests above; here the body's contacts
    // must really occur.
    EXPECT_GT(tally.bodyContacts, 50u);
}

// In the other modes the body's contacts keep their acceptance and take the
// physics' impulses (the disturbed states below make them move); the geared
// drive also flattens the floor's push-outs.
TEST(CarContactResponse, TheOtherWheelForceModesAndTheGearedDriveRespondAsTheReference)
{
    const DefinitionChange cars[] = {
        PlatedCar(ReplayVehicleWheelForceMode::DirectSpring), PlatedCar(ReplayVehicleWheelForceMode::FollowAbsorb),
        PlatedCar(ReplayVehicleWheelForceMode::DirectSpring, ReplayVehicleHandlingModel::GearedDrive)};
    for (const DefinitionChange& car : cars) {
        // Each car gets a tally of its own, so contacts of one cannot make up for another that
        // never touched the road.
        const Tally tally = CompareEveryTick(gametest::TurningCircuit(), gametest::TurningDrive(), car);
        EXPECT_GT(tally.bodyContacts, 20u);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

// A static body of the car's own priority would share the correction by
// masses the scene does not carry, and a full queue takes no further
// replacement: either stops the response at that contact.
TEST(CarContactResponse, AContactItCannotAnswerStopsTheResponseThere)
{
    dodo::simulation::DeterministicExecutionScope scope;
    ResponseRun response(gametest::SmallCircuit(), gametest::StraightDrive(), {});
    const std::vector<ReplayControlTick>& ticks = response.run.plan.ticks;
    ASSERT_EQ(response.run.session->StartIncremental(response.run.definition, ticks.front(), response.run.validationSeed),
              ReplaySimulationRunResult::Success);
    // A hundred ticks on from tick 1, to a state in which the car stands on its contacts.
    response.run.session->AdvanceIncremental(ticks, 1, 100);
    const std::unique_ptr<CudaCandidateState> state =
        gpu_kernels_test::CandidateOf(*response.run.session, response.run.validationSeed);
    const CarStaticContactsResult detected = response.car->Detect(*state, response.flat);
    ASSERT_EQ(detected.status, cuda::collision::Status::Success);
    // The overflow case below stops at the second contact, so there must be one.
    ASSERT_GT(detected.count, 1u);
    // Contacts are detected once and reused for every candidate: all are copies of the same state,
    // and the scenes differ only in their actors' properties, not in shape or place.
    const auto respond = [&](CudaCandidateState& candidate, const CudaHostScene& scene) {
        return RespondToCarStaticContacts(candidate, response.configuration.tuning, response.car->shapes.data(),
                                          gpu_kernels_test::ResponseSceneOf(scene), response.car->contacts.data(),
                                          detected.count);
    };

    // Ground of the car's own priority, as heavy as the car: without the
    // car's handler to rewrite them, the car takes half of each correction
    // that ground of lower priority leaves it whole.
    CudaHostScene equal = response.scene;
    for (CudaSceneActor& actor : equal.actors) {
        actor.itemProperties.dynamicType = CarItemDynamicType;
        // Equal masses split a correction evenly, since m / (m + m) is one half.
        actor.solidMass = response.configuration.tuning.bodyAirResponse.solidPhysicalMass;
    }
    CudaCandidateState unhandled = *state;
    // Switches off the car's own contact handling, whose rewriting would hide how the correction
    // is shared.
    unhandled.vehicle.mobil.absorbContactEnabled = false;
    auto candidate = std::make_unique<CudaCandidateState>(unhandled);
    CarContactResponseResult result = respond(*candidate, equal);
    // Ground of equal priority is answered to the last contact, with the shares taken from the
    // actors' solid masses.
    EXPECT_EQ(result.status, ContactSolveStatus::Solved);
    EXPECT_EQ(result.stoppedAt, detected.count);
    // A fresh copy, because the first response has already changed its candidate.
    auto lower = std::make_unique<CudaCandidateState>(unhandled);
    EXPECT_EQ(respond(*lower, response.scene).status, ContactSolveStatus::Solved);
    const auto& shared = candidate->body.collisionReplacements;
    const auto& whole = lower->body.collisionReplacements;
    // Rules out an empty comparison; the equal counts checked next let one index serve both lists.
    ASSERT_GT(shared.count, 0u);
    ASSERT_EQ(shared.count, whole.count);
    for (u32 r = 0; r < shared.count; ++r) {
        // If the lower ground leaves the car 0.02 upwards, the equal ground must leave it 0.01.
        // Compared within float rounding, as the two come from different arithmetic.
        EXPECT_FLOAT_EQ(2.0f * shared.values[r].y, whole.values[r].y) << r;
    }

    // One place left: the first contact takes it, the second finds none.
    candidate = std::make_unique<CudaCandidateState>(*state);
    // Only the counts are raised. The first list is full and the overflow behind it has one place,
    // which together makes room for exactly one more replacement.
    candidate->body.collisionReplacements.count = candidate->body.collisionReplacements.capacity;
    candidate->collisionReplacementOverflow.count = candidate->collisionReplacementOverflow.capacity - 1;
    result = respond(*candidate, response.scene);
    EXPECT_EQ(result.status, ContactSolveStatus::ReplacementOverflow);
    // Index 1 is the second contact, the first that found no place.
    EXPECT_EQ(result.stoppedAt, 1u);

    // The same state with its own queue is answered in full, so the stop above came from the
    // raised counts alone.
    candidate = std::make_unique<CudaCandidateState>(*state);
    EXPECT_EQ(respond(*candidate, response.scene).status, ContactSolveStatus::Solved);
}

// The run's states with the body thrown about: other speeds, sunk into the
// road, another dynamics type, replacements already queued.
TEST(CarContactResponse, RandomlyDisturbedStatesOfTheRunsRespondAsTheReference)
{
    dodo::simulation::DeterministicExecutionScope scope;
    // One fixed seed and one stream for all cases: adding or reordering draws changes every state
    // that follows.
    Draw draw{std::mt19937(59)};
    Tally tally;
    struct Case {
        bool turning;
        DefinitionChange change;
        bool physicsImpulses;
    };
    const Case cases[] = {
        {false, {}, false},
        {true, {}, false},
        {true, PlatedCar(ReplayVehicleWheelForceMode::DirectSpring), true},
        {true, PlatedCar(ReplayVehicleWheelForceMode::FollowAbsorb, ReplayVehicleHandlingModel::GearedDrive), true}};
    for (const Case& c : cases) {
        // The tally runs on through all cases, so a copy is needed to tell what this case added.
        const Tally start = tally;
        ResponseRun response(c.turning ? gametest::TurningCircuit() : gametest::SmallCircuit(),
                             c.turning ? gametest::TurningDrive() : gametest::StraightDrive(), c.change);
        response.OverTheDrive([&](std::size_t t) {
            // Every fourth tick with eight draws each, so about two disturbed states per tick of
            // the drive.
            if (t % 4 != 0) {
                return;
            }
            const std::shared_ptr<const ReplaySimulationInstanceClone> clone = response.run.session->CaptureRuntimeClone();
            ASSERT_NE(clone, nullptr);
            for (int k = 0; k < 8; ++k) {
                // Each draw starts from the undisturbed state, so the disturbances do not add up.
                ReplaySimulationInstanceClone disturbed = *clone;
                CHmsDyna::RuntimeClone& body = disturbed.runtime.body;
                // One time in five the scale is 1.0e-6 instead of 60, which brings in bodies that
                // are nearly at rest.
                body.currentState.linearSpeed = draw.Vector(draw.Chance(0.2) ? 1.0e-6f : 60.0f);
                body.currentState.angularSpeed = draw.Vector(draw.Chance(0.3) ? 0.0f : 10.0f);
                // Lowers the body by up to 0.08, so contacts go deeper than the drive itself would
                // make them.
                body.currentState.position.y = body.currentState.position.y - draw.Uniform(0.0f, 0.08f);
                const CHmsDyna::EDynamicType types[] = {CHmsDyna::EDynamicType_FullAngularDynamics,
                                                        CHmsDyna::EDynamicType_LinearOnly,
                                                        CHmsDyna::EDynamicType_Frozen};
                // Seven in ten stay with full dynamics; the rest take index 1 or 2, linear only or
                // frozen.
                body.dynamicType = draw.Chance(0.7) ? types[0] : types[1 + draw.Below(2)];
                body.isDynamicActive = draw.Chance(0.5);
                // Adds up to two replacements behind those the state already holds, so the
                // response has to append rather than start afresh.
                for (u32 queued = draw.Below(3); queued > 0; --queued) {
                    body.pendingCollisionReplacements.push_back(draw.Vector(0.1f));
                }
                // The disturbance goes through the session because both sides of Compare read
                // their state from it.
                ASSERT_TRUE(response.run.session->PrepareRuntimeCloneRestore(disturbed));
                response.run.session->RestoreRuntimeClone(disturbed);
                response.Compare("tick " + std::to_string(t) + ", draw " + std::to_string(k), tally);
                if (::testing::Test::HasFailure()) {
                    return;
                }
            }
            // Compare puts back the disturbed state, not the drive's. This last restore gives the
            // drive its own state again before the next tick.
            ASSERT_TRUE(response.run.session->PrepareRuntimeCloneRestore(*clone));
            response.run.session->RestoreRuntimeClone(*clone);
        });
        // Only the body's contacts can take the physics' impulses, and only
        // outside the car's own impulse mode.
        if (c.physicsImpulses) {
            // Counted since the start of this case, so earlier cases cannot fill the quota.
            EXPECT_GT(tally.bodyContacts - start.bodyContacts, 500u);
            EXPECT_GT(tally.speedChanges - start.speedChanges, 300u);
        }
    }
    // Over all four cases together, with more than two contacts per state on average.
    EXPECT_GT(tally.states, 3000u);
    EXPECT_GT(tally.contacts, 2 * tally.states);
}

}  // namespace contact_response_test
