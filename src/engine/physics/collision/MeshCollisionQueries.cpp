#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/MeshCollisionQueries.h"

int SSphereMeshCollide::CollideTriangle(const GmVec3& v0, const GmVec3& v1, const GmVec3& v2) const
{
    const GmVec3& c = sphereCenterMesh;
    const GmVec3& n = triangleNormal;
    const float r = radius;
    const float h = c.SubtractForCollision(v0).Dot(n);
    if (r < h || h < 0.0f) {
        return 0;
    }
    const float reach = CIsqrt(r * r - h * h);
    const GmVec3 q = c.AddForCollision(n.ScaleForCollision(-h));

    const GmVec3* corners[3] = {&v0, &v1, &v2};
    for (u32 i = 0; i < 3; ++i) {
        const GmVec3& vi = *corners[i];
        const GmVec3& vj = *corners[i == 2 ? 0 : i + 1];
        const GmVec3 dir = vj.SubtractForCollision(vi).NormalizeForCollision(
            PhysicsTolerance::SurfaceDirectionLengthSquared);
        const GmVec3 m = dir.Cross(n);
        const GmVec3 fromVi = q.SubtractForCollision(vi);
        const float s = fromVi.Dot(m);
        if (reach < s) {
            return 0;
        }
        if (s > 0.0f) {
            if (fromVi.Dot(dir) < 0.0f) {
                return EmitFeatureCollision(vi, PhysicsTolerance::SurfaceDirectionLengthSquared, true);
            }
            if (!(0.0f < q.SubtractForCollision(vj).Dot(dir))) {
                return EmitFeatureCollision(q.AddForCollision(m.ScaleForCollision(-s)),
                                            PhysicsTolerance::CollisionDistance, false);
            }
            return EmitEndpointBCollision(vj, PhysicsTolerance::SurfaceDirectionLengthSquared);
        }
    }
    if (!(h > 0.0f)) {
        return 0;
    }
    GmCollision& contact = buffer.AddCollision();
    contact.impulseNormal = n;
    contact.separation = n.ScaleForCollision(h - r);
    contact.contactPoint = q;
    contact.localMaterialA = materialA;
    contact.localMaterialB = triangleMaterial;
    contact.sphereMergePrimary = true;
    contact.extraNegated = n;
    return 1;
}

int SSphereMeshCollide::EmitFeatureCollision(const GmVec3& f, float minimumDistanceSquared, bool radiusCheck) const
{
    const GmVec3 g = sphereCenterMesh.SubtractForCollision(f);
    const float q2 = g.Dot(g);
    if ((radiusCheck && radius * radius < q2) || !(minimumDistanceSquared < q2)) {
        return 0;
    }
    AppendFeature(g, CIsqrt(q2), f);
    return 1;
}

int SSphereMeshCollide::EmitEndpointBCollision(const GmVec3& f, float minimumDistance) const
{
    const GmVec3 g = sphereCenterMesh.SubtractForCollision(f);
    const float distance = CIsqrt(g.Dot(g));
    if (radius * radius < distance || !(minimumDistance < distance)) {
        return 0;
    }
    AppendFeature(g, CIsqrt(distance), f);
    return 1;
}

void SSphereMeshCollide::AppendFeature(const GmVec3& g, float length, const GmVec3& contactPoint) const
{
    const float k = 1.0f / length;
    const float p = (length - radius) * k;
    const GmVec3 normal{g.x * k, g.y * k, g.z * k};
    const GmVec3 penetration{g.x * p, g.y * p, g.z * p};
    const GmVec3& n = triangleNormal;
    GmCollision& contact = buffer.AddCollision();
    contact.impulseNormal = normal;
    contact.separation = n.ScaleForCollision(penetration.Dot(n));
    contact.contactPoint = contactPoint;
    contact.localMaterialA = materialA;
    contact.localMaterialB = triangleMaterial;
    contact.sphereMergePrimary = false;
    contact.extraNegated = n;
}

void TransformMeshCollisionsToWorldForGmSurf(CGmCollisionBuffer& buffer, u32 firstNew, const GmIso4& meshIso)
{
    const u32 count = buffer.GetCurrentCount();
    for (u32 i = firstNew; i < count; ++i) {
        GmCollision& contact = buffer.GetCollision(i);
        contact.impulseNormal = GmMath::TransformDirection(meshIso.rotation, contact.impulseNormal);
        contact.separation = GmMath::TransformDirection(meshIso.rotation, contact.separation);
        contact.contactPoint = GmMath::TransformPoint(meshIso, contact.contactPoint);
    }
}

void TransformEllipsoidMeshCollisionsToWorldForGmSurf(CGmCollisionBuffer& buffer, u32 firstNew,
                                                      const GmIso4& contactIso, const GmIso4& normalIso)
{
    const u32 count = buffer.GetCurrentCount();
    for (u32 i = firstNew; i < count; ++i) {
        GmCollision& contact = buffer.GetCollision(i);
        contact.contactPoint = GmMath::TransformPoint(contactIso, contact.contactPoint);
        contact.impulseNormal.MultEllipsoidMeshWorldNormalForGmSurf(normalIso.rotation);
        contact.impulseNormal =
            contact.impulseNormal.NormalizeForCollision(PhysicsTolerance::SurfaceDirectionLengthSquared);
        contact.separation = GmMath::TransformDirection(contactIso.rotation, contact.separation);
    }
}
