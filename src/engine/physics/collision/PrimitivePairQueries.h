#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmAxis.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"

// The pair queries of spheres, ellipsoids, boxes and polygons over plain
// shape values, for the engine's shapes and the GPU kernels' flat scene
// alike. A sink's Add() gives a default contact to fill, or null when it is
// full (the query then stops and reports nothing; the sink says why). A
// transform passed as null is a shape that already sits in the query's
// frame. Materials are whatever index type the caller's contacts hold.
namespace primitive_pair_queries {

// The largest half axis, as a running value that a NaN radius replaces.
VANTOREL_HOST_DEVICE inline float EllipsoidBoundRadius(const GmVec3& radii)
{
    float bound = radii.x;
    if (!(radii.y <= bound)) {
        bound = radii.y;
    }
    if (!(radii.z <= bound)) {
        bound = radii.z;
    }
    return bound;
}

// The unit normal of vertices 0, 1, 2, or (1, 0, 0) when they are too close
// to a line.
VANTOREL_HOST_DEVICE inline GmVec3 PolygonNormalOf(const GmVec3* vertices)
{
    const GmVec3 e1 = GmMath::Subtract(vertices[1], vertices[0]);
    const GmVec3 e2 = GmMath::Subtract(vertices[2], vertices[0]);
    const GmVec3 n = GmMath::Cross(e1, e2);
    const float lengthSquared = n.LengthSquaredForCollision();
    if (!(PhysicsTolerance::SurfaceDirectionLengthSquared <= lengthSquared)) {
        return {1.0f, 0.0f, 0.0f};
    }
    return n.ScaleForCollision(1.0f / GmMath::Sqrt(lengthSquared));
}

// The same contact seen from the other shape: vectors negated, local
// materials swapped; the contact point and the merge flag stay.
template <typename Contact>
VANTOREL_HOST_DEVICE void NegateContact(Contact& contact)
{
    contact.impulseNormal = GmMath::Negate(contact.impulseNormal);
    contact.separation = GmMath::Negate(contact.separation);
    contact.extraNegated = GmMath::Negate(contact.extraNegated);
    const auto material = contact.localMaterialA;
    contact.localMaterialA = contact.localMaterialB;
    contact.localMaterialB = material;
}

// Two spheres by centre and radius; coincidentSeparationY is the separation
// reported when the centres are too close to give a direction.
template <typename Sink, typename Material>
VANTOREL_HOST_DEVICE int CollideBalls(const GmVec3& centerA, float radiusA, Material materialA, const GmVec3& centerB,
                                      float radiusB, Material materialB, float coincidentSeparationY, Sink& sink)
{
    const GmVec3 d = centerB.SubtractForCollision(centerA);
    const float reach = radiusA + radiusB;
    const float q = d.Dot(d);
    if (!(q < reach * reach)) {
        return 0;
    }
    auto* contact = sink.Add();
    if (contact == nullptr) {
        return 0;
    }
    const float distance = GmMath::Sqrt(q);
    if (!(PhysicsTolerance::CollisionDistance < distance)) {
        contact->impulseNormal = {0.0f, -1.0f, 0.0f};
        contact->separation = {0.0f, coincidentSeparationY, 0.0f};
        contact->contactPoint = centerA;
    } else {
        const GmVec3 u = d.ScaleForCollision(1.0f / distance);
        contact->impulseNormal = u.ScaleForCollision(-1.0f);
        contact->separation = u.ScaleForCollision(reach - distance);
        contact->contactPoint = {centerA.x + radiusA * u.x, centerA.y + radiusA * u.y, centerA.z + radiusA * u.z};
    }
    contact->localMaterialA = materialA;
    contact->localMaterialB = materialB;
    return 1;
}

template <typename Sink, typename Material>
VANTOREL_HOST_DEVICE int CollideSphereSphere(const GmVec3& centerA, float radiusA, Material materialA,
                                             const GmVec3& centerB, float radiusB, Material materialB, Sink& sink)
{
    // Coincident centres report B's radius alone, not the sum.
    return CollideBalls(centerA, radiusA, materialA, centerB, radiusB, materialB, radiusB, sink);
}

// The ellipsoid stands in as the sphere of its largest half axis.
template <typename Sink, typename Material>
VANTOREL_HOST_DEVICE int CollideSphereEllipsoid(const GmVec3& sphereCenter, float radius, Material sphereMaterial,
                                                const GmVec3& ellipsoidCenter, const GmVec3& radii,
                                                Material ellipsoidMaterial, Sink& sink)
{
    const float bound = EllipsoidBoundRadius(radii);
    return CollideBalls(sphereCenter, radius, sphereMaterial, ellipsoidCenter, bound, ellipsoidMaterial, radius + bound,
                        sink);
}

namespace detail {

struct BoxFace {
    GmAxis axis;
    float value;
};

// The first face whose outside holds p, in the order -x, +x, -y, +y, -z, +z;
// none for a centre inside or on the box, or a NaN.
VANTOREL_HOST_DEVICE inline bool OutsideFace(const GmVec3& p, const GmVec3& lo, const GmVec3& hi, BoxFace& face)
{
    if (lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z) {
        return false;
    }
    const BoxFace faces[] = {{GmAxis::X, lo.x}, {GmAxis::X, hi.x}, {GmAxis::Y, lo.y},
                             {GmAxis::Y, hi.y}, {GmAxis::Z, lo.z}, {GmAxis::Z, hi.z}};
    const bool outside[] = {p.x < lo.x, p.x > hi.x, p.y < lo.y, p.y > hi.y, p.z < lo.z, p.z > hi.z};
    for (u32 i = 0; i < 6; ++i) {
        if (outside[i]) {
            face = faces[i];
            return true;
        }
    }
    return false;
}

VANTOREL_HOST_DEVICE inline float ClampedOrFace(GmAxis axis, const BoxFace& face, const GmVec3& p, const GmVec3& lo,
                                                const GmVec3& hi)
{
    if (axis == face.axis) {
        return face.value;
    }
    return GmBoxAligned::ClampScalarForGmSurf(p.Component(axis), lo.Component(axis), hi.Component(axis));
}

}  // namespace detail

template <typename Sink, typename Material>
VANTOREL_HOST_DEVICE int CollideSphereBox(const GmVec3& c, float r, Material sphereMaterial, const GmIso4& boxIso,
                                          const GmVec3& center, const GmVec3& halfExtents, Material boxMaterial,
                                          Sink& sink)
{
    const GmVec3 p = GmMath::TransformDirectionTranspose(boxIso.rotation, c.SubtractForCollision(boxIso.translation));
    const GmVec3 lo = center.SubtractForCollision(halfExtents);
    const GmVec3 hi = center.AddForCollision(halfExtents);

    detail::BoxFace face{};
    if (!detail::OutsideFace(p, lo, hi, face)) {
        return 0;
    }
    const float r2 = r * r;
    const float a = p.Component(face.axis) - face.value;
    if (r2 < a * a) {
        return 0;
    }
    const GmVec3 k{detail::ClampedOrFace(GmAxis::X, face, p, lo, hi), detail::ClampedOrFace(GmAxis::Y, face, p, lo, hi),
                   detail::ClampedOrFace(GmAxis::Z, face, p, lo, hi)};
    const GmVec3 pk = p.SubtractForCollision(k);
    if (pk.Dot(pk) > r2) {
        return 0;
    }
    const GmVec3 w = GmMath::TransformPoint(boxIso, k);
    const GmVec3 e = c.SubtractForCollision(w);
    const float distance = GmMath::Sqrt(e.Dot(e));
    const GmVec3 n = e.ScaleForCollision(1.0f / distance);

    auto* contact = sink.Add();
    if (contact == nullptr) {
        return 0;
    }
    contact->contactPoint = w;
    contact->impulseNormal = n;
    // The root of the squared radius, not the radius itself.
    contact->separation = n.ScaleForCollision(distance - GmMath::Sqrt(r2));
    contact->localMaterialA = sphereMaterial;
    contact->localMaterialB = boxMaterial;
    return 1;
}

// An overlap test: one fixed contact at A's centre.
template <typename Sink, typename Material>
VANTOREL_HOST_DEVICE int CollideBoxBox(const GmIso4& isoA, const GmVec3& centerA, const GmVec3& halfA, Material materialA,
                                       const GmIso4& isoB, const GmVec3& centerB, const GmVec3& halfB, Material materialB,
                                       Sink& sink)
{
    GmIso4 bToA = isoB;
    bToA.MultInverse(isoA);
    const GmBoxAligned a = GmBoxAligned::FromCenterHalfExtents(centerA, halfA);
    const GmBoxAligned b = GmBoxAligned::FromCenterHalfExtents(centerB, halfB);
    if (a.OverlapsOrientedRelativeTo(b, bToA, bToA.rotation.Absolute()) == 0) {
        return 0;
    }
    auto* contact = sink.Add();
    if (contact == nullptr) {
        return 0;
    }
    contact->contactPoint = isoA.translation;
    contact->impulseNormal = {1.0f, 0.0f, 0.0f};
    contact->localMaterialA = materialA;
    contact->localMaterialB = materialB;
    return 1;
}

// A convex planar polygon of up to four vertices, in its own frame.
template <typename Material>
struct PolygonShape {
    const GmVec3* vertices = nullptr;
    u32 vertexCount = 0;
    GmVec3 normal;
    bool backSide = false;
    Material material{};
};

namespace detail {

// One sphere-polygon query; the centre is in the polygon's frame. Results
// leave the polygon's frame through polygonIso when it is given.
template <typename Sink, typename Material>
struct SpherePolygon {
    const PolygonShape<Material>& polygon;
    const GmIso4* polygonIso;
    Material sphereMaterial;
    Sink& sink;
    GmVec3 center;
    float radius;

    // Nothing for a polygon already in the query's frame; otherwise the
    // contact point (when asked) and then the normal and separation leave
    // its frame.
    template <typename Contact>
    VANTOREL_HOST_DEVICE void Finalize(Contact& contact, bool transformContactPoint) const
    {
        if (polygonIso == nullptr) {
            return;
        }
        if (transformContactPoint) {
            contact.contactPoint = GmMath::TransformPoint(*polygonIso, contact.contactPoint);
        }
        contact.impulseNormal = GmMath::TransformDirection(polygonIso->rotation, contact.impulseNormal);
        contact.separation = GmMath::TransformDirection(polygonIso->rotation, contact.separation);
    }

    template <typename Contact>
    VANTOREL_HOST_DEVICE void FinishMaterials(Contact& contact) const
    {
        contact.localMaterialA = sphereMaterial;
        contact.localMaterialB = polygon.material;
    }

    // A contact at a vertex or edge point f of the polygon; rejectOutside
    // refuses one farther than the radius.
    VANTOREL_HOST_DEVICE auto* Feature(const GmVec3& f, bool rejectOutside) const
    {
        const GmVec3& n = polygon.normal;
        const GmVec3 g = center.SubtractForCollision(f);
        const float distance = GmMath::Sqrt(g.Dot(g));
        decltype(sink.Add()) contact = nullptr;
        if (rejectOutside && radius < distance) {
            return contact;
        }
        contact = sink.Add();
        if (contact == nullptr) {
            return contact;
        }
        contact->impulseNormal = n;
        contact->contactPoint = f;
        const float k = (distance - radius) * (1.0f / distance);
        // The penetration vector projected on the polygon normal.
        contact->separation = n.ScaleForCollision(n.Dot(g.ScaleForCollision(k)));
        Finalize(*contact, true);
        FinishMaterials(*contact);
        return contact;
    }

    // The one contact added, or null.
    VANTOREL_HOST_DEVICE auto* Collide() const
    {
        decltype(sink.Add()) none = nullptr;
        const GmVec3& n = polygon.normal;
        const GmVec3& p0 = polygon.vertices[0];
        const float r = radius;
        const float h = center.SubtractForCollision(p0).Dot(n);
        if (r < h) {
            return none;
        }
        if (h < 0.0f && !polygon.backSide) {
            return none;
        }
        const float reach = GmMath::Sqrt(r * r - h * h);
        const GmVec3 q = center.AddForCollision(n.ScaleForCollision(-h));

        const u32 count = polygon.vertexCount;
        for (u32 i = 0; i < count; ++i) {
            const u32 j = i + 1 == count ? 0 : i + 1;
            const GmVec3& pi = polygon.vertices[i];
            const GmVec3& pj = polygon.vertices[j];
            const GmVec3 dir = pj.SubtractForCollision(pi).NormalizeForCollision(
                PhysicsTolerance::SurfaceDirectionLengthSquared);
            const GmVec3 m = dir.Cross(n);
            const GmVec3 fromPi = q.SubtractForCollision(pi);
            const float s = fromPi.Dot(m);
            if (reach < s) {
                return none;
            }
            if (h >= 0.0f) {
                if (s > 0.0f) {
                    if (fromPi.Dot(dir) < 0.0f) {
                        return Feature(pi, true);
                    }
                    if (!(0.0f < q.SubtractForCollision(pj).Dot(dir))) {
                        return Feature(q.AddForCollision(m.ScaleForCollision(-s)), false);
                    }
                    return Feature(pj, true);
                }
            } else if (s > 0.0f) {
                return none;
            }
        }

        auto* contact = sink.Add();
        if (contact == nullptr) {
            return contact;
        }
        if (!(0.0f < h)) {
            // Behind or exactly on the plane: the contact point stays in the
            // polygon's frame.
            contact->impulseNormal = n.ScaleForCollision(-1.0f);
            contact->separation = n.ScaleForCollision(h - r);
            Finalize(*contact, false);
            contact->contactPoint = q;
        } else {
            contact->impulseNormal = n;
            contact->separation = n.ScaleForCollision(h - r);
            contact->contactPoint = q;
            Finalize(*contact, true);
        }
        FinishMaterials(*contact);
        return contact;
    }
};

// The query shape's centre in the polygon's frame.
VANTOREL_HOST_DEVICE inline GmVec3 CenterInPolygonFrame(const GmIso4* shapeIso, const GmIso4* polygonIso)
{
    GmVec3 c = shapeIso != nullptr ? shapeIso->translation : GmVec3{};
    if (polygonIso != nullptr) {
        c.MultInverseIso4LocalForGmSurf(*polygonIso);
    }
    return c;
}

}  // namespace detail

template <typename Sink, typename Material>
VANTOREL_HOST_DEVICE int CollideSpherePolygon(const GmIso4* sphereIso, float radius, Material sphereMaterial,
                                              const GmIso4* polygonIso, const PolygonShape<Material>& polygon,
                                              Sink& sink)
{
    const detail::SpherePolygon<Sink, Material> query{polygon,   polygonIso, sphereMaterial,
                                                      sink,      detail::CenterInPolygonFrame(sphereIso, polygonIso),
                                                      radius};
    return query.Collide() != nullptr ? 1 : 0;
}

// The ellipsoid becomes the unit sphere and the polygon moves with it; the
// sphere query runs there and its contact comes back to the polygon's frame.
template <typename Sink, typename Material>
VANTOREL_HOST_DEVICE int CollideEllipsoidPolygon(const GmIso4* ellipsoidIso, const GmVec3& radii,
                                                 Material ellipsoidMaterial, const GmIso4* polygonIso,
                                                 const PolygonShape<Material>& polygon, Sink& sink)
{
    const GmVec3 c = detail::CenterInPolygonFrame(ellipsoidIso, polygonIso);
    const float h = c.SubtractForCollision(polygon.vertices[0]).Dot(polygon.normal);
    if (EllipsoidBoundRadius(radii) < h || (h < 0.0f && !polygon.backSide)) {
        return 0;
    }

    // The polygon's frame into the ellipsoid's.
    GmIso4 base;
    if (polygonIso != nullptr) {
        base = *polygonIso;
    } else {
        base.SetIdentity();
    }
    if (ellipsoidIso != nullptr) {
        base.MultInverse(*ellipsoidIso);
    }
    const GmVec3 inverseRadii{1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z};
    GmIso4 toUnit = base;
    toUnit.ScaleRowsForGmSurf(inverseRadii);

    GmVec3 unitVertices[4]{};
    const u32 count = polygon.vertexCount < 4 ? polygon.vertexCount : 4;
    for (u32 i = 0; i < count; ++i) {
        unitVertices[i] = GmMath::TransformPoint(toUnit, polygon.vertices[i]);
    }
    PolygonShape<Material> unitPolygon;
    unitPolygon.vertices = unitVertices;
    unitPolygon.vertexCount = count;
    unitPolygon.normal = PolygonNormalOf(unitVertices);
    unitPolygon.backSide = polygon.backSide;
    unitPolygon.material = polygon.material;

    const detail::SpherePolygon<Sink, Material> query{unitPolygon, nullptr, ellipsoidMaterial, sink, GmVec3{}, 1.0f};
    auto* contact = query.Collide();
    if (contact == nullptr) {
        return 0;
    }

    GmIso4 points;
    points.SetNUScaleTrans(radii, {});
    points.MultInverse(base);
    GmIso4 normals;
    normals.SetNUScaleTrans(inverseRadii, {});
    normals.MultInverse(base);
    contact->contactPoint = GmMath::TransformPoint(points, contact->contactPoint);
    contact->separation = GmMath::TransformDirection(points.rotation, contact->separation);
    contact->impulseNormal.TransformAndNormalizeDirectionForGmSurf(normals,
                                                                   PhysicsTolerance::SurfaceDirectionLengthSquared);
    contact->extraNegated.TransformAndNormalizeDirectionForGmSurf(normals,
                                                                  PhysicsTolerance::SurfaceDirectionLengthSquared);
    return 1;
}

}  // namespace primitive_pair_queries
