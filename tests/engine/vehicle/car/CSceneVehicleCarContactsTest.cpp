/*
 * Feeds contacts and pushes to a car and checks where each lands: in a wheel's real-time state, in
 * the axle and body buckets, in the contact record handed back, or as an impulse in the force
 * accumulators. The contact tests set tuning or wheel state first, call the absorbing method, and
 * then read a CaptureRuntimeClone snapshot, which has to be taken after the call to show its
 * effect. Expected impulses are rebuilt through SDynaMath from the solid's mass properties and
 * compared bit for bit, so the order of the arithmetic matters. The last groups call
 * AddVehicleImpulse directly and run CreateFakeContacts on wheels marked by hand as touching a
 * material with or without a relief bitmap.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/resources/image/CPlugFileImg.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SDynaMath.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"

#include "engine/vehicle/car/CarOnBody.h"
#include "support/binary32/FloatEnvironment.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace c_scene_vehicle_car_contacts_test {

using car_test::CarOnBody;
using gm_test::Bits;
using gm_test::ExpectSameBits;
using Car = CSceneVehicleCar;
using Wheel = CSceneVehicleCar::SSimulationWheel;

// The tree decides who receives the contact: a wheel's tree leads to that wheel, and null leads to
// the body as long as no wheel is itself bound to null. The peer is not set here, so a test that
// depends on it fills it in afterwards.
CHmsPhysicalContact ContactOn(CPlugTree* tree, const GmVec3& normal, const GmVec3& speed,
                              EPlugSurfaceMaterialId peerMaterial = EPlugSurfaceMaterialId_Asphalt)
{
    CHmsPhysicalContact contact;
    contact.contactTree = tree;
    contact.localImpulseNormal = normal;
    contact.localRelativeSpeed = speed;
    contact.localContactPoint = {0.5f, 0.0f, 1.0f};
    contact.replacement = {0.0f, 0.0f, 0.0f};
    // Starts true, so a false seen after the call shows that the car itself took or dropped the
    // contact.
    contact.accepted = true;
    contact.peerMaterial = peerMaterial;
    return contact;
}

// The impulse a contact should give, through the solid's mass properties, as
// the feedback accumulator holds it after a first impulse (a -0 turns +0).
GmVec3 ExpectedImpulse(const CPlugSolid& solid, float restitution, const GmVec3& speed, const GmVec3& normal,
                       const GmVec3& point)
{
    const CPlugPhysicalParameters& parameters = solid.Physical().Parameters();
    GmVec3 impulse;
    // Callers pass the tuning coefficient negated. ComputeImpulse scales the closing speed by
    // (restitution - 1), so a coefficient of 0.25 passed as -0.25 gives a factor of -1.25: the
    // closing speed is cancelled and a quarter of it is returned.
    SDynaMath::ComputeImpulse(parameters.mass, parameters.impulseInertia, restitution, speed, normal,
                              SceneVehicleCarDynamics::SolidLeverToPoint(solid, point), impulse);
    return SceneVehicleMath::Add(GmVec3::Zero(), impulse);
}

TEST(CSceneVehicleCarContacts, WaterAndGolfBallContactsAreDroppedUntouched)
{
    for (const EPlugSurfaceMaterialId material : {EPlugSurfaceMaterialId_Water, EPlugSurfaceMaterialId_GolfBall}) {
        CarOnBody fixture;
        // The tree and the upright normal would make an ordinary wheel contact, so the material
        // alone can be the reason for the drop.
        CHmsPhysicalContact contact = ContactOn(fixture.trees[0].get(), {0.0f, 1.0f, 0.0f}, {0.0f, -3.0f, 0.0f}, material);
        // A push-out other than zero is needed here, because the check below has to see it cleared
        // along with the acceptance.
        contact.replacement = {0.0f, 0.2f, 0.1f};
        const Car::RuntimeClone before = fixture.car->CaptureRuntimeClone();
        fixture.car->AbsorbContact(contact);
        EXPECT_FALSE(contact.accepted);
        ExpectSameBits(contact.replacement, GmVec3::Zero());
        const Car::RuntimeClone after = fixture.car->CaptureRuntimeClone();
        EXPECT_FALSE(after.airControl.refreshMemory);
        EXPECT_EQ(after.contacts.wheelContactCount, 0u);
        EXPECT_EQ(after.contacts.bodyImpactBucket, before.contacts.bodyImpactBucket);
        EXPECT_FALSE(after.wheels[0].realTimeState.contactPresent);
    }
}

TEST(CSceneVehicleCarContacts, AWheelContactFillsTheWheelsScratchAndItsAxlesBucket)
{
    CarOnBody fixture;
    CHmsPhysicalContact contact =
        ContactOn(fixture.trees[3].get(), {0.0f, 1.0f, 0.0f}, {0.0f, -2.0f, 1.0f}, EPlugSurfaceMaterialId_Dirt);
    fixture.car->AbsorbContact(contact);
    EXPECT_FALSE(contact.accepted);
    const Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    EXPECT_TRUE(state.airControl.refreshMemory);
    // The bucket takes the closing speed along the normal: (0, 1, 0) dot (0, -2, 1) is -2, hence
    // 2. The sliding part of 1 along z adds nothing. Wheel 3 counts for the rear axle, so the
    // front bucket stays at 0.
    EXPECT_EQ(state.contacts.rearWheelImpactBucket, 2.0f);
    EXPECT_EQ(state.contacts.frontWheelImpactBucket, 0.0f);
    EXPECT_EQ(state.contacts.wheelContactCount, 1u);
    EXPECT_EQ(state.contacts.lastWheelContactMaterial, EPlugSurfaceMaterialId_Dirt);
    const Wheel::SRealTimeState& wheel = state.wheels[3].realTimeState;
    EXPECT_TRUE(wheel.contactPresent);
    EXPECT_EQ(wheel.contactNormalSampleCount, 1u);
    EXPECT_EQ(wheel.contactMaterial, EPlugSurfaceMaterialId_Dirt);
    // With a single sample the accumulated normal is that sample's normal, unscaled.
    ExpectSameBits(wheel.accumulatedContactNormal, {0.0f, 1.0f, 0.0f});
    ExpectSameBits(wheel.latestContactPoint, contact.localContactPoint);
}

TEST(CSceneVehicleCarContacts, AWheelKeepsItsPeersAxisInTheCarsCurrentFrame)
{
    // The car turned a quarter about y by its dynamics only, its corpus's own
    // location left at rest; the peer faces backwards, by its location when
    // it stands still and by its dynamics when it moves.
    GmIso4 turned;
    turned.SetIdentity();
    turned.rotation = GmMat3{{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    GmIso4 backwards;
    backwards.SetIdentity();
    backwards.rotation = GmMat3{{-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
    for (const bool movingPeer : {false, true}) {
        SCOPED_TRACE(movingPeer ? "moving peer" : "static peer");
        CarOnBody fixture;
        fixture.body.dyna.SetLocation(turned);
        // Declared inside the loop but outside the branch, because the contact keeps a bare
        // pointer to the peer that must stay valid through AbsorbContact and the id check.
        CHmsCorpus standing;
        standing.SetLocation(backwards);
        CHmsCorpus* peer = &standing;
        if (movingPeer) {
            physicstest::RigidBody& other = fixture.scene.AddBody(physicstest::DefaultBodySpec());
            // The moving peer is turned through its dynamics alone. Reading its corpus's location
            // instead would miss the turn.
            other.dyna.SetLocation(backwards);
            peer = &other.corpus;
        }
        CHmsPhysicalContact contact = ContactOn(fixture.trees[2].get(), {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
        contact.peer = peer;
        fixture.car->AbsorbContact(contact);

        const Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
        const Wheel::SRealTimeState& wheel = state.wheels[2].realTimeState;
        // The peer's z axis is (0, 0, -1) in the world, and along the turned car's axes that
        // becomes (1, 0, 0). Measured against an unturned car it would stay (0, 0, -1), so this
        // catches use of the car's stale location. The comparison is by value, which lets a zero
        // of either sign pass.
        EXPECT_EQ(wheel.peerZAxisInCarLocal.x, 1.0f);
        EXPECT_EQ(wheel.peerZAxisInCarLocal.y, 0.0f);
        EXPECT_EQ(wheel.peerZAxisInCarLocal.z, 0.0f);
        EXPECT_EQ(wheel.peerCorpusId, peer->Id());
    }
}

TEST(CSceneVehicleCarContacts, ASteepWheelContactIsABodyImpactYetTheWheelAbsorbsIt)
{
    CarOnBody fixture;
    // The normal is about (0, 0.2, 0.98), so it points mostly along the car and hardly upwards.
    CHmsPhysicalContact contact = ContactOn(fixture.trees[0].get(), {0.0f, 0.2f, std::bit_cast<float>(0x3F7ADD3Bu)},
                                            {0.0f, -5.0f, 0.0f});
    fixture.car->AbsorbContact(contact);
    const Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    // The closing speed is 0.2 * 5 = 1. The slope of the normal sends it to the body bucket
    // instead of the front wheels' one, while the contact itself is still counted and stored as a
    // wheel contact. The choice of bucket and the choice of receiver are therefore separate
    // decisions.
    EXPECT_EQ(state.contacts.bodyImpactBucket, 0.2f * 5.0f);
    EXPECT_EQ(state.contacts.frontWheelImpactBucket, 0.0f);
    EXPECT_EQ(state.contacts.wheelContactCount, 1u);
    EXPECT_EQ(state.contacts.bodyContactCount, 0u);
    EXPECT_TRUE(state.wheels[0].realTimeState.contactPresent);
}

TEST(CSceneVehicleCarContacts, ASideOnWheelNormalIsRejectedAndPushesAtTheCentreOfMassHeight)
{
    CarOnBody fixture;
    fixture.tuning.wheelForceMode = CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse;
    fixture.tuning.contactResponse.bodyContactImpulseOther = 0.25f;
    // A centre of mass away from the origin makes the height at which the push is applied visible
    // in the result.
    fixture.Solid().Physical().SetComPos({0.0f, 0.6f, 0.1f});
    // This is the float nearest to the square root of one half, the sideways component of a normal
    // leaning 45 degrees. A component equal to it is already rejected.
    const float limit = std::bit_cast<float>(0x3F3504F3u);
    const GmVec3 normal{limit, limit, 0.0f};
    const GmVec3 speed{-2.0f, -1.0f, 0.0f};
    CHmsPhysicalContact contact = ContactOn(fixture.trees[1].get(), normal, speed);
    fixture.car->AbsorbContact(contact);

    const Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
    const Wheel::SRealTimeState& wheel = state.wheels[1].realTimeState;
    EXPECT_FALSE(wheel.contactPresent);
    EXPECT_TRUE(wheel.rejectedNormalContact);
    ExpectSameBits(wheel.rejectedNormalContactPoint, contact.localContactPoint);
    EXPECT_EQ(wheel.contactNormalSampleCount, 0u);
    EXPECT_TRUE(state.contacts.lateralSlowDownContactActive);
    // The contact point (0.5, 0, 1) is moved to the centre of mass height of 0.6 before the lever
    // is taken, so the push has no vertical arm about the centre of mass. The restitution comes
    // from the body coefficient of 0.25, although the contact's tree belongs to a wheel.
    ExpectSameBits(state.forceAccumulators.impulse,
                   ExpectedImpulse(fixture.Solid(), -0.25f, speed, normal, {0.5f, 0.6f, 1.0f}));
    // Guards against a match in which both the expected and the actual impulse are zero.
    EXPECT_NE(state.forceAccumulators.impulse.x, 0.0f);

    // One step inside the limit the normal is accepted.
    CHmsPhysicalContact inside =
        ContactOn(fixture.trees[2].get(), {std::bit_cast<float>(0x3F3504F2u), limit, 0.0f}, speed);
    fixture.car->AbsorbContact(inside);
    EXPECT_TRUE(fixture.car->WheelAt(2).realTimeState.contactPresent);
}

TEST(CSceneVehicleCarContacts, TheWheelContactTestRaisesInexact)
{
    CarOnBody fixture;
    CHmsPhysicalContact contact = ContactOn(fixture.trees[0].get(), {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    // The inexact flag is treated as part of the method's behaviour: a comparison that rounds
    // nothing could reach the same verdict and still fail here.
    const int flags = binary32_test::FlagsRaisedBy([&] { fixture.car->WheelAbsorbContact(fixture.car->WheelAt(0), contact); });
    EXPECT_NE(flags & FE_INEXACT, 0);
    // Floating-point flags stay raised until cleared, so they are reset here to keep them out of
    // whatever runs next on this thread.
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(CSceneVehicleCarContacts, BodyContactsKeepTheirAcceptanceOutsideTheImpulseMode)
{
    struct Case {
        CSceneVehicleCarWheelForceMode mode;
        bool accepted;
    };
    // The first two modes leave the contact accepted. The impulse mode answers it with the car's
    // own impulse and hands it back as not accepted.
    for (const Case& c : {Case{CSceneVehicleCarWheelForceMode_DirectSpring, true},
                          Case{CSceneVehicleCarWheelForceMode_FollowAbsorb, true},
                          Case{CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse, false}}) {
        CarOnBody fixture;
        fixture.tuning.wheelForceMode = c.mode;
        CHmsPhysicalContact contact =
            ContactOn(nullptr, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 4.0f}, EPlugSurfaceMaterialId_Metal);
        fixture.car->AbsorbContact(contact);
        EXPECT_EQ(contact.accepted, c.accepted) << c.mode;
        // The bookkeeping is the same in the three modes; the mode changes the acceptance alone.
        // The closing speed is (0, 0, -1) dot (0, 0, 4) = -4, which puts 4 in the body bucket.
        const Car::RuntimeClone state = fixture.car->CaptureRuntimeClone();
        EXPECT_EQ(state.contacts.bodyContactCount, 1u);
        EXPECT_TRUE(state.contacts.bodyContactPresent);
        EXPECT_EQ(state.contacts.lastBodyContactMaterial, EPlugSurfaceMaterialId_Metal);
        EXPECT_EQ(state.contacts.bodyImpactBucket, 4.0f);
        ExpectSameBits(state.contacts.bodyContactNormalSum, {0.0f, 0.0f, -1.0f});
    }
}

TEST(CSceneVehicleCarContacts, ABodyImpulseLimitsItsTangentToTheFrictionCone)
{
    CarOnBody fixture;
    fixture.tuning.wheelForceMode = CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse;
    fixture.tuning.contactResponse.bodyContactImpulseOther = 0.5f;
    // The limit is a ratio to the normal speed: 0.5 times 2 lets the tangent keep a length of 1
    // out of its 3.
    fixture.tuning.contactResponse.bodyContactTangentLimitOther = 0.5f;
    const GmVec3 normal{0.0f, 0.0f, -1.0f};
    const GmVec3 speed{3.0f, 0.0f, 2.0f};
    CHmsPhysicalContact contact = ContactOn(nullptr, normal, speed);
    fixture.car->AbsorbContact(contact);

    // Normal part (0, 0, 2), tangent (3, 0, 0) cut to length 1: the impulse
    // direction is -(1, 0, 2) normalised.
    const float inverse = 1.0f / CIsqrt(1.0f + 4.0f);
    const GmVec3 direction{-1.0f * inverse, -0.0f * inverse, -2.0f * inverse};
    // The cut tangent shapes the direction alone. The speed handed to the impulse is still the
    // full (3, 0, 2), so the closing speed is measured along the tilted direction: -(3 + 4) over
    // the root of 5, about -3.13.
    ExpectSameBits(fixture.car->CaptureRuntimeClone().forceAccumulators.impulse,
                   ExpectedImpulse(fixture.Solid(), -0.5f, speed, direction, contact.localContactPoint));
}

TEST(CSceneVehicleCarContacts, AFloorUnderTheGearedDriveOnlyPushesAlongItsNormal)
{
    CarOnBody fixture;
    fixture.tuning.handlingModel = CSceneVehicleCarHandlingModel_GearedDrive;
    CHmsPhysicalContact contact = ContactOn(nullptr, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    contact.replacement = {0.3f, -0.2f, 0.1f};
    fixture.car->AbsorbContact(contact);
    // The push-out is projected on the normal: (0.3, -0.2, 0.1) dot (0, -1, 0) is 0.2, and 0.2
    // along (0, -1, 0) gives (0, -0.2, 0). The sideways 0.3 and 0.1 are dropped.
    ExpectSameBits(contact.replacement, {0.0f, -0.2f, 0.0f});
}

TEST(CSceneVehicleCarContacts, AContactWithoutTreeIsTheFirstTreelessWheels)
{
    CarOnBody fixture;
    // The wheel lookup matches the contact's tree pointer against the wheels' trees, so null
    // equals null. Body contacts with a null tree reach the body in the other tests because the
    // fixture's wheels have their trees bound.
    fixture.car->WheelAt(2).surfaceHandler.BindTree(nullptr);
    CHmsPhysicalContact contact = ContactOn(nullptr, {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    fixture.car->AbsorbContact(contact);
    EXPECT_TRUE(fixture.car->WheelAt(2).realTimeState.contactPresent);
    EXPECT_EQ(fixture.car->CaptureRuntimeClone().contacts.bodyContactCount, 0u);
}

TEST(CSceneVehicleCarContacts, TheSuspensionSwallowsThePushOutUpToItsModulation)
{
    struct Case {
        float absorb;
        float pushY;
        float swallowed;
        bool blocked;
    };
    // Max absorb 0.1: a wheel at 0.15 swallows at most 0.05.
    for (const Case& c : {Case{0.15f, 0.02f, 0.02f, false}, Case{0.15f, 0.3f, 0.15f - 0.1f, true}}) {
        CarOnBody fixture;
        fixture.tuning.wheelForceMode = CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse;
        fixture.tuning.suspension.damperModulationMaxAbsorb = 0.1f;
        // With a coefficient of zero, a blocked wheel's impulse stops the closing speed and adds
        // no bounce. It reaches the formula negated, hence the -0.0f below.
        fixture.tuning.contactResponse.wheelContactImpulseOther = 0.0f;
        fixture.car->WheelAt(0).realTimeState.damperAbsorb = c.absorb;
        const GmVec3 speed{0.0f, -2.0f, 0.0f};
        CHmsPhysicalContact contact = ContactOn(fixture.trees[0].get(), {0.0f, 1.0f, 0.0f}, speed);
        contact.replacement = {0.1f, c.pushY, 0.0f};
        fixture.car->AbsorbContact(contact);
        EXPECT_EQ(Bits(fixture.car->WheelAt(0).realTimeState.maxReplacementY), Bits(c.swallowed));
        EXPECT_EQ(Bits(contact.replacement.y), Bits(c.pushY - c.swallowed));
        // The suspension works on the vertical part alone; the sideways push-out stays with the
        // contact.
        EXPECT_EQ(contact.replacement.x, 0.1f);
        // Unblocked, the suspension took the vertical speed and nothing pushes.
        const GmVec3 impulse = fixture.car->CaptureRuntimeClone().forceAccumulators.impulse;
        if (c.blocked) {
            ExpectSameBits(impulse, ExpectedImpulse(fixture.Solid(), -0.0f, speed, {0.0f, 1.0f, 0.0f},
                                                    contact.localContactPoint));
        } else {
            ExpectSameBits(impulse, GmVec3::Zero());
        }
    }
}

TEST(CSceneVehicleCarImpulse, AContactImpulseNeedsAnEffectiveMass)
{
    GmMat3 inertia;
    inertia.SetIdentity();
    // Filled with ones so that the zero result has to be written by the call, not left over from
    // before.
    GmVec3 out{1.0f, 1.0f, 1.0f};
    // With no lever the divisor is 1 / mass = 1e-6. That is treated as no effective mass, and the
    // result is zero instead of 0.5 / 1e-6 = 500000.
    SDynaMath::ComputeImpulse(1.0e6f, GmMat3{}, 0.5f, {0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {}, out);
    ExpectSameBits(out, GmVec3::Zero());

    SDynaMath::ComputeImpulse(2.0f, inertia, 0.5f, {0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {}, out);
    // (0.5 - 1) * -1 over 1/2: an upward impulse of 1.
    ExpectSameBits(out, {0.0f, 1.0f, 0.0f});
}

TEST(CSceneVehicleCarImpulse, APushThatWouldSpeedTheBodyUpTooMuchStopsItButStillTurnsIt)
{
    CarOnBody fixture;
    fixture.tuning.contactResponse.pointImpulseLinearSpeedGrowthLimitSq = 1.0f;
    fixture.body.dyna.SetLinearSpeed({0.0f, 0.0f, 1.0f});
    // A push of 5 on a body already moving at 1 goes well past the growth limit of 1, so the
    // linear speed is set to zero. The arm (1, 0, 0) crossed with the push (0, 0, 5) gives a turn
    // about y, which is applied regardless.
    fixture.car->AddVehicleImpulse({0.0f, 0.0f, 5.0f}, {1.0f, 0.0f, 0.0f});
    ExpectSameBits(fixture.body.dyna.GetLinearSpeed(), GmVec3::Zero());
    EXPECT_NE(fixture.body.dyna.GetAngularSpeed().y, 0.0f);
    // The accumulator records the push as requested, not what the limit left of it.
    ExpectSameBits(fixture.car->CaptureRuntimeClone().forceAccumulators.impulse, {0.0f, 0.0f, 5.0f});

    // A small push just adds to the speed.
    fixture.car->AddVehicleImpulse({0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f});
    ExpectSameBits(fixture.body.dyna.GetLinearSpeed(), {0.0f, 0.0f, 0.5f});
}

TEST(CSceneVehicleCarImpulse, TheAngularSpeedIsCappedThroughADoubleQuotient)
{
    CarOnBody fixture;
    fixture.tuning.contactResponse.pointImpulseAngularSpeedMax = 2.0f;
    fixture.car->AddVehicleImpulse({0.0f, 0.0f, 100.0f}, {1.0f, 0.0f, 0.0f});
    const GmVec3 angular = fixture.body.dyna.GetAngularSpeed();
    // Squared cap 2 * 2 = 4, with a small relative margin because scaling the speed back to the
    // cap rounds.
    EXPECT_LE(angular.LengthSquaredYXZ(), 4.0f * (1.0f + 1e-6f));
    EXPECT_NE(angular.y, 0.0f);
}

TEST(CSceneVehicleCarImpulse, NoDynamicsNoImpulse)
{
    // This fixture has no body behind the car. The call must then return before it touches the
    // accumulator, otherwise the feedback would report a push that moved nothing.
    car_test::CarWithWheels fixture;
    fixture.car->AddVehicleImpulse({0.0f, 0.0f, 5.0f}, {1.0f, 0.0f, 0.0f});
    ExpectSameBits(fixture.car->CaptureRuntimeClone().forceAccumulators.impulse, GmVec3::Zero());
}

// A car whose wheels touch surfaces served by two vehicle materials: the
// first without a relief bitmap, the second with one whose pixels are all
// `texel` except the last, which is `lastTexel`.
struct FakeContactScene : CarOnBody {
    FakeContactScene(u8 texel, u8 lastTexel)
    {
        // The order of the two calls fixes the indices: the plain material is 0 and the bumpy one
        // is 1, which is how TexelIndicesStayInsideTheImage finds it again.
        CSceneVehicleMaterial& plain = container->AddMaterial();
        plain.materialNaturalId = EPlugSurfaceMaterialId_Concrete;
        CSceneVehicleMaterial& bumpy = container->AddMaterial();
        bumpy.materialNaturalId = EPlugSurfaceMaterialId_Dirt;
        bumpy.fakeContactPeriodX = 4.0f;
        bumpy.fakeContactPeriodZ = 4.0f;
        bumpy.fakeContactSpeedScale = 2.0f;
        bumpy.fakeContactDepthMax = 3.0f;
        std::vector<u8> pixels(2 * 2, texel);
        // In the 2 by 2 image this is the texel at (1, 1). Giving it its own value lets a test
        // tell from the outcome whether that texel was the one read.
        pixels.back() = lastTexel;
        image->AssignPixels(2, 2, 1, CPlugFileImg::EFormat_Alpha8, std::move(pixels));
        bitmap->SetImage(image.Get());
        bumpy.AttachFakeContactBitmap(bitmap.Get());
        car->BindMaterialContainer(*container);
        // Built last, once both materials carry their natural ids and the container is bound to
        // the car.
        car->BuildVehicleMaterialsRemap();
        tuning.wheelForceMode = CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse;
        // The depth of a fake contact grows with the car's speed; a speed of 1 keeps that factor
        // neutral in the expected values.
        body.dyna.SetLinearSpeed({0.0f, 0.0f, 1.0f});
    }

    // Sets what the fake contact pass looks at without going through AbsorbContact. The sample
    // count therefore stays at 0, and a later count of 1 must come from the pass.
    void Touch(u32 wheel, EPlugSurfaceMaterialId material)
    {
        car->WheelAt(wheel).realTimeState.contactPresent = true;
        car->WheelAt(wheel).realTimeState.contactMaterial = material;
    }

    CMwNodRef<CSceneVehicleMaterialContainer> container = MakeMwNod<CSceneVehicleMaterialContainer>();
    CMwNodRef<CPlugFileImg> image = MakeMwNod<CPlugFileImg>();
    CMwNodRef<CPlugBitmap> bitmap = MakeMwNod<CPlugBitmap>();
};

TEST(CSceneVehicleCarFakeContacts, ABumpyGroundPushesTheWheelUp)
{
    FakeContactScene scene(255, 255);
    scene.Touch(1, EPlugSurfaceMaterialId_Dirt);
    scene.car->CreateFakeContacts();
    const Wheel::SRealTimeState& wheel = scene.car->WheelAt(1).realTimeState;
    EXPECT_EQ(wheel.contactNormalSampleCount, 1u);
    // No real contact supplied a point, so the pass uses the wheel's rest point, and the impulse's
    // lever starts there as well.
    ExpectSameBits(wheel.latestContactPoint, scene.car->WheelAt(1).surfaceHandler.RestPoint());
    // Speed 1 over a full texel: (255 / 255 * 1) * 2, within the depth 3.
    const GmVec3 expected = ExpectedImpulse(scene.Solid(), -0.0f, {0.0f, -2.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                                            scene.car->WheelAt(1).surfaceHandler.RestPoint());
    ExpectSameBits(scene.car->CaptureRuntimeClone().forceAccumulators.impulse, expected);
    EXPECT_GT(expected.y, 0.0f);
}

TEST(CSceneVehicleCarFakeContacts, AWheelWithoutBitmapEndsThePass)
{
    FakeContactScene scene(255, 255);
    scene.Touch(0, EPlugSurfaceMaterialId_Concrete);
    scene.Touch(1, EPlugSurfaceMaterialId_Dirt);
    scene.car->CreateFakeContacts();
    // Wheel 1 stands on the relief but is not reached: wheel 0 touches a material without a
    // bitmap, and that ends the loop instead of skipping one wheel.
    EXPECT_EQ(scene.car->WheelAt(1).realTimeState.contactNormalSampleCount, 0u);
    ExpectSameBits(scene.car->CaptureRuntimeClone().forceAccumulators.impulse, GmVec3::Zero());
}

// The optimized force pass skips the step when this says no: the step must
// then leave the car as it was.
TEST(CSceneVehicleCarFakeContacts, MayApplyExactlyWhenTheFirstTouchingWheelIsOnARelief)
{
    struct Case {
        const char* name;
        std::vector<std::pair<u32, EPlugSurfaceMaterialId>> touches;
        bool mayApply;
    };
    const Case cases[] = {
        {"no wheel touching", {}, false},
        {"plain ground only", {{0, EPlugSurfaceMaterialId_Concrete}, {2, EPlugSurfaceMaterialId_Concrete}}, false},
        {"plain ground first", {{0, EPlugSurfaceMaterialId_Concrete}, {1, EPlugSurfaceMaterialId_Dirt}}, false},
        {"relief first", {{1, EPlugSurfaceMaterialId_Dirt}, {3, EPlugSurfaceMaterialId_Concrete}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeContactScene scene(255, 255);
        for (const auto& [wheel, material] : c.touches) {
            scene.Touch(wheel, material);
        }
        EXPECT_EQ(scene.car->FakeContactsMayApply(), c.mayApply);
        const CSceneVehicleCar::RuntimeClone before = scene.car->CaptureRuntimeClone();
        scene.car->CreateFakeContacts();
        const CSceneVehicleCar::RuntimeClone after = scene.car->CaptureRuntimeClone();
        bool unchanged = true;
        for (std::size_t w = 0; w < before.wheels.size(); ++w) {
            // Comparing raw bytes also notices a zero that changed sign, which a comparison by
            // value would let through.
            unchanged = unchanged && std::memcmp(&before.wheels[w].realTimeState, &after.wheels[w].realTimeState,
                                                 sizeof(before.wheels[w].realTimeState)) == 0;
        }
        unchanged = unchanged && std::memcmp(&before.forceAccumulators, &after.forceAccumulators,
                                             sizeof(before.forceAccumulators)) == 0;
        // Checked in both directions: a yes must come with a visible change too. The fully raised
        // texels ensure that a relief under the first touching wheel produces one.
        EXPECT_EQ(unchanged, !c.mayApply);
    }
}

TEST(CSceneVehicleCarFakeContacts, AZeroTexelMakesNoContact)
{
    FakeContactScene scene(0, 0);
    scene.Touch(1, EPlugSurfaceMaterialId_Dirt);
    scene.car->CreateFakeContacts();
    // The depth is 0 / 255 * 1 * 2 = 0, and a zero depth is not counted as a contact sample.
    EXPECT_EQ(scene.car->WheelAt(1).realTimeState.contactNormalSampleCount, 0u);
}

TEST(CSceneVehicleCarFakeContacts, TexelIndicesStayInsideTheImage)
{
    // A negative period makes the ratio negative, the truncated index wraps
    // far past the image: the read is held on the last texel. The car stands
    // where both ratios times the size reach past -1.
    FakeContactScene scene(0, 255);
    CSceneVehicleMaterial& bumpy = *scene.container->MaterialAt(1);
    bumpy.fakeContactPeriodX = -4.0f;
    bumpy.fakeContactPeriodZ = -4.0f;
    GmIso4 location;
    location.SetIdentity();
    // A ratio of -0.6 times the size 2 is -1.2, which truncates to -1 and wraps to a huge unsigned
    // index, then held at 1. A ratio of -0.4 would give -0.8, truncate to 0 and read a zero texel,
    // and the test would prove nothing.
    location.translation = {3.0f, 0.0f, 1.0f};
    scene.body.corpus.SetLocation(location);
    scene.Touch(1, EPlugSurfaceMaterialId_Dirt);
    scene.car->CreateFakeContacts();
    EXPECT_EQ(scene.car->WheelAt(1).realTimeState.contactNormalSampleCount, 1u);
}

}  // namespace c_scene_vehicle_car_contacts_test
