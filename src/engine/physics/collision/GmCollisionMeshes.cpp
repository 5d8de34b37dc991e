/*
 * Answers sphere, ellipsoid and box queries against a mesh by handing them to the shared mesh
 * queries. The shape is first expressed in the mesh's frame with FrameInto, so the octree can be
 * used as stored, and the mesh's transform goes along for the way back. The test that decides
 * whether a cell is entered is a template argument, and it is all that separates the plain
 * routines from the OptimizedCpu ones.
 */
#include "engine/physics/collision/GmCollisionBufferSink.h"
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/collision/MeshCollisionQueries.h"
#include "engine/physics/collision/MeshPairQueries.h"

#include <cmath>

namespace gm_collision_meshes_detail {

// The optimized path's own copy of the box test: z, y, x, apart when the
// extents fall short of the centre distance.
struct CellMeetsQueryInline {
    // Boxes that just touch count as meeting: half extents 1 and 2 with centres 3 apart give 3 <
    // 3, which is false, while centres 3.5 apart separate them. Since each comparison is negated,
    // a NaN also counts as meeting, so such a cell is not skipped.
    bool operator()(const GmBoxAligned& query, const GmBoxAligned& cell) const
    {
        return !(cell.halfExtents.z + query.halfExtents.z < std::fabs(cell.center.z - query.center.z))
               && !(cell.halfExtents.y + query.halfExtents.y < std::fabs(cell.center.y - query.center.y))
               && !(cell.halfExtents.x + query.halfExtents.x < std::fabs(cell.center.x - query.center.x));
    }
};

// The mesh's transform takes the contacts back, even when the mesh is not
// enabled.
template <typename CellOverlap>
int SphereAgainstMesh(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh, CellOverlap overlaps,
                      CGmCollisionBuffer& buffer)
{
    GmCollisionBufferSink sink{buffer};
    return mesh_pair_queries::CollideSphereMesh(sphere.FrameInto(mesh), sphere.SphereRadius(), sphere.LocalMaterial(),
                                                GmSurfMeshView{mesh.Mesh()}, mesh.Iso(), overlaps, sink);
}

// Works as SphereAgainstMesh does, but passes three radii instead of one.
template <typename CellOverlap>
int EllipsoidAgainstMesh(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh, CellOverlap overlaps,
                         CGmCollisionBuffer& buffer)
{
    GmCollisionBufferSink sink{buffer};
    return mesh_pair_queries::CollideEllipsoidMesh(ellipsoid.FrameInto(mesh), ellipsoid.EllipsoidRadii(),
                                                   ellipsoid.LocalMaterial(), GmSurfMeshView{mesh.Mesh()}, mesh.Iso(),
                                                   overlaps, sink);
}

}  // namespace gm_collision_meshes_detail

int GmCollision_Sphere_Mesh(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh, CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_meshes_detail;
    return SphereAgainstMesh(sphere, mesh, mesh_pair_queries::BoxesMeet{}, buffer);
}

// Differs from GmCollision_Sphere_Mesh only in the functor passed, so a difference in contacts
// between the two can come only from the cell test.
int GmCollision_Sphere_Mesh_OptimizedCpu(const LocatedGmSurf& sphere, const LocatedGmSurf& mesh,
                                         CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_meshes_detail;
    return SphereAgainstMesh(sphere, mesh, CellMeetsQueryInline{}, buffer);
}

int GmCollision_Ellipsoid_Mesh(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh, CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_meshes_detail;
    return EllipsoidAgainstMesh(ellipsoid, mesh, mesh_pair_queries::BoxesMeet{}, buffer);
}

int GmCollision_Ellipsoid_Mesh_OptimizedCpu(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh,
                                            CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_meshes_detail;
    return EllipsoidAgainstMesh(ellipsoid, mesh, CellMeetsQueryInline{}, buffer);
}

int GmCollision_Box_Mesh(const LocatedGmSurf& box, const LocatedGmSurf& mesh, CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_meshes_detail;
    GmCollisionBufferSink sink{buffer};
    // The box's centre is passed beside its frame because the two are separate: the centre is
    // given in the box's own coordinates.
    return mesh_pair_queries::CollideBoxMesh(box.FrameInto(mesh), box.BoxCenter(), box.BoxHalfExtents(),
                                             box.LocalMaterial(), GmSurfMeshView{mesh.Mesh()}, mesh.Iso(),
                                             mesh_pair_queries::BoxesMeet{}, sink);
}
