/*
 * Caps a polygon's vertex count at the array's size and sends its collisions to the pair table as
 * type Polygon.
 */
#include "engine/physics/surface/GmSurfPolygon.h"

#include "engine/physics/collision/GmSurfPairTable.h"
#include "engine/physics/collision/PrimitivePairQueries.h"

#include <algorithm>

GmSurfPolygon::GmSurfPolygon(u8 count) : vertexCount_(std::min(count, MaxVertexCount)) {}

GmSurfPolygon::~GmSurfPolygon() = default;

// The caller's box keeps its earlier value, so installing a polygon in a CPlugSurfaceGeom leaves
// the bounds unchanged.
void GmSurfPolygon::ComputeBoundingBox(GmBoxAligned&) const {}

int GmSurfPolygon::Collide(const LocatedGmSurf& self, const LocatedGmSurf& other, CGmCollisionBuffer& buffer) const
{
    return CollideByPairTable(EGmSurfType::Polygon, self, other, buffer);
}

void GmSurfPolygon::ComputeNormalFromVertices()
{
    normal = primitive_pair_queries::PolygonNormalOf(vertices.data());
}
