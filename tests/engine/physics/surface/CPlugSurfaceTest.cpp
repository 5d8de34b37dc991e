/*
 * Exercises the surface node, which joins one geometry node to a table of material slots. Most
 * cases wrap a copied shape in a surface, fill the slots with library defaults and then look at
 * the table, the box taken from the shape, or the contacts a located pair appends to a collision
 * list. A slot index travels from the shape into the contact and is resolved through the table of
 * the surface on that side. The last case feeds the same placements to both collision entries and
 * compares their lists contact by contact.
 */
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/physics/surface/CPlugSurfaceMaterialLibrary.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "engine/rendering/material/CPlugMaterial.h"

#include "engine/physics/PhysicsExpectations.h"
#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>

namespace c_plug_surface_test {

using physics_support::CollisionList;
using physics_test::ExpectSameBits;
using physics_test::ExpectSameContact;

// Copies the shape to the heap, so a temporary may be passed in. The local geometry reference ends
// on return, which leaves the surface's own hold on the node to keep the shape alive.
template <typename Shape>
CMwNodRef<CPlugSurface> SurfaceOf(const Shape& shape)
{
    CMwNodRef<CPlugSurfaceGeom> geometry = MakeMwNod<CPlugSurfaceGeom>();
    geometry->SetGmSurf(std::make_unique<Shape>(shape));
    CMwNodRef<CPlugSurface> surface = MakeMwNod<CPlugSurface>();
    surface->SetGeometry(geometry.Get());
    return surface;
}

// Sizes the table first, because a write past its end is refused, then fills slots in list order:
// {Grass, Asphalt} puts Grass in slot 0 and Asphalt in slot 1. A failed ASSERT leaves this helper
// but not the calling test.
void AttachDefaults(CPlugSurface& surface, std::initializer_list<EPlugSurfaceMaterialId> ids)
{
    ASSERT_EQ(surface.SetMaterialCount(static_cast<u32>(ids.size())), 1);
    u32 slot = 0;
    for (EPlugSurfaceMaterialId id : ids) {
        surface.SetMaterialAt(slot++, PlugSurfaceMaterials().Default(id));
    }
}

TEST(CPlugSurface, NewContactsGetTheSurfaceMaterialsOfTheirSlots)
{
    const GmIso4 at = physics_support::Identity();
    // Two unit spheres with centres 1.5 apart overlap by 0.5, enough for one contact.
    const GmIso4 beside = physics_support::Translation(1.5f, 0.0f, 0.0f);
    // The sphere on side A carries slot 1 and the one on side B slot 0, so the tables resolve to
    // Asphalt and Ice. Giving A two slots shows that the shape's index is used and not simply the
    // first entry.
    CMwNodRef<CPlugSurface> a = SurfaceOf(physics_support::Sphere(1.0f, 1));
    CMwNodRef<CPlugSurface> b = SurfaceOf(physics_support::Sphere(1.0f, 0));
    AttachDefaults(*a, {EPlugSurfaceMaterialId_Grass, EPlugSurfaceMaterialId_Asphalt});
    AttachDefaults(*b, {EPlugSurfaceMaterialId_Ice});

    CollisionList buffer;
    // A contact already in the list must survive the call. Its slot index 0 would turn Wood into
    // Grass if stamping started at the head of the buffer instead of at the first new contact.
    GmCollision& earlier = buffer.AddCollision();
    earlier.materialA = EPlugSurfaceMaterialId_Wood;
    earlier.localMaterialA = GmLocalMaterialIndex::FromIndex(0);

    EXPECT_EQ(CPlugSurface::ComputeCollision(SPlugSurfaceLocatedPair(*a, at, *b, beside), buffer), 1);
    ASSERT_EQ(buffer.GetCurrentCount(), 2u);
    EXPECT_EQ(buffer[0].materialA, EPlugSurfaceMaterialId_Wood);
    // Side B of the earlier contact was never set here, so it still shows the value it was added
    // with.
    EXPECT_EQ(buffer[0].materialB, EPlugSurfaceMaterialId_Concrete);
    EXPECT_EQ(buffer[1].materialA, EPlugSurfaceMaterialId_Asphalt);
    EXPECT_EQ(buffer[1].materialB, EPlugSurfaceMaterialId_Ice);
}

TEST(CPlugSurface, SlotsAFileLeftMissingOrEmptyStampConcrete)
{
    CMwNodRef<CPlugSurface> surface = MakeMwNod<CPlugSurface>();
    EXPECT_EQ(surface->SurfaceMaterialIdFromLocalIndex(GmLocalMaterialIndex::FromIndex(0)),
              EPlugSurfaceMaterialId_Concrete);
    // Turbo goes into slot 0 only to be lost: setting the count to 3 empties the old slot too, so
    // index 0 is expected to give Concrete afterwards.
    AttachDefaults(*surface, {EPlugSurfaceMaterialId_Turbo});
    ASSERT_EQ(surface->SetMaterialCount(3), 1);
    surface->SetMaterialAt(1, PlugSurfaceMaterials().Default(EPlugSurfaceMaterialId_Dirt));
    // A material whose id came unclamped from a file keeps it.
    CMwNodRef<CPlugMaterial> odd = MakeMwNod<CPlugMaterial>();
    odd->SetSurfaceMaterialId(static_cast<EPlugSurfaceMaterialId>(127));
    surface->SetMaterialAt(2, odd.Get());
    // Covers an emptied slot, two filled ones, the index just past a table of three, and the
    // largest u16 value. Both out-of-range indices fall back to Concrete instead of reading
    // outside the table.
    const struct {
        u16 index;
        EPlugSurfaceMaterialId expected;
    } cases[] = {{0, EPlugSurfaceMaterialId_Concrete},
                 {1, EPlugSurfaceMaterialId_Dirt},
                 {2, static_cast<EPlugSurfaceMaterialId>(127)},
                 {3, EPlugSurfaceMaterialId_Concrete},
                 {0xFFFF, EPlugSurfaceMaterialId_Concrete}};
    for (const auto& c : cases) {
        EXPECT_EQ(surface->SurfaceMaterialIdFromLocalIndex(GmLocalMaterialIndex::FromIndex(c.index)), c.expected)
            << c.index;
    }
}

// Follows one table from empty to one slot, two slots and back to empty. The single-material query
// answers only in the one-slot state here, and gives null for the other sizes tried.
TEST(CPlugSurface, MaterialTableOperations)
{
    CMwNodRef<CPlugSurface> surface = MakeMwNod<CPlugSurface>();
    CPlugMaterial* grass = PlugSurfaceMaterials().Default(EPlugSurfaceMaterialId_Grass);
    EXPECT_EQ(surface->SingleMaterial(), nullptr);
    surface->AttachSingleMaterial(grass);
    EXPECT_EQ(surface->MaterialCount(), 1u);
    EXPECT_EQ(surface->SingleMaterial(), grass);
    // Growing from one slot to two does not keep the grass entry, so callers must refill the table
    // after each count change.
    ASSERT_EQ(surface->SetMaterialCount(2), 1);
    EXPECT_EQ(surface->MaterialAt(0), nullptr);
    EXPECT_EQ(surface->SingleMaterial(), nullptr);
    // With two slots the valid indices are 0 and 1; index 2 is refused with 0 and does not grow
    // the table.
    EXPECT_EQ(surface->SetMaterialAt(2, grass), 0);
    surface->ClearMaterials();
    EXPECT_EQ(surface->MaterialCount(), 0u);
}

// Separates three states: no geometry node, a node without a shape, and a node with a shape. Only
// the last may append static records.
TEST(CPlugSurface, StaticRecordsNeedAGeometryBox)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CMwNodRef<CPlugSurface> none = MakeMwNod<CPlugSurface>();
    EXPECT_EQ(none->AllowsStaticCollisionRecordAppend(), 0);

    CMwNodRef<CPlugSurface> empty = MakeMwNod<CPlugSurface>();
    CMwNodRef<CPlugSurfaceGeom> geometry = MakeMwNod<CPlugSurfaceGeom>();
    empty->SetGeometry(geometry.Get());
    // Half extents of -1 mark a box that holds nothing, which differs from a zero-sized box at a
    // point.
    ExpectSameBits(empty->GeomBox().halfExtents, {-1.0f, -1.0f, -1.0f});
    EXPECT_EQ(empty->AllowsStaticCollisionRecordAppend(), 0);
    EXPECT_EQ(empty->UsesSphereContactBuffer(), 0);

    EXPECT_EQ(SurfaceOf(physics_support::Sphere(0.5f))->AllowsStaticCollisionRecordAppend(), 1);
    EXPECT_EQ(SurfaceOf(physics_support::Sphere(0.5f))->UsesSphereContactBuffer(), 1);
    // A NaN half extent compares false with any number, yet the append is still allowed. The
    // emptiness check must therefore look for a negative extent and not demand a proven
    // non-negative one.
    EXPECT_EQ(SurfaceOf(physics_support::Box({}, {nan, 1.0f, 1.0f}))->AllowsStaticCollisionRecordAppend(), 1);
    EXPECT_EQ(SurfaceOf(physics_support::Box({}, {1.0f, 1.0f, 1.0f}))->UsesSphereContactBuffer(), 0);
}

// A surface without a geometry node must make the call return 0 before any shape is read. All
// three calls share one list, so the final count shows that none of them added a contact.
TEST(CPlugSurface, AMissingShapeOnEitherSideGivesNothing)
{
    const GmIso4 at = physics_support::Identity();
    CMwNodRef<CPlugSurface> sphere = SurfaceOf(physics_support::Sphere(1.0f));
    CMwNodRef<CPlugSurface> bare = MakeMwNod<CPlugSurface>();
    CollisionList buffer;
    EXPECT_EQ(CPlugSurface::ComputeCollision(SPlugSurfaceLocatedPair(*sphere, at, *bare, at), buffer), 0);
    EXPECT_EQ(CPlugSurface::ComputeCollision(SPlugSurfaceLocatedPair(*bare, at, *sphere, at), buffer), 0);
    EXPECT_EQ(CPlugSurface::ComputeCollisionOptimizedCpu(SPlugSurfaceLocatedPair(*bare, at, *sphere, at), buffer), 0);
    EXPECT_EQ(buffer.GetCurrentCount(), 0u);
}

TEST(CPlugSurface, CloneMeshSurfaceCopiesTheMeshAndSharesTheMaterials)
{
    // Only a mesh can be cloned this way; a sphere, or a surface with no geometry, yields an empty
    // reference.
    EXPECT_FALSE(SurfaceOf(physics_support::Sphere(1.0f))->CloneMeshSurface());
    EXPECT_FALSE(MakeMwNod<CPlugSurface>()->CloneMeshSurface());

    CMwNodRef<CPlugSurface> source = SurfaceOf(physics_support::FlatGrid(2, 2, 1.0f, 0.5f));
    source->GeometryNode()->SetHasDefaultData(false);
    // Slot 3 lies outside the two-slot table on purpose of nothing more than copying: the clone
    // must carry the index over as it is, without resolving it.
    source->GeometryNode()->Surface()->material = GmLocalMaterialIndex::FromIndex(3);
    AttachDefaults(*source, {EPlugSurfaceMaterialId_Metal, EPlugSurfaceMaterialId_Snow});
    CPlugMaterial* metal = source->MaterialAt(0);
    // Taken after the table is filled, so the later difference counts just the reference held by
    // the clone's slot.
    const u32 referencesBefore = metal->RefCount();

    CMwNodRef<CPlugSurface> clone = source->CloneMeshSurface();
    ASSERT_TRUE(clone);
    // The returned reference is the sole owner, so resetting it further down destroys the clone.
    EXPECT_EQ(clone->RefCount(), 1u);
    EXPECT_NE(clone->GeometryNode(), source->GeometryNode());
    EXPECT_FALSE(clone->GeometryNode()->HasDefaultData());
    EXPECT_EQ(clone->Geometry()->material.Index(), 3);
    EXPECT_EQ(clone->MaterialAt(0), metal);
    EXPECT_EQ(metal->RefCount(), referencesBefore + 1);
    ExpectSameBits(clone->GeomBox(), source->GeomBox());

    // The grid lies at y 0.5, above the threshold 0, so the clone's vertices rise to 1.5. The
    // source staying at 0.5 proves that the vertex data is not shared.
    clone->TranslateMeshVerticesAbove(0.0f, 1.0f);
    // The downcasts hold because the source was built from a mesh and the clone succeeded, which
    // it does only for meshes.
    const auto& sourceMesh = static_cast<const GmSurfMesh&>(*source->Geometry());
    const auto& cloneMesh = static_cast<const GmSurfMesh&>(*clone->Geometry());
    EXPECT_EQ(sourceMesh.Vertex(0).y, 0.5f);
    EXPECT_EQ(cloneMesh.Vertex(0).y, 1.5f);
    EXPECT_EQ(clone->GeomBox().center.y, 1.5f);
    EXPECT_EQ(source->GeomBox().center.y, 0.5f);
    // Assigning an empty reference releases the clone, and its material slot must give back the
    // one reference it took.
    clone = {};
    EXPECT_EQ(metal->RefCount(), referencesBefore);
}

// The mesh-only calls must be harmless on a sphere. The threshold -10 lies below the whole sphere,
// so a wrongly applied lift of 5 or shift of 3 would show in the bounds.
TEST(CPlugSurfaceGeom, MeshOperationsLeaveOtherShapesAlone)
{
    CMwNodRef<CPlugSurface> surface = SurfaceOf(physics_support::Sphere(2.0f));
    CPlugSurfaceGeom& geometry = *surface->GeometryNode();
    surface->TranslateMeshVerticesAbove(-10.0f, 5.0f);
    geometry.TransformByNOMat(physics_support::Translation(3.0f, 0.0f, 0.0f));
    ExpectSameBits(geometry.Bounds(), GmBoxAligned::FromCenterHalfExtents({}, {2.0f, 2.0f, 2.0f}));

    geometry.SetId(CMwId::CreateFromLocalName("Kept"));
    geometry.SetHasDefaultData(false);
    // Drops the shape, raises the default flag and resets the bounds to the empty box, but leaves
    // the id alone.
    geometry.CreateDefaultData();
    EXPECT_EQ(geometry.Surface(), nullptr);
    EXPECT_TRUE(geometry.HasDefaultData());
    ExpectSameBits(geometry.Bounds(), GmBoxAligned::FromCenterHalfExtents({}, {-1.0f, -1.0f, -1.0f}));
    EXPECT_EQ(geometry.Id(), CMwId::CreateFromLocalName("Kept"));
    // Setting no shape leaves the bounds.
    geometry.SetGmSurf(std::make_unique<GmSurfSphere>(physics_support::Sphere(1.0f)));
    geometry.SetGmSurf(nullptr);
    ExpectSameBits(geometry.Bounds(), GmBoxAligned::FromCenterHalfExtents({}, {1.0f, 1.0f, 1.0f}));
}

// The optimized entry answers exactly as the reference one.
TEST(CPlugSurface, OptimizedEntryMatchesTheReference)
{
    CMwNodRef<CPlugSurface> ground = SurfaceOf(physics_support::RippledGrid(12, 12, 1.0f, 7));
    AttachDefaults(*ground, {EPlugSurfaceMaterialId_Asphalt, EPlugSurfaceMaterialId_Dirt,
                             EPlugSurfaceMaterialId_Grass});
    CMwNodRef<CPlugSurface> wheel = SurfaceOf(physics_support::Sphere(0.6f));
    AttachDefaults(*wheel, {EPlugSurfaceMaterialId_Rubber});
    CMwNodRef<CPlugSurface> body = SurfaceOf(physics_support::Ellipsoid({0.9f, 0.4f, 1.7f}));
    // Turning and shifting the ground keeps its transform from being identity, so a mix-up between
    // local and world space would change the contacts.
    const GmIso4 groundAt = physics_support::TurnAboutY(0.3f, {-1.0f, 0.2f, 0.5f});

    // The fixed seed repeats the same generator output on every run, which lets a failing
    // placement be reproduced with the same toolchain.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(0.0f, 11.0f);
    // At the top of the range the wheel's lowest point is 0.9 - 0.6 = 0.3, just over the ground's
    // origin height of 0.2; at the bottom its centre is already below that height.
    std::uniform_real_distribution<float> height(-0.3f, 0.9f);
    u32 contacts = 0;
    for (int i = 0; i < 300; ++i) {
        // The horizontal range doubles as the turn angle in radians, so 0 to 11 covers more than
        // one full turn.
        const GmIso4 at = physics_support::TurnAboutY(across(random), {across(random), height(random), across(random)});
        for (const CPlugSurface* moving : {wheel.Get(), body.Get()}) {
            const SPlugSurfaceLocatedPair pair(*moving, at, *ground, groundAt);
            CollisionList reference;
            CollisionList optimized;
            const int referenceResult = CPlugSurface::ComputeCollision(pair, reference);
            ASSERT_EQ(CPlugSurface::ComputeCollisionOptimizedCpu(pair, optimized), referenceResult);
            // Must stop the test on a mismatch, since the loop below indexes both lists by the
            // reference count.
            ASSERT_EQ(optimized.GetCurrentCount(), reference.GetCurrentCount());
            for (u32 k = 0; k < reference.GetCurrentCount(); ++k) {
                ExpectSameContact(optimized[k], reference[k]);
            }
            contacts += reference.GetCurrentCount();
        }
    }
    // Two empty lists also match, so this makes sure the comparison met a useful number of
    // contacts.
    EXPECT_GT(contacts, 100u);
}

}  // namespace c_plug_surface_test
