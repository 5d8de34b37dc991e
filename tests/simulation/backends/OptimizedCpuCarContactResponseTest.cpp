/*
 * Runs twin car scenes through the zone's collision response and the optimized one, and compares
 * what they leave behind. A Case describes the scene, CarOnGround builds it with its collision
 * records, Respond plays one response and captures an Outcome, and ExpectSameOutcome compares two
 * of them. A response changes its scene, so each run needs a freshly built CarOnGround. Further
 * tests check that a foreign or overriding contact handler is the one that runs, and that the
 * wheel lookup agrees with the car's.
 */
#include "simulation/backends/optimized/OptimizedCpuCollisionResponse.h"

#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

#include "engine/physics/world/ContactFixtures.h"
#include "engine/vehicle/car/CarFixture.h"
#include "simulation/backends/optimized/OptimizedCpuCarContactRoute.h"
#include "simulation/optimized_cpu/CompiledForceScene.h"
#include "support/binary32/FloatEnvironment.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The optimized response calls a plain car's own contact handler directly.
// On twin car scenes it must leave the car, its body and the flags as the
// zone's response does, and any other handler must still be the one called.
namespace optimized_cpu_car_contact_response_test {

using compiled_force_test::RoutedCarScene;
using contact_test::ContactBody;
using contact_test::ContactLog;
using gm_test::ExpectSameBits;
using Car = CSceneVehicleCar;

constexpr u32 MovingGroup = 3;
constexpr u32 SceneGroup = 4;

// The table may list the two groups in either order, so both are tried. When nothing matches,
// ADD_FAILURE marks the test failed but lets it go on, and the first rule is returned so that the
// reference is still bound to something.
const CHmsItem::SHmsCollisionGroupPair& SceneRule()
{
    for (const CHmsItem::SHmsCollisionGroupPair& rule : CHmsItem::DefaultCollisionGroupPairs()) {
        if ((rule.groupA == MovingGroup && rule.groupB == SceneGroup)
            || (rule.groupA == SceneGroup && rule.groupB == MovingGroup)) {
            return rule;
        }
    }
    ADD_FAILURE() << "no rule for the moving and the scene groups";
    return CHmsItem::DefaultCollisionGroupPairs()[0];
}

template <typename T>
bool SameBytes(const T& a, const T& b)
{
    // A byte comparison is stricter than ==: it tells 0.0 from -0.0, accepts identical NaNs and
    // includes padding. It suits only types that hold no address of their own scene, since such an
    // address would differ between the twins.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A case that leaves out bodyMaterials gets one body contact on metal, and an empty groundHandler
// leaves the ground unwatched, so its contact count stays 0 in both twins.
struct Case {
    std::string name;
    CSceneVehicleCarWheelForceMode wheelForceMode = CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse;
    // The ground's handler, if it has one.
    std::function<void(RoutedCarScene&, CHmsPhysicalContact&)> groundHandler;
    // The peer's material of each body contact, in turn.
    std::vector<EPlugSurfaceMaterialId> bodyMaterials{EPlugSurfaceMaterialId_Metal};
};

// A car driving over the static ground: a contact under each wheel (one of
// them on a ramp turned another way), one wheel met side-on, body contacts
// (one on metal unless the case says) and a water contact.
struct CarOnGround {
    RoutedCarScene scene;
    ContactBody ground{CHmsItem::EDynamicType_Static, 1.0f, false, SceneGroup};
    ContactBody ramp{CHmsItem::EDynamicType_Static, 1.0f, false, SceneGroup};
    ContactLog groundLog;
    CHmsCollisionBuffer buffer;

    // The car can be passed in so that a test may supply a derived class; the default is a plain
    // car. Records and the ground handler refer to members of this object, so a built scene has to
    // stay where it is.
    explicit CarOnGround(const Case& c, CMwNodRef<CSceneVehicleCar> car = MakeMwNod<CSceneVehicleCar>())
        : scene(4, std::move(car))
    {
        compiled_force_test::Tune(scene, {CSceneVehicleCarHandlingModel_GearedDrive, c.wheelForceMode});
        scene.car->UpdateParamsFromTuning();
        compiled_force_test::StartDriving(scene, {1.5f, -2.0f, 14.0f});
        scene.car->EnableAbsorbContactCallback(1);
        scene.body.item.SetContactInterest(CHmsItem::EContactInterest_Local);
        GmIso4 tilted;
        tilted.SetIdentity();
        // A turn of about 31 degrees around the y axis (cosine 0.857, sine 0.515). The ground's
        // local axes then differ from the world's, while its up axis stays vertical.
        tilted.rotation.basisX = {0.8571673f, 0.0f, -0.5150381f};
        tilted.rotation.basisZ = {0.5150381f, 0.0f, 0.8571673f};
        ground.corpus.SetLocation(tilted);
        GmIso4 raised;
        raised.SetIdentity();
        // A tilt of 15 degrees around the x axis (cosine 0.966, sine 0.259), which gives the ramp
        // a frame that differs from both the world's and the ground's.
        raised.rotation.basisY = {0.0f, 0.9659258f, 0.2588190f};
        raised.rotation.basisZ = {0.0f, -0.2588190f, 0.9659258f};
        ramp.corpus.SetLocation(raised);
        if (c.groundHandler) {
            ground.item.SetContactInterest(CHmsItem::EContactInterest_Local);
            // The handler is copied into the lambda, but the scene is reached through this, which
            // lets a ground handler act on the car in the middle of a response. The ramp is not
            // watched, so contacts with it do not run this action.
            groundLog.action = [this, handler = c.groundHandler](CHmsPhysicalContact& contact) {
                handler(scene, contact);
            };
            groundLog.Watch(ground);
        }
        const CHmsItem::SHmsCollisionGroupPair& rule = SceneRule();
        const auto add = [&](CPlugTree* tree, const GmVec3& normal, const GmVec3& separation, const GmVec3& point,
                             EPlugSurfaceMaterialId material) {
            SHmsPhysicalCollision record;
            // Wheel 2's tree is paired with the ramp and everything else with the ground, so the
            // peer changes in the middle of the wheel records and then changes back.
            CHmsCorpus* peer = tree == scene.trees[2].get() ? &ramp.corpus : &ground.corpus;
            record.BindCollisionActors(&scene.body.corpus, tree, peer, nullptr, &rule);
            record.impulseNormal = normal;
            record.separation = separation;
            record.contactPoint = point;
            record.materialB = material;
            buffer.AddPhysicalCollision(record);
        };
        // The records go in with fixed indices that a later test relies on: 0 to 3 are the wheels,
        // 4 is the side-on contact, then come the body contacts and last the water. One body
        // material gives 7 records, five give 11.
        for (u32 i = 0; i < 4; ++i) {
            // The signs place the wheels around the car: 0 at (-0.8, 1.4), 1 at (0.8, 1.4), 2 at
            // (0.8, -1.2) and 3 at (-0.8, -1.2) in x and z. Normal and separation also vary with
            // i, so mixing up two wheels would change the numbers.
            const float x = i == 0 || i == 3 ? -0.8f : 0.8f;
            const float z = i < 2 ? 1.4f : -1.2f;
            add(scene.trees[i].get(), {0.05f * static_cast<float>(i), 0.99f, -0.1f},
                {0.0f, -0.02f - 0.01f * static_cast<float>(i), 0.003f}, {x, -0.05f, z},
                i == 2 ? EPlugSurfaceMaterialId_Dirt : EPlugSurfaceMaterialId_Concrete);
        }
        // A second record for wheel 1, with a mostly horizontal normal, so one wheel takes two
        // contacts of different direction in the same response.
        add(scene.trees[1].get(), {-0.9f, 0.3f, 0.316f}, {0.04f, -0.01f, 0.0f}, {0.9f, 0.1f, 1.3f},
            EPlugSurfaceMaterialId_Concrete);
        for (std::size_t i = 0; i < c.bodyMaterials.size(); ++i) {
            // A null tree is what makes this a contact of the body and not of a wheel. The points
            // step along x by 0.25, giving 0.1, 0.35, 0.6 and so on, so that records differing in
            // material also differ in lever arm.
            add(nullptr, {0.0f, -0.8f, 0.6f}, {0.0f, 0.05f, -0.02f}, {0.1f + 0.25f * static_cast<float>(i), 0.6f, 0.4f},
                c.bodyMaterials[i]);
        }
        add(scene.trees[3].get(), {0.0f, 1.0f, 0.0f}, {0.0f, -0.3f, 0.0f}, {-0.8f, -0.2f, -1.2f},
            EPlugSurfaceMaterialId_Water);
    }
};

// What the response leaves in one scene.
struct Outcome {
    Car::RuntimeClone car;
    GmVec3 linearSpeed;
    GmVec3 angularSpeed;
    std::vector<GmVec3> replacements;
    std::size_t groundContacts = 0;
    int flags = 0;
};

Outcome Respond(CarOnGround& scene, bool optimized)
{
    Outcome outcome;
    // Only the response runs inside the measured call. The captures below come after it, so no
    // floating-point work of theirs can add to the flags being compared.
    outcome.flags = binary32_test::FlagsRaisedBy([&] {
        if (optimized) {
            ComputeCollisionResponseOptimizedCpu(scene.buffer);
        } else {
            // The zone starts empty and nothing is registered with it: the response finds its
            // bodies through the records in the buffer.
            CHmsZoneDynamic zone;
            zone.ComputeCollisionResponse(scene.buffer);
        }
    });
    outcome.car = scene.scene.car->CaptureRuntimeClone();
    outcome.linearSpeed = scene.scene.body.dyna.GetLinearSpeed();
    outcome.angularSpeed = scene.scene.body.dyna.GetAngularSpeed();
    outcome.replacements = scene.scene.body.dyna.PendingCollisionReplacements();
    outcome.groundContacts = scene.groundLog.received.size();
    return outcome;
}

void ExpectSameOutcome(const Outcome& actual, const Outcome& expected)
{
    EXPECT_TRUE(SameBytes(actual.car.contacts, expected.car.contacts));
    EXPECT_EQ(actual.car.airControl.refreshMemory, expected.car.airControl.refreshMemory);
    ExpectSameBits(actual.car.forceAccumulators.impulse, expected.car.forceAccumulators.impulse);
    // The sizes are asserted before the loop because it indexes both vectors. A failed ASSERT
    // leaves this helper only, and the calling test goes on to its next case.
    ASSERT_EQ(actual.car.wheels.size(), expected.car.wheels.size());
    for (std::size_t w = 0; w < actual.car.wheels.size(); ++w) {
        SCOPED_TRACE("wheel " + std::to_string(w));
        EXPECT_TRUE(SameBytes(actual.car.wheels[w].realTimeState, expected.car.wheels[w].realTimeState));
    }
    ExpectSameBits(actual.linearSpeed, expected.linearSpeed);
    ExpectSameBits(actual.angularSpeed, expected.angularSpeed);
    ASSERT_EQ(actual.replacements.size(), expected.replacements.size());
    for (std::size_t i = 0; i < actual.replacements.size(); ++i) {
        ExpectSameBits(actual.replacements[i], expected.replacements[i]);
    }
    EXPECT_EQ(actual.groundContacts, expected.groundContacts);
    EXPECT_EQ(actual.flags, expected.flags);
}

TEST(OptimizedCpuCarContactResponse, ACarsOwnHandlerLeavesWhatTheZonesResponseLeaves)
{
    const auto flipForceMode = [](RoutedCarScene& scene, CHmsPhysicalContact&) {
        // Between two of the car's contacts: the car's next contact must see it.
        scene.tuning.wheelForceMode = scene.tuning.wheelForceMode == CSceneVehicleCarWheelForceMode_DirectSpring
                                          ? CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse
                                          : CSceneVehicleCarWheelForceMode_DirectSpring;
    };
    // The first cases vary the force mode and the body materials with a silent ground. The later
    // ones add a ground handler that does nothing, changes the tuning or moves the car, so that
    // anything the optimized walk keeps from one contact to the next is put to the test.
    const std::vector<Case> cases{
        {"impulses of the car's own", CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse, {}},
        {"springs only", CSceneVehicleCarWheelForceMode_DirectSpring, {}},
        // The physics' own impulses on body contacts whose materials change
        // restitution and friction from one record to the next.
        {"springs only, body contacts on materials of their own",
         CSceneVehicleCarWheelForceMode_DirectSpring,
         {},
         {EPlugSurfaceMaterialId_Concrete, EPlugSurfaceMaterialId_Ice, EPlugSurfaceMaterialId_GolfGround,
          EPlugSurfaceMaterialId_SlidingRubber, EPlugSurfaceMaterialId_GolfGround}},
        {"a ground handler that listens", CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse,
         [](RoutedCarScene&, CHmsPhysicalContact&) {}},
        {"a ground handler that changes the car's tuning", CSceneVehicleCarWheelForceMode_DirectSpring, flipForceMode},
        {"a ground handler that moves the car", CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse,
         [](RoutedCarScene& scene, CHmsPhysicalContact&) {
             const GmVec3 position = scene.body.dyna.CurrentState().position;
             // Each call shifts the car by 0.25 in x and -0.125 in y while the response is under
             // way. A pose kept from an earlier contact is out of date after this, and using it
             // for the next one would show up in the comparison.
             scene.body.dyna.SetTranslation({position.x + 0.25f, position.y - 0.125f, position.z});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome expected;
        {
            CarOnGround reference(c);
            expected = Respond(reference, false);
        }
        CarOnGround optimized(c);
        const Outcome actual = Respond(optimized, true);
        // Two responses that did nothing would also compare equal, so this makes sure the car did
        // take in wheel contacts.
        EXPECT_GT(actual.car.contacts.wheelContactCount, 0u);
        ExpectSameOutcome(actual, expected);
    }
}

// A response where every record is the car's contact with the still ground
// takes a walk of its own; one record of another kind must leave the whole
// buffer to the zone's walk.
TEST(OptimizedCpuCarContactResponse, ARecordOfAnotherKindAmongTheCarsLeavesTheSameOutcome)
{
    // Static storage keeps the rule's address valid for as long as a record may refer to it, and
    // lets the lambdas below name it without capturing it.
    static const CHmsItem::SHmsCollisionGroupPair informOnly{MovingGroup, SceneGroup, false, true, true};
    const auto rebind = [](SHmsPhysicalCollision& record, const CHmsItem::SHmsCollisionGroupPair& rule) {
        record.BindCollisionActors(record.CorpusA(), record.TreeA(), record.CorpusB(), record.TreeB(), &rule);
    };
    // Each adjustment is applied to both twins after construction and before the response. Indices
    // 1 and 3 are wheel contacts with the ground, so the odd record sits among ordinary ones and
    // not at either end of the buffer.
    const std::vector<std::pair<std::string, std::function<void(CarOnGround&)>>> adjustments{
        {"the ramp moves",
         [](CarOnGround& scene) {
             ContactBody& ramp = scene.ramp;
             ramp.dyna.Parameters().mass = 2.0f;
             ramp.dyna.SetDynamicType(CHmsDyna::EDynamicType_LinearOnly);
             // The dyna takes over the corpus's 15 degree pose before it is attached below, so the
             // ramp starts to move without changing where it stands.
             ramp.dyna.SetLocation(ramp.corpus.LocalLocation());
             ramp.dyna.SetLinearSpeed({0.5f, 1.25f, -3.0f});
             ramp.dyna.SetDynamicActive(true);
             ramp.corpus.SetDynamics(&ramp.dyna);
         }},
        {"a rule without impulses",
         [&](CarOnGround& scene) { rebind(scene.buffer.PhysicalCollisions()[1], informOnly); }},
        {"no rule", [](CarOnGround& scene) {
             SHmsPhysicalCollision& record = scene.buffer.PhysicalCollisions()[3];
             record.BindCollisionActors(record.CorpusA(), record.TreeA(), record.CorpusB(), record.TreeB(), nullptr);
         }},
    };
    const Case c{"impulses", CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse, {}};
    for (const auto& [name, adjust] : adjustments) {
        SCOPED_TRACE(name);
        Outcome expected;
        {
            CarOnGround reference(c);
            adjust(reference);
            expected = Respond(reference, false);
        }
        CarOnGround optimized(c);
        adjust(optimized);
        ExpectSameOutcome(Respond(optimized, true), expected);
    }
}

TEST(OptimizedCpuCarContactResponse, AnotherCallbackOnTheCarsItemIsTheOneCalled)
{
    const Case c{"impulses", CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse, {}};
    CarOnGround scene(c);
    ContactLog foreign;
    // This has to follow the scene's construction, because the constructor turns on the car's own
    // callback and would otherwise have the last word.
    scene.scene.body.item.CallbackSet(CHmsItem::ECallback_AbsorbContact, &foreign);
    const Outcome outcome = Respond(scene, true);
    // With one body material the buffer holds 7 records, and the foreign handler must see all 7,
    // whether they are wheel, body or water contacts. The zero counts below show that the car's
    // own handler did not run beside it.
    EXPECT_EQ(foreign.received.size(), scene.buffer.PhysicalCollisionCount());
    EXPECT_EQ(outcome.car.contacts.wheelContactCount, 0u);
    EXPECT_EQ(outcome.car.contacts.bodyContactCount, 0u);
}

// A car that handles its contacts its own way.
class CountingCar final : public CSceneVehicleCar {
public:
    void AbsorbContact(CHmsPhysicalContact& contact) override
    {
        ++calls;
        // The contact is refused and the base class is not called, so the car's contact counters
        // stay at zero. That is how the test tells this override from the plain handler.
        contact.accepted = false;
    }
    int calls = 0;
};

TEST(OptimizedCpuCarContactResponse, ADerivedCarsOwnAbsorbContactIsTheOneCalled)
{
    const Case c{"impulses", CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse, {}};
    CMwNodRef<CountingCar> car = MakeMwNod<CountingCar>();
    // The raw pointer gives access to the call count after the car has been passed on as its base
    // class. It stays valid because the local reference still holds the car.
    CountingCar* counting = car.Get();
    CarOnGround scene(c, car);
    const Outcome outcome = Respond(scene, true);
    EXPECT_EQ(counting->calls, static_cast<int>(scene.buffer.PhysicalCollisionCount()));
    EXPECT_EQ(outcome.car.contacts.wheelContactCount, 0u);
}

// The steps' wheel lookup, which scans every slot, against the car's own:
// fewer wheels than slots, a wheel without tree, and contacts on a wheel, on
// another tree and on none.
TEST(OptimizedCpuCarContactResponse, TheStepsFindTheWheelTheCarFinds)
{
    for (u32 wheelCount = 0; wheelCount <= 4; ++wheelCount) {
        for (const bool treelessWheel : {false, true}) {
            car_test::CarWithWheels fixture(wheelCount);
            // Wheel 1 exists only from two wheels upward. For 0 and 1 wheels the second pass
            // therefore repeats the first.
            if (treelessWheel && wheelCount > 1) {
                fixture.car->WheelAt(1).surfaceHandler.BindTree(nullptr);
            }
            OptimizedCpuKeptCenterOfMass center;
            const OptimizedCpuCarContactSteps steps(*fixture.car, fixture.tuning, center);
            const CSceneVehicleCar::ContactSteps reference(*fixture.car, fixture.tuning);
            CPlugTree other;
            // The null tree matters most here: unused slots and a treeless wheel may hold null
            // too, and a lookup by plain pointer comparison could match them. Wheel 1's tree stays
            // in the list after being unbound, so it is also tried as a tree that belongs to no
            // wheel.
            std::vector<CPlugTree*> trees{nullptr, &other};
            for (const std::unique_ptr<CPlugTree>& tree : fixture.trees) {
                trees.push_back(tree.get());
            }
            for (CPlugTree* tree : trees) {
                CHmsPhysicalContact contact;
                contact.contactTree = tree;
                EXPECT_EQ(steps.WheelOf(contact), reference.WheelOf(contact))
                    << wheelCount << " wheels" << (treelessWheel ? ", one without tree" : "");
            }
        }
    }
}

}  // namespace optimized_cpu_car_contact_response_test
