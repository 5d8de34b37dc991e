/*
 * Checks how a ReplayVehicleBody carries state between its dynamics, its physical parameters and
 * its corpus, and how that state survives capture and restore. Parameters() and Spawn() supply
 * fixed inputs, and the vehicle tests read the results back through the body's Capture functions
 * or its Dyna, Solid, Corpus and Item accessors. A restore takes three steps in order: capture a
 * clone, call PrepareRuntimeCloneRestore with it, then hand it to RestoreRuntimeClone. The last
 * two tests cover how a corpus joins and leaves its item and its collision zone.
 */
#include "simulation/runtime/body/ReplayVehicleBody.h"

#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"

#include "simulation/optimized_cpu/AllocationCounter.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace replay_vehicle_body_test {

using gm_test::Bits;

// The values all differ, down to the three inertia diagonals 0.25, 0.5 and 0.125, so two fields
// swapped on the way through the body cannot compare equal by chance.
ReplayDynaParameters Parameters()
{
    ReplayDynaParameters p;
    p.mass = 1200.0f;
    p.inverseBodyInertia.basisX.x = 0.25f;
    p.inverseBodyInertia.basisY.y = 0.5f;
    p.inverseBodyInertia.basisZ.z = 0.125f;
    p.linearDampingScale = 0.01f;
    p.angularDampingScale = 0.02f;
    p.maxStepDistance = 0.3f;
    p.forceScale = 1.5f;
    p.localCenterOfMass = {0.1f, 0.2f, -0.3f};
    return p;
}

void ExpectSameParameters(const ReplayDynaParameters& a, const ReplayDynaParameters& b)
{
    // The comparison is bytewise, so it is stricter than float equality: 0.0f and -0.0f count as
    // different. It also covers any padding, so a new field that introduces padding could make
    // equal values compare unequal.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(ReplayDynaParameters)), 0);
}

GmIso4 Spawn()
{
    GmIso4 spawn;
    spawn.SetIdentity();
    // The position lies off the origin on each axis, so a body left at zero cannot pass for a
    // spawned one.
    spawn.translation = {10.0f, 2.0f, -4.0f};
    return spawn;
}

TEST(ReplayVehicleBody, SpawnsAsAFullyAngularActiveBody)
{
    ReplayVehicleBody body;
    body.InitializeAtSpawn(Parameters(), Spawn());
    EXPECT_EQ(body.Dyna().DynamicType(), CHmsDyna::EDynamicType_FullAngularDynamics);
    EXPECT_TRUE(body.Dyna().IsDynamicActive());
    ASSERT_TRUE(body.Dyna().AngularSpeedLimit().has_value());
    EXPECT_EQ(*body.Dyna().AngularSpeedLimit(), 100.0f);
    ExpectSameParameters(body.CaptureDynaParameters(), Parameters());
    gm_test::ExpectSameBits(body.CaptureCurrentFrame().position, Spawn().translation);

    // An absent location must leave the body where it is, while the real one below moves it from y
    // 2 to y 7.
    body.SetSpawnLocation(std::nullopt);
    gm_test::ExpectSameBits(body.CaptureCurrentFrame().position, Spawn().translation);
    GmIso4 moved = Spawn();
    moved.translation.y = 7.0f;
    body.SetSpawnLocation(moved);
    EXPECT_EQ(body.CaptureCurrentFrame().position.y, 7.0f);
}

TEST(ReplayVehicleBody, PhysicalParametersCarryTheSameSevenValuesUnderTheirOwnNames)
{
    ReplayVehicleBody body;
    const ReplayDynaParameters p = Parameters();
    body.InstallPhysicalParameters(p);
    const CPlugPhysicalParameters& physical = body.CaptureRuntimeClone().physicalParameters;
    EXPECT_EQ(Bits(physical.mass), Bits(p.mass));
    gm_test::ExpectSameBits(physical.impulseInertia, p.inverseBodyInertia);
    // From here on the two structs name the same value differently: the angular damping 0.02 must
    // land in physicalResponseCoefA and the step distance 0.3 in physicalResponseCoefB.
    EXPECT_EQ(Bits(physical.linearFluidFriction), Bits(p.linearDampingScale));
    EXPECT_EQ(Bits(physical.physicalResponseCoefA), Bits(p.angularDampingScale));
    EXPECT_EQ(Bits(physical.physicalResponseCoefB), Bits(p.maxStepDistance));
    EXPECT_EQ(Bits(physical.vehicleContactFeedbackScale), Bits(p.forceScale));
    gm_test::ExpectSameBits(physical.localCenterOfMass, p.localCenterOfMass);

    // The corpus reads them back into the dynamics unchanged.
    body.BuildCorpus();
    // No dynamics parameters were installed directly in this test, so what is captured next must
    // have come from the physical parameters by way of the corpus. The corpus has to be built
    // before it can refresh.
    body.Corpus().RefreshFromSolid();
    ExpectSameParameters(body.CaptureDynaParameters(), p);
}

TEST(ReplayVehicleBody, FramesCopyTheirStateWithoutTheTweakedSpeed)
{
    ReplayVehicleBody body;
    body.InitializeAtSpawn(Parameters(), Spawn());
    body.Dyna().SetLinearSpeed({1.0f, 2.0f, 3.0f});
    const ReplayDynaFrameState current = body.CaptureCurrentFrame();
    const ReplayDynaFrameState write = body.CaptureWriteState();
    // Setting the speed on the dynamics reaches the current state only. The write state keeps the
    // zero speed of the spawn, while both still share the spawn position.
    EXPECT_EQ(current.linearSpeed.z, 3.0f);
    EXPECT_EQ(write.linearSpeed.z, 0.0f);
    gm_test::ExpectSameBits(current.position, write.position);
    const GmIso4 location = current.Location();
    gm_test::ExpectSameBits(location.translation, current.position);
    gm_test::ExpectSameBits(location.rotation, current.rotation);
}

TEST(ReplayVehicleBody, TheEmptyCollisionTreeCollidesButIsNeverSeen)
{
    ReplayVehicleBody body;
    body.InstallEmptyCollisionTree();
    const CPlugTree* tree = body.Solid().CollisionTree();
    // The fatal assertion stops the test here, because the lines below dereference the tree.
    ASSERT_NE(tree, nullptr);
    CPlugTree::SFlags expected;
    expected.visible = false;
    expected.collisionEnabled = true;
    expected.pickableVisual = false;
    expected.castsShadows = false;
    expected.rooted = false;
    expected.locationDirty = false;
    // The whole flag set is compared at once, so any flag not assigned above must still hold its
    // default value.
    EXPECT_EQ(tree->State(), expected);
    EXPECT_EQ(tree->GetChildCount(), 0u);
}

TEST(ReplayVehicleBody, ARestoredCloneGivesBackStateParametersAndCorpusLocation)
{
    ReplayVehicleBody body;
    body.InitializeAtSpawn(Parameters(), Spawn());
    body.BuildCorpus();
    // The body keeps physical parameters apart from the parameters of its dynamics, so both have
    // to be filled before the clone is captured.
    body.InstallPhysicalParameters(Parameters());
    body.Corpus().RestoreLocalLocation(Spawn());
    const ReplayVehicleBody::RuntimeClone clone = body.CaptureRuntimeClone();

    // Each piece that is checked after the restore is overwritten first: mass goes from 1200 to 1
    // in both parameter sets, the speed from 0 to 5, and the corpus location is replaced. A
    // restore that skipped one would leave the changed value visible.
    ReplayDynaParameters other = Parameters();
    other.mass = 1.0f;
    body.InstallPhysicalParameters(other);
    body.InstallDynaParameters(other);
    body.Dyna().SetLinearSpeed({5.0f, 0.0f, 0.0f});
    body.Corpus().RestoreLocalLocation(GmIso4{});

    ASSERT_TRUE(body.PrepareRuntimeCloneRestore(clone));
    body.RestoreRuntimeClone(clone);
    ExpectSameParameters(body.CaptureDynaParameters(), Parameters());
    EXPECT_EQ(body.CaptureRuntimeClone().physicalParameters.mass, 1200.0f);
    EXPECT_EQ(body.CaptureCurrentFrame().linearSpeed.x, 0.0f);
    gm_test::ExpectSameBits(body.Corpus().LocalLocation().translation, Spawn().translation);
}

// A finish's probes restore one kept clone again and again: each restore
// gives back its pending replacements, leaves it whole and, once room was
// made, allocates nothing.
TEST(ReplayVehicleBody, AKeptCloneRestoresItsReplacementsAgainWithoutAllocating)
{
    ReplayVehicleBody body;
    body.InitializeAtSpawn(Parameters(), Spawn());
    body.BuildCorpus();
    body.Dyna().AddReplacement({1.0f, 0.0f, 0.0f});
    body.Dyna().AddReplacement({0.0f, 2.0f, 0.0f});
    const ReplayVehicleBody::RuntimeClone kept = body.CaptureRuntimeClone();

    for (int round = 0; round < 2; ++round) {
        // The pending list now holds one foreign entry, so finding two afterwards proves that they
        // came from the clone. The second round would fail if the first had emptied or altered the
        // clone.
        body.Dyna().ClearCollisionReplacements();
        body.Dyna().AddReplacement({0.0f, 0.0f, 3.0f});
        ASSERT_TRUE(body.PrepareRuntimeCloneRestore(kept));
        // The probe starts after the prepare call, so allocations made while preparing are not
        // counted, only those of the restore itself.
        const optimized_cpu_test::AllocationProbe allocations;
        body.RestoreRuntimeClone(kept);
        EXPECT_EQ(allocations.Allocations(), 0u) << round;
        const std::vector<GmVec3>& pending = body.Dyna().PendingCollisionReplacements();
        ASSERT_EQ(pending.size(), 2u) << round;
        // Checking the second entry shows that the order of the replacements is kept, not just
        // their number.
        EXPECT_EQ(pending[1].y, 2.0f) << round;
        EXPECT_EQ(kept.pendingCollisionReplacements.size(), 2u) << round;
    }

    // A clone given away is taken whole.
    ReplayVehicleBody::RuntimeClone given = kept;
    body.Dyna().ClearCollisionReplacements();
    ASSERT_TRUE(body.PrepareRuntimeCloneRestore(given));
    // Passing an rvalue lets the restore take the clone's contents, so `given` is a separate copy
    // and must not be read afterwards.
    body.RestoreRuntimeClone(std::move(given));
    ASSERT_EQ(body.Dyna().PendingCollisionReplacements().size(), 2u);
    EXPECT_EQ(body.Dyna().PendingCollisionReplacements()[0].x, 1.0f);
}

TEST(CHmsCorpusRegistration, TheSameItemIsNotRejoined)
{
    ReplayVehicleBody body;
    body.BuildCorpus();
    ASSERT_EQ(body.Item().CorpusAt(0), &body.Corpus());
    // BuildCorpus has already joined the corpus to this item at index 0. Setting the same item
    // again must not add a second entry, hence the null at index 1.
    body.Corpus().SetItem(&body.Item());
    EXPECT_EQ(body.Item().CorpusAt(0), &body.Corpus());
    EXPECT_EQ(body.Item().CorpusAt(1), nullptr);
    body.Corpus().SetItem(nullptr);
    EXPECT_EQ(body.Item().CorpusAt(0), nullptr);
}

TEST(CHmsCorpusRegistration, OnlyTheRegisteredZoneClearsTheRegistration)
{
    CHmsCollisionManager::SZone registered;
    CHmsCollisionManager::SZone other;
    CHmsCorpus corpus;
    // The corpus is declared after both zones and is therefore destroyed first, so the zone
    // pointer it is given here stays valid for its whole life.
    corpus.BindCollisionManagerRegistration(&registered, registered.GroupAtOrNull(2), CHmsCorpusId::FromValue(7));
    // A zone that does not hold the registration must not disturb it: the zone pointer and id 7
    // both stay. The matching zone below clears zone, group and id together.
    corpus.ClearCollisionManagerRegistration(&other);
    EXPECT_EQ(corpus.RegisteredCollisionManagerZone(), &registered);
    EXPECT_EQ(corpus.Id().Value(), 7u);
    corpus.ClearCollisionManagerRegistration(&registered);
    EXPECT_EQ(corpus.RegisteredCollisionManagerZone(), nullptr);
    EXPECT_EQ(corpus.RegisteredCollisionManagerGroup(), nullptr);
    EXPECT_FALSE(corpus.Id().IsAssigned());
}

}  // namespace replay_vehicle_body_test
