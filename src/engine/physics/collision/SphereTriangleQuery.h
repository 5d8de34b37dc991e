#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/PhysicsTolerance.h"

// The square root of the engine's mesh queries. A faster path passes its own
// with the same bits and flags for every input.
struct EngineTriangleRoots {
    VANTOREL_HOST_DEVICE static float Sqrt(float value) { return GmMath::Sqrt(value); }
};

// GmVec3::NormalizeForCollision with the given root.
template <typename Roots>
VANTOREL_HOST_DEVICE GmVec3 NormalizeForCollisionWith(const GmVec3& value, float epsilonSquared)
{
    const float lengthSquared = value.Dot(value);
    if (epsilonSquared < lengthSquared) {
        return value.ScaleForCollision(1.0f / Roots::Sqrt(lengthSquared));
    }
    return value;
}

// Edges computed from the vertices when the test reaches them: the unit
// direction of edge i from start to end, and its outward normal in the plane.
template <typename Roots>
struct ComputedTriangleEdges {
    VANTOREL_HOST_DEVICE GmVec3 Direction(u32, const GmVec3& start, const GmVec3& end) const
    {
        return NormalizeForCollisionWith<Roots>(end.SubtractForCollision(start),
                                                PhysicsTolerance::SurfaceDirectionLengthSquared);
    }
    VANTOREL_HOST_DEVICE GmVec3 Normal(u32, const GmVec3& direction, const GmVec3& triangleNormal) const
    {
        return direction.Cross(triangleNormal);
    }
};

// The contact a sink gives to fill (null when full). A collision buffer
// overloads it; a GPU sink gives its own Add().
template <typename Sink>
VANTOREL_HOST_DEVICE auto* AddContactTo(Sink& sink)
{
    return sink.Add();
}

// A sink whose WritesContactsOutOfLine is true has the test write its
// contacts in calls of their own: the test's common outcomes, a miss or a
// clear edge, then need no stack frame. Its bits and flags are the same.
template <typename Sink>
concept TriangleSinkWritesContactsOutOfLine = requires { requires Sink::WritesContactsOutOfLine; };

// The sphere test against one mesh triangle, in the frame of the triangle's
// vertices, for the engine's mesh queries, the faster CPU paths and the GPU
// kernels alike. Meshes have no back side. When the sink is full the test
// reports nothing (the sink says why).
template <typename Sink, typename Material, typename Roots = EngineTriangleRoots>
struct SphereTriangleQuery {
    Sink& collisionBuffer;
    GmVec3 sphereCenterMesh;
    float radius;
    Material materialA;
    // A unit normal of the triangle.
    GmVec3 triangleNormal;
    Material triangleMaterial;

    // At most one contact: the face, or the edge or vertex nearest the
    // centre's projection.
    VANTOREL_HOST_DEVICE int CollideTriangle(const GmVec3& v0, const GmVec3& v1, const GmVec3& v2) const
    {
        return CollideTriangleWithEdges(v0, v1, v2, ComputedTriangleEdges<Roots>{});
    }

    // edges gives edge i's Direction and Normal when the test reaches it
    // (ComputedTriangleEdges); a faster path may hand over edges it stored.
    template <typename Edges>
    VANTOREL_HOST_DEVICE int CollideTriangleWithEdges(const GmVec3& v0, const GmVec3& v1, const GmVec3& v2,
                                                      const Edges& edges) const
    {
        const GmVec3& c = sphereCenterMesh;
        const GmVec3& n = triangleNormal;
        const float r = radius;
        const float h = c.SubtractForCollision(v0).Dot(n);
        if (r < h || h < 0.0f) {
            return 0;
        }
        const float reach = Roots::Sqrt(r * r - h * h);
        const GmVec3 q = c.AddForCollision(n.ScaleForCollision(-h));

        // Edge by edge, written out so the host compiler keeps each edge's
        // vertices in registers instead of walking a pointer table.
        int verdict = CollideEdge(0, v0, v1, q, reach, edges);
        if (verdict != EdgeClear) {
            return verdict;
        }
        verdict = CollideEdge(1, v1, v2, q, reach, edges);
        if (verdict != EdgeClear) {
            return verdict;
        }
        verdict = CollideEdge(2, v2, v0, q, reach, edges);
        if (verdict != EdgeClear) {
            return verdict;
        }
        if (!(h > 0.0f)) {
            return 0;
        }
        if constexpr (TriangleSinkWritesContactsOutOfLine<Sink>) {
            return AppendFaceOutOfLine(h, q);
        } else {
            return AppendFace(h, q);
        }
    }

    // The face's contact at q, h above the plane.
    VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE int AppendFace(float h, const GmVec3& q) const
    {
        const GmVec3& n = triangleNormal;
        auto* contact = AddContactTo(collisionBuffer);
        if (contact == nullptr) {
            return 0;
        }
        contact->impulseNormal = n;
        contact->separation = n.ScaleForCollision(h - radius);
        contact->contactPoint = q;
        contact->localMaterialA = materialA;
        contact->localMaterialB = triangleMaterial;
        contact->sphereMergePrimary = true;
        contact->extraNegated = n;
        return 1;
    }

    [[gnu::noinline]] int AppendFaceOutOfLine(float h, const GmVec3& q) const { return AppendFace(h, q); }

    // What CollideEdge gives when the projection lies inside edge i: the
    // test goes on to the next edge.
    static constexpr int EdgeClear = -1;

    // Edge i from vi to vj: the test's result when the edge decides it, else
    // EdgeClear.
    template <typename Edges>
    VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE int CollideEdge(u32 i, const GmVec3& vi, const GmVec3& vj,
                                                             const GmVec3& q, float reach, const Edges& edges) const
    {
        const GmVec3& n = triangleNormal;
        const auto& dir = edges.Direction(i, vi, vj);
        const auto& m = edges.Normal(i, dir, n);
        const GmVec3 fromVi = q.SubtractForCollision(vi);
        const float s = fromVi.Dot(m);
        if (reach < s) {
            return 0;
        }
        if (!(s > 0.0f)) {
            return EdgeClear;
        }
        if (fromVi.Dot(dir) < 0.0f) {
            return Decided(EmitFeature(vi, PhysicsTolerance::SurfaceDirectionLengthSquared, true));
        }
        if (!(0.0f < q.SubtractForCollision(vj).Dot(dir))) {
            return Decided(
                EmitFeature(q.AddForCollision(m.ScaleForCollision(-s)), PhysicsTolerance::CollisionDistance, false));
        }
        return Decided(EmitEndpointB(vj, PhysicsTolerance::SurfaceDirectionLengthSquared));
    }

    // An emitted verdict is never EdgeClear: said where the contacts are
    // written out of line, so that the caller returns it straight away.
    VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE static int Decided(int verdict)
    {
        if constexpr (TriangleSinkWritesContactsOutOfLine<Sink>) {
            if (verdict == EdgeClear) {
                __builtin_unreachable();
            }
        }
        return verdict;
    }

    VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE int EmitFeature(const GmVec3& f, float minimumDistanceSquared, bool radiusCheck) const
    {
        if constexpr (TriangleSinkWritesContactsOutOfLine<Sink>) {
            return EmitFeatureCollisionOutOfLine(f, minimumDistanceSquared, radiusCheck);
        } else {
            return EmitFeatureCollision(f, minimumDistanceSquared, radiusCheck);
        }
    }

    VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE int EmitEndpointB(const GmVec3& f, float minimumDistance) const
    {
        if constexpr (TriangleSinkWritesContactsOutOfLine<Sink>) {
            return EmitEndpointBCollisionOutOfLine(f, minimumDistance);
        } else {
            return EmitEndpointBCollision(f, minimumDistance);
        }
    }

    [[gnu::noinline]] int EmitFeatureCollisionOutOfLine(const GmVec3& f, float minimumDistanceSquared,
                                                        bool radiusCheck) const
    {
        return EmitFeatureCollision(f, minimumDistanceSquared, radiusCheck);
    }

    [[gnu::noinline]] int EmitEndpointBCollisionOutOfLine(const GmVec3& f, float minimumDistance) const
    {
        return EmitEndpointBCollision(f, minimumDistance);
    }

    VANTOREL_HOST_DEVICE int EmitFeatureCollision(const GmVec3& f, float minimumDistanceSquared, bool radiusCheck) const
    {
        const GmVec3 g = sphereCenterMesh.SubtractForCollision(f);
        const float q2 = g.Dot(g);
        if ((radiusCheck && radius * radius < q2) || !(minimumDistanceSquared < q2)) {
            return 0;
        }
        return AppendFeature(g, Roots::Sqrt(q2), f);
    }

    // The vertex at the end of an edge: a second root, so the normal has the
    // length sqrt(D) and the squared radius is compared with D itself.
    VANTOREL_HOST_DEVICE int EmitEndpointBCollision(const GmVec3& f, float minimumDistance) const
    {
        const GmVec3 g = sphereCenterMesh.SubtractForCollision(f);
        const float distance = Roots::Sqrt(g.Dot(g));
        if (radius * radius < distance || !(minimumDistance < distance)) {
            return 0;
        }
        return AppendFeature(g, Roots::Sqrt(distance), f);
    }

    // g: from the feature to the centre; length: what g is divided by.
    VANTOREL_HOST_DEVICE int AppendFeature(const GmVec3& g, float length, const GmVec3& contactPoint) const
    {
        const float k = 1.0f / length;
        const float p = (length - radius) * k;
        const GmVec3 normal{g.x * k, g.y * k, g.z * k};
        const GmVec3 penetration{g.x * p, g.y * p, g.z * p};
        const GmVec3& n = triangleNormal;
        auto* contact = AddContactTo(collisionBuffer);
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
