/*
 * Pins down the contact record: its default values, its reset when a buffer hands out used storage
 * again, and what Neg does to each field. The comparisons of vectors go through ExpectSameBits, so
 * the sign of a zero counts as part of the result. The buffer test works on SHmsPhysicalCollision,
 * which carries the bound actors on top of the contact's own fields.
 */
#include "engine/physics/collision/GmCollision.h"

#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/SHmsPhysicalCollision.h"

#include "engine/physics/PhysicsExpectations.h"

#include <gtest/gtest.h>

namespace gm_collision_test {

using physics_test::ExpectSameBits;

TEST(GmCollision, DefaultsAreZeroAndConcrete)
{
    // A const object without an initializer compiles only if the class itself provides its initial
    // values, so this line also guards that.
    const GmCollision contact;
    ExpectSameBits(contact.separation, {});
    ExpectSameBits(contact.extraNegated, {});
    EXPECT_EQ(contact.localMaterialA.Index(), 0);
    EXPECT_EQ(contact.materialB, EPlugSurfaceMaterialId_Concrete);
    EXPECT_FALSE(contact.sphereMergePrimary);
}

// A buffer reuses its storage after a clear: a record appended there must
// start from the defaults, not from what the cleared one held.
TEST(GmCollision, AnAppendOverAClearedRecordStartsFromTheDefaults)
{
    CHmsCollisionBuffer buffer;
    SHmsPhysicalCollision& old = buffer.AddPhysicalCollision();
    // Each field gets a value other than its default, so that anything left over shows up after
    // the reuse.
    old.separation = {1.0f, 2.0f, 3.0f};
    old.impulseNormal = {4.0f, 5.0f, 6.0f};
    old.contactPoint = {7.0f, 8.0f, 9.0f};
    old.extraNegated = {-1.0f, -2.0f, -3.0f};
    old.localMaterialA = GmLocalMaterialIndex::FromIndex(3);
    old.localMaterialB = GmLocalMaterialIndex::FromIndex(4);
    old.materialA = EPlugSurfaceMaterialId_Grass;
    old.materialB = EPlugSurfaceMaterialId_Ice;
    old.sphereMergePrimary = true;
    // The buffer's address merely serves as a non-null pointer; the test itself never follows it,
    // it only checks that the fresh record holds null again.
    old.BindCollisionActors(reinterpret_cast<CHmsCorpus*>(&buffer), reinterpret_cast<CPlugTree*>(&buffer),
                            reinterpret_cast<CHmsCorpus*>(&buffer), reinterpret_cast<CPlugTree*>(&buffer),
                            reinterpret_cast<const CHmsItem::SHmsCollisionGroupPair*>(&buffer));
    const SHmsPhysicalCollision* storage = &old;
    buffer.Clear();

    const SHmsPhysicalCollision& fresh = buffer.AddPhysicalCollision();
    // Without this the test could pass on untouched memory: the defaults prove something only if
    // the record lies where the old one was.
    ASSERT_EQ(&fresh, storage);
    ExpectSameBits(fresh.separation, {});
    ExpectSameBits(fresh.impulseNormal, {});
    ExpectSameBits(fresh.contactPoint, {});
    ExpectSameBits(fresh.extraNegated, {});
    EXPECT_EQ(fresh.localMaterialA.Index(), 0);
    EXPECT_EQ(fresh.localMaterialB.Index(), 0);
    EXPECT_EQ(fresh.materialA, EPlugSurfaceMaterialId_Concrete);
    EXPECT_EQ(fresh.materialB, EPlugSurfaceMaterialId_Concrete);
    EXPECT_FALSE(fresh.sphereMergePrimary);
    EXPECT_EQ(fresh.CorpusA(), nullptr);
    EXPECT_EQ(fresh.TreeA(), nullptr);
    EXPECT_EQ(fresh.CorpusB(), nullptr);
    EXPECT_EQ(fresh.TreeB(), nullptr);
    EXPECT_EQ(fresh.CollisionGroupPair(), nullptr);
}

// Neg swaps the roles of A and B: the three directions are negated and the materials change sides,
// while the contact point and the merge flag stay as they are.
TEST(GmCollision, NegTurnsTheContactAround)
{
    GmCollision contact;
    contact.separation = {1.0f, -2.0f, 0.0f};
    // Holds zeros of both signs. Negating by subtraction from zero would turn 0.0 into 0.0 and not
    // -0.0, and the bit comparison below would catch it.
    contact.impulseNormal = {0.0f, 1.0f, -0.0f};
    contact.contactPoint = {3.0f, 4.0f, 5.0f};
    contact.extraNegated = {0.5f, 0.0f, -0.5f};
    contact.localMaterialA = GmLocalMaterialIndex::FromIndex(1);
    contact.localMaterialB = GmLocalMaterialIndex::FromIndex(2);
    contact.materialA = EPlugSurfaceMaterialId_Grass;
    contact.materialB = EPlugSurfaceMaterialId_Ice;
    contact.sphereMergePrimary = true;
    contact.Neg();
    // Zeros flip their sign too.
    ExpectSameBits(contact.separation, {-1.0f, 2.0f, -0.0f});
    ExpectSameBits(contact.impulseNormal, {-0.0f, -1.0f, 0.0f});
    ExpectSameBits(contact.extraNegated, {-0.5f, -0.0f, 0.5f});
    ExpectSameBits(contact.contactPoint, {3.0f, 4.0f, 5.0f});
    EXPECT_EQ(contact.localMaterialA.Index(), 2);
    EXPECT_EQ(contact.localMaterialB.Index(), 1);
    EXPECT_EQ(contact.materialA, EPlugSurfaceMaterialId_Ice);
    EXPECT_EQ(contact.materialB, EPlugSurfaceMaterialId_Grass);
    EXPECT_TRUE(contact.sphereMergePrimary);
}

}  // namespace gm_collision_test
