#include "engine/physics/surface/GmSurfPolygon.h"

#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/GmSurfPairTable.h"

#include <algorithm>

GmSurfPolygon::GmSurfPolygon(u8 count) : vertexCount_(std::min(count, MaxVertexCount)) {}

GmSurfPolygon::~GmSurfPolygon() = default;

void GmSurfPolygon::ComputeBoundingBox(GmBoxAligned&) const {}

int GmSurfPolygon::Collide(const LocatedGmSurf& self, const LocatedGmSurf& other, CGmCollisionBuffer& buffer) const
{
    return CollideByPairTable(EGmSurfType::Polygon, self, other, buffer);
}

void GmSurfPolygon::ComputeNormalFromVertices()
{
    const GmVec3 e1 = GmMath::Subtract(vertices[1], vertices[0]);
    const GmVec3 e2 = GmMath::Subtract(vertices[2], vertices[0]);
    const GmVec3 n = GmMath::Cross(e1, e2);
    const float lengthSquared = n.LengthSquaredForCollision();
    if (!(PhysicsTolerance::SurfaceDirectionLengthSquared <= lengthSquared)) {
        normal = {1.0f, 0.0f, 0.0f};
        return;
    }
    normal = n.ScaleForCollision(1.0f / CIsqrt(lengthSquared));
}
