#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"
#include "engine/physics/collision/GmCollisionRoutines.h"

namespace gm_collision_polygons_detail {

GmVec3 Normalise(const GmVec3& v)
{
    return v.NormalizeForCollision(PhysicsTolerance::SurfaceDirectionLengthSquared);
}

// The working record of one sphere-polygon query; the centre is in the
// polygon's frame.
struct SSpherePolygonCollide {
    const LocatedGmSurf& sphere;
    const LocatedGmSurf& located;
    const GmSurfPolygon& polygon;
    CGmCollisionBuffer& buffer;
    GmVec3 center;
    float radius;

    int Collide() const;
    // A contact at a vertex or edge point f of the polygon; rejectOutside
    // refuses one farther than the radius.
    int EmitFeatureCollision(const GmVec3& f, bool rejectOutside) const;
};

int SSpherePolygonCollide::Collide() const
{
    const GmVec3& n = polygon.normal;
    const GmVec3& p0 = polygon.vertices[0];
    const float r = radius;
    const float h = center.SubtractForCollision(p0).Dot(n);
    if (r < h) {
        return 0;
    }
    if (h < 0.0f && !polygon.backSide) {
        return 0;
    }
    const float reach = CIsqrt(r * r - h * h);
    const GmVec3 q = center.AddForCollision(n.ScaleForCollision(-h));

    const u32 count = polygon.VertexCount();
    for (u32 i = 0; i < count; ++i) {
        const u32 j = i + 1 == count ? 0 : i + 1;
        const GmVec3& pi = polygon.vertices[i];
        const GmVec3& pj = polygon.vertices[j];
        const GmVec3 dir = Normalise(pj.SubtractForCollision(pi));
        const GmVec3 m = dir.Cross(n);
        const GmVec3 fromPi = q.SubtractForCollision(pi);
        const float s = fromPi.Dot(m);
        if (reach < s) {
            return 0;
        }
        if (h >= 0.0f) {
            if (s > 0.0f) {
                if (fromPi.Dot(dir) < 0.0f) {
                    return EmitFeatureCollision(pi, true);
                }
                if (!(0.0f < q.SubtractForCollision(pj).Dot(dir))) {
                    return EmitFeatureCollision(q.AddForCollision(m.ScaleForCollision(-s)), false);
                }
                return EmitFeatureCollision(pj, true);
            }
        } else if (s > 0.0f) {
            return 0;
        }
    }

    GmCollision& contact = buffer.AddCollision();
    if (!(0.0f < h)) {
        // Behind or exactly on the plane: the contact point stays in the
        // polygon's frame.
        contact.impulseNormal = n.ScaleForCollision(-1.0f);
        contact.separation = n.ScaleForCollision(h - r);
        contact.FinalizePolygonCollisionForGmSurf(located, 0);
        contact.contactPoint = q;
    } else {
        contact.impulseNormal = n;
        contact.separation = n.ScaleForCollision(h - r);
        contact.contactPoint = q;
        contact.FinalizePolygonCollisionForGmSurf(located, 1);
    }
    contact.FinishPolygonMaterialsForGmSurf(sphere, located);
    return 1;
}

int SSpherePolygonCollide::EmitFeatureCollision(const GmVec3& f, bool rejectOutside) const
{
    const GmVec3& n = polygon.normal;
    const GmVec3 g = center.SubtractForCollision(f);
    const float distance = CIsqrt(g.Dot(g));
    if (rejectOutside && radius < distance) {
        return 0;
    }
    GmCollision& contact = buffer.AddCollision();
    contact.impulseNormal = n;
    contact.contactPoint = f;
    const float k = (distance - radius) * (1.0f / distance);
    // The penetration vector projected on the polygon normal.
    contact.separation = n.ScaleForCollision(n.Dot(g.ScaleForCollision(k)));
    contact.FinalizePolygonCollisionForGmSurf(located, 1);
    contact.FinishPolygonMaterialsForGmSurf(sphere, located);
    return 1;
}

// The query shape's centre in the polygon's frame.
GmVec3 CenterInPolygonFrame(const LocatedGmSurf& shape, const LocatedGmSurf& polygon)
{
    GmVec3 c = shape.enabled ? shape.Iso().translation : GmVec3{};
    if (polygon.enabled) {
        c.MultInverseIso4LocalForGmSurf(polygon.Iso());
    }
    return c;
}

}  // namespace gm_collision_polygons_detail

int GmCollision_Sphere_Polygon(const LocatedGmSurf& sphere, const LocatedGmSurf& polygon, CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_polygons_detail;
    const SSpherePolygonCollide query{sphere, polygon, polygon.Polygon(), buffer,
                                      CenterInPolygonFrame(sphere, polygon), sphere.SphereRadius()};
    return query.Collide();
}

// The ellipsoid becomes the unit sphere and the polygon moves with it; the
// sphere query runs there and its contacts come back to the polygon's frame.
int GmCollision_Ellipsoid_Polygon(const LocatedGmSurf& ellipsoid, const LocatedGmSurf& polygon,
                                  CGmCollisionBuffer& buffer)
{
    using namespace gm_collision_polygons_detail;
    const GmSurfPolygon& shape = polygon.Polygon();
    const GmVec3 c = CenterInPolygonFrame(ellipsoid, polygon);
    const float h = c.SubtractForCollision(shape.vertices[0]).Dot(shape.normal);
    if (ellipsoid.EllipsoidBoundRadius() < h || (h < 0.0f && !shape.backSide)) {
        return 0;
    }

    const GmIso4 base = polygon.FrameInto(ellipsoid);
    const GmVec3& radii = ellipsoid.EllipsoidRadii();
    const GmVec3 inverseRadii{1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z};
    GmIso4 toUnit = base;
    toUnit.ScaleRowsForGmSurf(inverseRadii);

    GmSurfPolygon unitPolygon(shape.VertexCount());
    unitPolygon.material = shape.material;
    unitPolygon.backSide = shape.backSide;
    for (u32 i = 0; i < shape.VertexCount(); ++i) {
        unitPolygon.vertices[i] = GmMath::TransformPoint(toUnit, shape.vertices[i]);
    }
    unitPolygon.ComputeNormalFromVertices();
    GmSurfSphere unitSphere;
    unitSphere.radius = 1.0f;
    unitSphere.material = ellipsoid.LocalMaterial();
    GmIso4 identity;
    identity.SetIdentity();
    const LocatedGmSurf locatedSphere{&unitSphere, &identity, false};
    const LocatedGmSurf locatedPolygon{&unitPolygon, &identity, false};

    const u32 firstNew = buffer.GetCurrentCount();
    if (GmCollision_Sphere_Polygon(locatedSphere, locatedPolygon, buffer) == 0) {
        return 0;
    }

    GmIso4 points;
    points.SetNUScaleTrans(radii, {});
    points.MultInverse(base);
    GmIso4 normals;
    normals.SetNUScaleTrans(inverseRadii, {});
    normals.MultInverse(base);
    const u32 count = buffer.GetCurrentCount();
    for (u32 i = firstNew; i < count; ++i) {
        GmCollision& contact = buffer.GetCollision(i);
        contact.contactPoint = GmMath::TransformPoint(points, contact.contactPoint);
        contact.separation = GmMath::TransformDirection(points.rotation, contact.separation);
        contact.impulseNormal.TransformAndNormalizeDirectionForGmSurf(
            normals, PhysicsTolerance::SurfaceDirectionLengthSquared);
        contact.extraNegated.TransformAndNormalizeDirectionForGmSurf(
            normals, PhysicsTolerance::SurfaceDirectionLengthSquared);
    }
    return 1;
}
