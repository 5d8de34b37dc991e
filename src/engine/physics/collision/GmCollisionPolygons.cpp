/*
 * Adapts sphere and ellipsoid queries against a polygon to the primitive pair queries. Transforms
 * are passed as pointers, so that a disabled shape can be told from an enabled one.
 */
#include "engine/physics/collision/GmCollisionBufferSink.h"
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/collision/PrimitivePairQueries.h"

namespace gm_collision_polygons_detail {

// Borrows the polygon's vertex array rather than copying it, so the result is valid only while the
// polygon lives and its vertices are not resized.
primitive_pair_queries::PolygonShape<GmLocalMaterialIndex> ShapeOf(const GmSurfPolygon& polygon)
{
    return {polygon.vertices.data(), polygon.VertexCount(), polygon.normal, polygon.backSide, polygon.material};
}

// Gives null for a disabled shape. Otherwise the pointer refers to the shape's own transform and
// must not be kept beyond it.
const GmIso4* IsoOf(const LocatedGmSurf& shape)
{
    return shape.enabled ? &shape.Iso() : nullptr;
}

}  // namespace gm_collision_polygons_detail

int GmCollision_Sphere_Polygon(const LocatedGmSurf& sphere, const LocatedGmSurf& polygon, CGmCollisionBuffer& buffer)
{
    namespace d = gm_collision_polygons_detail;
    GmCollisionBufferSink sink{buffer};
    return primitive_pair_queries::CollideSpherePolygon(d::IsoOf(sphere), sphere.SphereRadius(), sphere.LocalMaterial(),
                                                        d::IsoOf(polygon), d::ShapeOf(polygon.Polygon()), sink);
}

int GmCollision_Ellipsoid_Polygon(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& polygon,
                                  CGmCollisionBuffer& buffer)
{
    namespace d = gm_collision_polygons_detail;
    GmCollisionBufferSink sink{buffer};
    return primitive_pair_queries::CollideEllipsoidPolygon(d::IsoOf(ellipsoid), ellipsoid.EllipsoidRadii(),
                                                           ellipsoid.LocalMaterial(), d::IsoOf(polygon),
                                                           d::ShapeOf(polygon.Polygon()), sink);
}
