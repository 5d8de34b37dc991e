#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"

// The sphere test against one mesh triangle, in the frame of the triangle's
// vertices, for the engine's mesh queries and the GPU kernels' alike.
// Meshes have no back side. A sink's Add() gives a contact to fill, or null
// when it is full (the test then reports nothing; the sink says why).
template <typename Sink, typename Material>
struct SphereTriangleQuery {
    Sink& sink;
    GmVec3 center;
    float radius;
    Material materialA;
    // A unit normal of the triangle.
    GmVec3 triangleNormal;
    Material triangleMaterial;

    // At most one contact: the face, or the edge or vertex nearest the
    // centre's projection.
    VANTOREL_HOST_DEVICE int Collide(const GmVec3& v0, const GmVec3& v1, const GmVec3& v2) const
    {
        const GmVec3& c = center;
        const GmVec3& n = triangleNormal;
        const float r = radius;
        const float h = c.SubtractForCollision(v0).Dot(n);
        if (r < h || h < 0.0f) {
            return 0;
        }
        const float reach = GmMath::Sqrt(r * r - h * h);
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
                    return Feature(vi, PhysicsTolerance::SurfaceDirectionLengthSquared, true);
                }
                if (!(0.0f < q.SubtractForCollision(vj).Dot(dir))) {
                    return Feature(q.AddForCollision(m.ScaleForCollision(-s)), PhysicsTolerance::CollisionDistance,
                                   false);
                }
                return EndpointB(vj, PhysicsTolerance::SurfaceDirectionLengthSquared);
            }
        }
        if (!(h > 0.0f)) {
            return 0;
        }
        auto* contact = sink.Add();
        if (contact == nullptr) {
            return 0;
        }
        contact->impulseNormal = n;
        contact->separation = n.ScaleForCollision(h - r);
        contact->contactPoint = q;
        contact->localMaterialA = materialA;
        contact->localMaterialB = triangleMaterial;
        contact->sphereMergePrimary = true;
        contact->extraNegated = n;
        return 1;
    }

    VANTOREL_HOST_DEVICE int Feature(const GmVec3& f, float minimumDistanceSquared, bool radiusCheck) const
    {
        const GmVec3 g = center.SubtractForCollision(f);
        const float q2 = g.Dot(g);
        if ((radiusCheck && radius * radius < q2) || !(minimumDistanceSquared < q2)) {
            return 0;
        }
        return AppendFeature(g, GmMath::Sqrt(q2), f);
    }

    // The vertex at the end of an edge: a second root, so the normal has the
    // length sqrt(D) and the squared radius is compared with D itself.
    VANTOREL_HOST_DEVICE int EndpointB(const GmVec3& f, float minimumDistance) const
    {
        const GmVec3 g = center.SubtractForCollision(f);
        const float distance = GmMath::Sqrt(g.Dot(g));
        if (radius * radius < distance || !(minimumDistance < distance)) {
            return 0;
        }
        return AppendFeature(g, GmMath::Sqrt(distance), f);
    }

    // g: from the feature to the centre; length: what g is divided by.
    VANTOREL_HOST_DEVICE int AppendFeature(const GmVec3& g, float length, const GmVec3& contactPoint) const
    {
        const float k = 1.0f / length;
        const float p = (length - radius) * k;
        const GmVec3 normal{g.x * k, g.y * k, g.z * k};
        const GmVec3 penetration{g.x * p, g.y * p, g.z * p};
        const GmVec3& n = triangleNormal;
        auto* contact = sink.Add();
        if (contact == nullptr) {
            return 0;
        }
        contact->impulseNormal = normal;
        contact->separation = n.ScaleForCollision(penetration.Dot(n));
        contact->contactPoint = contactPoint;
        contact->localMaterialA = materialA;
        contact->localMaterialB = triangleMaterial;
        contact->sphereMergePrimary = false;
        contact->extraNegated = n;
        return 1;
    }
};
