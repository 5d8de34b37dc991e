#include "engine/physics/collision/GmCollision.h"

#include "engine/physics/PhysicsExpectations.h"

#include <gtest/gtest.h>

namespace gm_collision_test {

using physics_test::ExpectSameBits;

TEST(GmCollision, DefaultsAreZeroAndConcrete)
{
    const GmCollision contact;
    ExpectSameBits(contact.separation, {});
    ExpectSameBits(contact.extraNegated, {});
    EXPECT_EQ(contact.localMaterialA.Index(), 0);
    EXPECT_EQ(contact.materialB, EPlugSurfaceMaterialId_Concrete);
    EXPECT_FALSE(contact.sphereMergePrimary);
}

TEST(GmCollision, NegTurnsTheContactAround)
{
    GmCollision contact;
    contact.separation = {1.0f, -2.0f, 0.0f};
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
