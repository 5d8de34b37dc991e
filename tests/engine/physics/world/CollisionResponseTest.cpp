/*
 * Checks what contact handlers are given when a dynamic zone answers a buffer of collision
 * records. The records are built by hand, so no detection runs and the zone is not bound to a
 * collision zone. ComputeCollisionResponse sorts the buffer, then goes through it record by
 * record, filling a contact as seen from the group-1 body and passing it to that body's handler.
 * ContactLog keeps what arrived and can run an action in the middle of that loop, which is how
 * some tests disturb the buffer or the contact.
 */
#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

#include "ContactFixtures.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <vector>

namespace collision_response_test {

using contact_test::Collision;
using contact_test::ContactBody;
using contact_test::ContactLog;
using gm_test::ExpectSameBits;

// Group 3 against group 1: no impulse, only the group-1 side's handler.
const CHmsItem::SHmsCollisionGroupPair& HandlerOnlyRule()
{
    return CHmsItem::DefaultCollisionGroupPairs()[0];
}

// Two bodies with speeds on different axes, x = 1 and z = 2, so the signs of the relative speed
// show which one was subtracted. The sensor asks for local contact data; a test can lower that
// interest before it calls Respond.
struct TwoGroups {
    ContactBody dynamic{CHmsItem::EDynamicType_Normal, 1.0f, true, 3};
    ContactBody sensor{CHmsItem::EDynamicType_Normal, 1.0f, true, 1};
    ContactLog dynamicLog;
    ContactLog sensorLog;
    CHmsZoneDynamic zone;

    TwoGroups()
    {
        dynamicLog.Watch(dynamic);
        sensorLog.Watch(sensor);
        sensor.item.SetContactInterest(CHmsItem::EContactInterest_Local);
        dynamic.dyna.SetLinearSpeed({1.0f, 0.0f, 0.0f});
        sensor.dyna.SetLinearSpeed({0.0f, 0.0f, 2.0f});
    }
    // The first body becomes side A, whose material is set to grass, while side B keeps its
    // default. The material a handler sees as its own therefore tells which side its body was
    // matched to.
    void Respond(ContactBody& detected, ContactBody& other)
    {
        CHmsCollisionBuffer buffer;
        SHmsPhysicalCollision& record = buffer.AddPhysicalCollision(Collision(detected, other, HandlerOnlyRule()));
        record.contactPoint = {0.0f, 1.0f, 0.0f};
        record.impulseNormal = {0.0f, 1.0f, 0.0f};
        record.materialA = EPlugSurfaceMaterialId_Grass;
        zone.ComputeCollisionResponse(buffer);
    }
};

TEST(CollisionResponse, OnlyTheGroupOneHandlerRunsWhicheverSideWasDetected)
{
    for (const bool sensorDetected : {false, true}) {
        SCOPED_TRACE(sensorDetected ? "group 1 detected" : "group 3 detected");
        TwoGroups scene;
        if (sensorDetected) {
            scene.Respond(scene.sensor, scene.dynamic);
        } else {
            scene.Respond(scene.dynamic, scene.sensor);
        }
        EXPECT_TRUE(scene.dynamicLog.received.empty());
        ASSERT_EQ(scene.sensorLog.received.size(), 1u);
        const CHmsPhysicalContact& contact = scene.sensorLog.received[0];
        EXPECT_EQ(contact.self, &scene.sensor.corpus);
        EXPECT_EQ(contact.peer, &scene.dynamic.corpus);
        // As the detected side the sensor owns material A, grass; as the other side it owns
        // material B, left at its default of concrete.
        EXPECT_EQ(contact.ownMaterial,
                  sensorDetected ? EPlugSurfaceMaterialId_Grass : EPlugSurfaceMaterialId_Concrete);
        // The group-1 body's speed minus the other's.
        ExpectSameBits(contact.localRelativeSpeed, GmVec3{-1.0f, 0.0f, 2.0f});
        EXPECT_FALSE(contact.accepted);
        SCOPED_TRACE("no impulse");
        ExpectSameBits(scene.sensor.dyna.GetLinearSpeed(), GmVec3{0.0f, 0.0f, 2.0f});
    }
}

TEST(CollisionResponse, TheLocalPayloadIsInTheBodysFrame)
{
    TwoGroups scene;
    // A quarter turn about z: body x is world y.
    GmIso4 turned;
    turned.Set({{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {0.0f, 0.0f, 5.0f});
    scene.sensor.dyna.SetLocation(turned);
    // The point (0, 1, 0) minus the body's position (0, 0, 5) is (0, 1, -5), which reads (1, 0,
    // -5) on the turned axes. The normal and the speed are directions, so they are turned but not
    // shifted: the speed (-1, 0, 2) becomes (0, 1, 2).
    scene.Respond(scene.dynamic, scene.sensor);
    ASSERT_EQ(scene.sensorLog.received.size(), 1u);
    const CHmsPhysicalContact& contact = scene.sensorLog.received[0];
    ExpectSameBits(contact.localImpulseNormal, GmVec3{1.0f, 0.0f, 0.0f});
    ExpectSameBits(contact.localContactPoint, GmVec3{1.0f, 0.0f, -5.0f});
    ExpectSameBits(contact.localRelativeSpeed, GmVec3{0.0f, 1.0f, 2.0f});
}

TEST(CollisionResponse, BasicInterestGetsTheTreesMaterialsAndPeerButNoLocalVectors)
{
    TwoGroups scene;
    // Replaces the Local interest set by the constructor. The vectors then stay zero although the
    // bodies do move relative to each other, so a handler that needs them must ask for Local.
    scene.sensor.item.SetContactInterest(CHmsItem::EContactInterest_Basic);
    scene.Respond(scene.sensor, scene.dynamic);
    ASSERT_EQ(scene.sensorLog.received.size(), 1u);
    const CHmsPhysicalContact& contact = scene.sensorLog.received[0];
    ExpectSameBits(contact.localImpulseNormal, GmVec3{});
    ExpectSameBits(contact.localContactPoint, GmVec3{});
    ExpectSameBits(contact.localRelativeSpeed, GmVec3{});
    EXPECT_EQ(contact.ownMaterial, EPlugSurfaceMaterialId_Grass);
    EXPECT_EQ(contact.peer, &scene.dynamic.corpus);
}

TEST(CollisionResponse, HandlersSeeTheContactsInSortedOrder)
{
    TwoGroups scene;
    CHmsCollisionBuffer buffer;
    // Added as 1, 3, 2 and handed out as 3, 2, 1. The sensor sits unturned at the origin, so its
    // local z equals the world z.
    for (const float z : {1.0f, 3.0f, 2.0f}) {
        buffer.AddPhysicalCollision(Collision(scene.sensor, scene.dynamic, HandlerOnlyRule())).contactPoint = {0.0f, 0.0f, z};
    }
    scene.zone.ComputeCollisionResponse(buffer);
    ASSERT_EQ(scene.sensorLog.received.size(), 3u);
    EXPECT_EQ(scene.sensorLog.received[0].localContactPoint.z, 3.0f);
    EXPECT_EQ(scene.sensorLog.received[2].localContactPoint.z, 1.0f);
}

TEST(CollisionResponse, AHandlerThatChangesTheBufferEndsNoWorseThanTheCountTakenAfterTheSort)
{
    // Clearing leaves no second record to reach, so the loop ends after one call. Growing adds 100
    // records per call, 300 in all, yet just the 3 counted after the sort are handled; with a live
    // count the handler would keep feeding the loop.
    for (const bool empties : {true, false}) {
        SCOPED_TRACE(empties ? "emptied" : "grown");
        TwoGroups scene;
        CHmsCollisionBuffer buffer;
        for (int i = 0; i < 3; ++i) {
            buffer.AddPhysicalCollision(Collision(scene.sensor, scene.dynamic, HandlerOnlyRule()));
        }
        scene.sensorLog.action = [&](CHmsPhysicalContact&) {
            if (empties) {
                buffer.Clear();
            } else {
                for (int k = 0; k < 100; ++k) {
                    buffer.AddPhysicalCollision(Collision(scene.sensor, scene.dynamic, HandlerOnlyRule()));
                }
            }
        };
        scene.zone.ComputeCollisionResponse(buffer);
        EXPECT_EQ(scene.sensorLog.received.size(), empties ? 1u : 3u);
    }
}

// The contact storage serves one record after another: whatever a handler
// leaves in it, the next record's contact shows that record alone.
TEST(CollisionResponse, EachRecordsContactCarriesNothingFromTheRecordBefore)
{
    for (const bool sensorDetected : {false, true}) {
        SCOPED_TRACE(sensorDetected ? "group 1 detected" : "group 3 detected");
        TwoGroups scene;
        std::vector<CHmsPhysicalContact> shown;
        scene.sensorLog.action = [&](CHmsPhysicalContact& contact) {
            // The copy is taken before the contact is overwritten. ContactLog stores its own copy
            // after the action, so its received list holds the overwritten values and cannot serve
            // here.
            shown.push_back(contact);
            contact.self = nullptr;
            contact.peer = nullptr;
            // A non-null marker that is compared but not followed as a tree.
            contact.contactTree = reinterpret_cast<CPlugTree*>(&scene);
            contact.peerCollisionTree = reinterpret_cast<CPlugTree*>(&scene);
            contact.ownMaterial = EPlugSurfaceMaterialId_Water;
            contact.peerMaterial = EPlugSurfaceMaterialId_Water;
            contact.localImpulseNormal = {7.0f, 7.0f, 7.0f};
            contact.localContactPoint = {7.0f, 7.0f, 7.0f};
            contact.localRelativeSpeed = {7.0f, 7.0f, 7.0f};
            contact.replacement = {7.0f, 7.0f, 7.0f};
            contact.accepted = true;
        };
        ContactBody& detected = sensorDetected ? scene.sensor : scene.dynamic;
        ContactBody& other = sensorDetected ? scene.dynamic : scene.sensor;
        CHmsCollisionBuffer buffer;
        // Higher z sorts first, so the z = 2 record is handled and scribbled over first, and the z
        // = 1 record, with dirt and rubber, is the one checked below.
        for (const float z : {2.0f, 1.0f}) {
            SHmsPhysicalCollision& record = buffer.AddPhysicalCollision(Collision(detected, other, HandlerOnlyRule()));
            record.contactPoint = {0.0f, 0.0f, z};
            record.impulseNormal = {0.0f, 1.0f, 0.0f};
            record.materialA = z > 1.5f ? EPlugSurfaceMaterialId_Grass : EPlugSurfaceMaterialId_Dirt;
            record.materialB = z > 1.5f ? EPlugSurfaceMaterialId_Ice : EPlugSurfaceMaterialId_Rubber;
        }
        scene.zone.ComputeCollisionResponse(buffer);
        ASSERT_EQ(shown.size(), 2u);
        const EPlugSurfaceMaterialId secondA = EPlugSurfaceMaterialId_Dirt;
        const EPlugSurfaceMaterialId secondB = EPlugSurfaceMaterialId_Rubber;
        const CHmsPhysicalContact& second = shown[1];
        EXPECT_EQ(second.self, &scene.sensor.corpus);
        EXPECT_EQ(second.peer, &scene.dynamic.corpus);
        // The records are bound with null trees, so null here means the marker left by the first
        // call was replaced.
        EXPECT_EQ(second.contactTree, nullptr);
        EXPECT_EQ(second.peerCollisionTree, nullptr);
        EXPECT_EQ(second.ownMaterial, sensorDetected ? secondA : secondB);
        EXPECT_EQ(second.peerMaterial, sensorDetected ? secondB : secondA);
        // The same normal is expected for both detection orders: it is not negated when the sensor
        // is side B.
        ExpectSameBits(second.localImpulseNormal, GmVec3{0.0f, 1.0f, 0.0f});
        ExpectSameBits(second.localContactPoint, GmVec3{0.0f, 0.0f, 1.0f});
        ExpectSameBits(second.localRelativeSpeed, GmVec3{-1.0f, 0.0f, 2.0f});
        ExpectSameBits(second.replacement, GmVec3{});
        // The first call left this true, so the flag has to be cleared again for the next record.
        EXPECT_FALSE(second.accepted);
    }
}

}  // namespace collision_response_test
