/*
 * Checks the values a physical object starts with and the inertia it computes for a box, a sphere
 * and a bounds tree. The stored matrix is an inverse, so a larger mass or size gives smaller
 * entries. Bits compares exact float patterns where a tolerance would hide a change in rounding.
 */
#include "engine/rendering/CPlugVisualIndexedTriangles.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugPhysicalObject.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

namespace c_plug_physical_object_test {

using gm_test::Bits;

TEST(CPlugPhysicalObject, DefaultsAreTheSolidDefaultsWithAUnitSphereInertia)
{
    const CPlugPhysicalObject physical;
    const CPlugPhysicalParameters& p = physical.Parameters();
    EXPECT_EQ(p.mass, 1.0f);
    EXPECT_EQ(Bits(p.linearFluidFriction), 0x3DCCCCCDu);
    EXPECT_EQ(Bits(p.physicalResponseCoefA), 0x3E99999Au);
    EXPECT_EQ(Bits(p.physicalResponseCoefB), 0x3E99999Au);
    EXPECT_EQ(p.vehicleContactFeedbackScale, 1.0f);
    // 3 / (4 pi): 0.23873241.
    EXPECT_EQ(Bits(p.impulseInertia.basisX.x), 0x3E747645u);
    EXPECT_EQ(Bits(p.impulseInertia.basisY.y), 0x3E747645u);
    EXPECT_EQ(Bits(p.impulseInertia.basisZ.z), 0x3E747645u);
    EXPECT_EQ(Bits(p.impulseInertia.basisX.y), 0u);
    EXPECT_EQ(physical.BoundsTree(), nullptr);
}

TEST(CPlugPhysicalObject, BoxInertia)
{
    CPlugPhysicalObject physical;
    // Half extents of 1 make a cube with edges of 2, so each diagonal entry is 12 / (2 * (4 + 4))
    // = 0.75.
    physical.SetInertiaMatrixBox(2.0f, {1.0f, 1.0f, 1.0f});
    // A reference, so it also shows the result of the second call below.
    const GmMat3& inertia = physical.Parameters().impulseInertia;
    EXPECT_EQ(inertia.basisX.x, 0.75f);
    EXPECT_EQ(inertia.basisY.y, 0.75f);
    EXPECT_EQ(inertia.basisZ.z, 0.75f);
    EXPECT_EQ(inertia.basisY.x, 0.0f);

    // Half extents (1, 2, 3), mass 1: 12 / (16 + 36), 12 / (36 + 4), 12 / (4 + 16).
    physical.SetInertiaMatrixBox(1.0f, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(Bits(inertia.basisX.x), Bits(12.0f / 52.0f));
    EXPECT_EQ(Bits(inertia.basisY.y), Bits(12.0f / 40.0f));
    EXPECT_EQ(Bits(inertia.basisZ.z), Bits(12.0f / 20.0f));
}

TEST(CPlugPhysicalObject, SphereInertiaUsesTheStoredMass)
{
    CPlugPhysicalObject physical;
    // Stored first, because the sphere call takes only a radius.
    physical.Parameters().mass = 4.0f;
    physical.SetInertiaMatrixSphere(2.0f);
    // Radius 2 gives k = 3 / (2 * 50.27), about 0.0298, and the mass of 4 brings the entry to
    // about 0.0075.
    const float k = 3.0f / (2.0f * (((4.0f * 3.1415927f) * 2.0f) * 2.0f));
    EXPECT_EQ(Bits(physical.Parameters().impulseInertia.basisY.y), Bits((1.0f * k) * (1.0f / 4.0f)));
}

TEST(CPlugPhysicalObject, CentreAndInertiaFromTheBoundsTree)
{
    CPlugPhysicalObject physical;
    physical.Parameters().localCenterOfMass = {5.0f, 5.0f, 5.0f};
    // With no tree bound, the centre returns to the origin and the inertia has the default's bits,
    // although the mass passed is 2.
    physical.ComputeComPosAndInertiaMatrix(2.0f, 1);
    EXPECT_EQ(physical.Parameters().localCenterOfMass.x, 0.0f);
    EXPECT_EQ(Bits(physical.Parameters().impulseInertia.basisX.x), 0x3E747645u);

    // The tree's box comes from its visual's.
    CPlugTree tree;
    const CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeMwNod<CPlugVisualIndexedTriangles>();
    visual->SetBoundingBox(GmBoxAligned::FromCenterHalfExtents({0.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f}));
    tree.SetVisual(visual.Get(), nullptr, nullptr, 0);
    physical.BindBoundsTree(&tree);
    // The centre of the box becomes the centre of mass, and half extents of 1 with mass 2 give
    // 0.75 again.
    physical.ComputeComPosAndInertiaMatrix(2.0f, 0);
    EXPECT_EQ(physical.Parameters().localCenterOfMass.y, 0.5f);
    EXPECT_EQ(physical.Parameters().impulseInertia.basisZ.z, 0.75f);
}

}  // namespace c_plug_physical_object_test
