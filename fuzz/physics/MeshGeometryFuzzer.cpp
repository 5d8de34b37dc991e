/*
 * Decodes the input into vertices, triangles, octree cells and placements, installs them as a mesh
 * and runs collision queries against it. The sphere query runs through both the reference and the
 * optimized routine, and any difference between the two contact lists aborts; the ellipsoid, box
 * and mesh queries are run without checking their contacts. All reads share one cursor, so adding,
 * dropping or moving one shifts the meaning of the bytes after it and calls for the same change in
 * MeshSeed.
 */
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/surface/GmSurfMesh.h"

#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Reads the input front to back; past the end every value is zero.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    u8 Byte()
    {
        // The offset stops at the size, so a short input still yields a complete description
        // padded with zeros.
        return offset_ < size_ ? data_[offset_++] : 0;
    }
    u32 Word()
    {
        u32 word = 0;
        for (u32 i = 0; i < 4; ++i) {
            // The low byte comes first: bytes 01 02 00 00 give 0x0201.
            word |= static_cast<u32>(Byte()) << (8 * i);
        }
        return word;
    }
    // Every bit pattern is accepted, so NaN and infinity can reach the mesh code.
    float Real() { return std::bit_cast<float>(Word()); }
    GmVec3 Vector() { return {Real(), Real(), Real()}; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

bool SameBits(const GmVec3& a, const GmVec3& b)
{
    // Comparing bytes rather than floats makes -0 differ from +0 and lets a NaN match an identical
    // NaN.
    return std::memcmp(&a, &b, sizeof(GmVec3)) == 0;
}

// The optimized query must write what the reference writes, bit for bit.
void CheckSameBuffers(const physics_support::CollisionList& a, const physics_support::CollisionList& b)
{
    // Equal counts are established first, so that indexing both lists with the same i stays in
    // range.
    if (a.GetCurrentCount() != b.GetCurrentCount()) {
        std::abort();
    }
    for (u32 i = 0; i < a.GetCurrentCount(); ++i) {
        const GmCollision& x = a[i];
        const GmCollision& y = b[i];
        if (!SameBits(x.separation, y.separation) || !SameBits(x.impulseNormal, y.impulseNormal)
            || !SameBits(x.contactPoint, y.contactPoint) || !SameBits(x.extraNegated, y.extraNegated)
            || !(x.localMaterialA == y.localMaterialA) || !(x.localMaterialB == y.localMaterialB)
            || x.sphereMergePrimary != y.sphereMergePrimary) {
            std::abort();
        }
    }
}

}  // namespace

// A mesh as an archive may hold it (vertices, triangles with stored planes,
// an octree of raw cells), installed and then queried by every shape.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    // The modulo keeps the mesh small and makes larger bytes wrap: 50 gives 2 vertices.
    const u32 vertexCount = in.Byte() % 48u;
    const u32 triangleCount = in.Byte() % 48u;
    const u32 cellCount = in.Byte() % 96u;
    const bool archived = (in.Byte() & 1u) != 0;

    std::vector<GmVec3> vertices;
    for (u32 i = 0; i < vertexCount; ++i) {
        vertices.push_back(in.Vector());
    }
    std::vector<GmSurfMeshTriangle> triangles;
    for (u32 i = 0; i < triangleCount; ++i) {
        GmSurfMeshTriangle triangle;
        // Indices run up to 49 while there are at most 47 vertices, so references to absent
        // vertices also reach SetGeometry.
        triangle.vertexIndex = {in.Byte() % 50u, in.Byte() % 50u, in.Byte() % 50u};
        triangle.material = GmLocalMaterialIndex::FromIndex(in.Byte());
        triangle.normal = in.Vector();
        triangle.planeDistance = in.Real();
        triangles.push_back(triangle);
    }
    std::vector<SMeshOctreeCell> cells;
    for (u32 i = 0; i < cellCount; ++i) {
        const u32 count = in.Byte();
        const u8 triangle = in.Byte();
        const GmBoxAligned bounds = GmBoxAligned::FromCenterHalfExtents(in.Vector(), in.Vector());
        // This byte also picks the cell type: below 64 it is a triangle index, otherwise the cell
        // is a branch. With at most 47 triangles, values 47 to 63 name one that does not exist.
        SMeshOctreeCell cell = triangle < 64 ? SMeshOctreeCell::Triangle(bounds, triangle) : SMeshOctreeCell::Branch(bounds);
        // The count comes straight from the input, so it need not agree with the cells that
        // follow.
        cell.SetSubtreeEntryCount(count);
        cells.push_back(cell);
    }

    GmSurfMesh mesh;
    const GmSurfMesh::PlaneSource source = archived ? GmSurfMesh::PlaneSource::Archived : GmSurfMesh::PlaneSource::Generated;
    // Geometry that SetGeometry refuses ends the run, as the queries need an installed mesh.
    if (!mesh.SetGeometry(std::move(vertices), std::move(triangles), std::move(cells), source)) {
        return 0;
    }

    const GmIso4 meshAt = physics_support::TurnAboutY(in.Real(), in.Vector());
    const GmIso4 shapeAt = physics_support::TurnAboutY(in.Real(), in.Vector());
    const bool enabled = (in.Byte() & 1u) != 0;
    const LocatedGmSurf located = physics_support::Located(mesh, meshAt, enabled);
    const GmSurfSphere sphere = physics_support::Sphere(in.Real());
    physics_support::CollisionList reference;
    physics_support::CollisionList optimized;
    GmCollision_Sphere_Mesh(physics_support::Located(sphere, shapeAt), located, reference);
    GmCollision_Sphere_Mesh_OptimizedCpu(physics_support::Located(sphere, shapeAt), located, optimized);
    CheckSameBuffers(reference, optimized);

    physics_support::CollisionList others;
    const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid(in.Vector());
    GmCollision_Ellipsoid_Mesh(physics_support::Located(ellipsoid, shapeAt), located, others);
    const GmSurfBox box = physics_support::Box(in.Vector(), in.Vector());
    GmCollision_Box_Mesh(physics_support::Located(box, shapeAt), located, others);
    // The mesh meets itself here, once under each placement.
    GmCollision_Mesh_Mesh(located, physics_support::Located(mesh, shapeAt), others);
    return 0;
}
