/*
 * Finds whether two triangle meshes intersect by walking their octrees together.
 * GmCollision_Mesh_Mesh places B relative to A, then TreeTree drops cell pairs whose boxes are
 * apart and opens the others until both cells hold a triangle. TriTri compares such a pair in A's
 * frame, and EmitCollision writes the contact in the frame A is placed in. The first hit ends the
 * walk, so the visiting order decides which contact is reported.
 */
#include "engine/core/math/GmMath.h"
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/geometry/TriTriIntersection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace gm_collision_mesh_mesh_detail {

// The working record of one mesh-against-mesh query. The two octrees are
// walked together, the larger subtree opened first, until the first
// intersecting triangle pair.
struct SMeshMeshCollide {
    // Takes points from B's frame into A's, where the cell and triangle tests are made.
    GmIso4 bToA;
    GmMat3 absBToARotation;
    bool hit = false;
    const GmSurfMesh& meshA;
    const GmSurfMesh& meshB;
    CGmCollisionBuffer& buffer;
    const GmIso4& isoA;

    // Depth first from the two roots, on an explicit stack of pending cell
    // pairs so that a deep stored octree cannot exhaust the call stack.
    void TreeTree(u32 rootA, u32 rootB);
    int TriTri(const SMeshOctreeCell& leafA, const SMeshOctreeCell& leafB);
    void EmitCollision(const GmSurfMeshTriangle& triangleA, const GmSurfMeshTriangle& triangleB);
};

// The signed distances, scaled by the normal's length, of three vertices to
// the plane with normal n through p.
struct PlaneDistances {
    float d0;
    float d1;
    float d2;

    PlaneDistances(const GmVec3& n, const GmVec3& p, const GmVec3& v0, const GmVec3& v1, const GmVec3& v2)
    {
        const float offset = -n.Dot(p);
        d0 = n.Dot(v0) + offset;
        d1 = n.Dot(v1) + offset;
        d2 = n.Dot(v2) + offset;
    }

    // Strictly on one side: no vertex on the plane.
    bool AllOnOneSide() const { return 0.0f < d0 * d1 && 0.0f < d0 * d2; }
};

struct CellPair {
    u32 a;
    u32 b;
};

// Queues the children of one cell so that they pop in child order.
template <typename MakePair>
void PushChildren(std::vector<CellPair>& pending, const GmSurfMesh& mesh, u32 parent, MakePair makePair)
{
    // Cells are stored parent first, and a count covers the cell itself and everything below it,
    // so adding a child's count leads to its next sibling. For parent 4 with count 6 and children
    // at 5 (count 3) and 8 (count 2), the loop visits 5 and 8 and ends at 10. A count of zero
    // would keep it from ending.
    const std::size_t first = pending.size();
    const u32 end = parent + mesh.OctreeCell(parent).SubtreeEntryCount();
    for (u32 child = parent + 1; child < end; child += mesh.OctreeCell(child).SubtreeEntryCount()) {
        pending.push_back(makePair(child));
    }
    // Only the new tail is reversed, so pairs queued earlier keep their place. Children 5, 8
    // become 8, 5, and 5 pops first.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
}

void SMeshMeshCollide::TreeTree(u32 rootA, u32 rootB)
{
    std::vector<CellPair> pending{{rootA, rootB}};
    while (!pending.empty() && !hit) {
        // Must be a copy: pop_back destroys the element, and the pushes below may move the
        // vector's storage while the lambdas still read the pair.
        const CellPair pair = pending.back();
        pending.pop_back();
        const SMeshOctreeCell& cellA = meshA.OctreeCell(pair.a);
        const SMeshOctreeCell& cellB = meshB.OctreeCell(pair.b);
        if (cellA.Bounds().OverlapsOrientedRelativeTo(cellB.Bounds(), bToA, absBToARotation) == 0) {
            continue;
        }
        const bool leafA = cellA.ContainsTriangle();
        const bool leafB = cellB.ContainsTriangle();
        if (leafA && leafB) {
            if (TriTri(cellA, cellB) != 0) {
                hit = true;
            }
            continue;
        }
        // On equal subtree sizes B's cell is opened.
        if (!leafA && (leafB || cellA.SubtreeEntryCount() > cellB.SubtreeEntryCount())) {
            PushChildren(pending, meshA, pair.a, [&pair](u32 child) { return CellPair{child, pair.b}; });
        } else if (!leafB) {
            PushChildren(pending, meshB, pair.b, [&pair](u32 child) { return CellPair{pair.a, child}; });
        }
    }
}

int SMeshMeshCollide::TriTri(const SMeshOctreeCell& leafA, const SMeshOctreeCell& leafB)
{
    const GmSurfMeshTriangle& triangleA = meshA.Triangle(leafA.TriangleIndex());
    const GmSurfMeshTriangle& triangleB = meshB.Triangle(leafB.TriangleIndex());
    const GmVec3& a0 = meshA.Vertex(triangleA.vertexIndex[0]);
    const GmVec3& a1 = meshA.Vertex(triangleA.vertexIndex[1]);
    const GmVec3& a2 = meshA.Vertex(triangleA.vertexIndex[2]);
    const GmVec3 b0 = bToA.TransformPointForGmSurf(meshB.Vertex(triangleB.vertexIndex[0]));
    const GmVec3 b1 = bToA.TransformPointForGmSurf(meshB.Vertex(triangleB.vertexIndex[1]));
    const GmVec3 b2 = bToA.TransformPointForGmSurf(meshB.Vertex(triangleB.vertexIndex[2]));

    const GmVec3 nA = a1.SubtractForCollision(a0).Cross(a2.SubtractForCollision(a0));
    const PlaneDistances toA(nA, a0, b0, b1, b2);
    // Distances 2, 1 and 3 give products 2 and 6, so B's triangle cannot reach A's plane. With 2,
    // 0 and 3 a product is 0 and the test goes on, so mere touching is not ruled out here.
    if (toA.AllOnOneSide()) {
        return 0;
    }
    const GmVec3 nB = b1.SubtractForCollision(b0).Cross(b2.SubtractForCollision(b0));
    const PlaneDistances toB(nB, b0, a0, a1, a2);
    if (toB.AllOnOneSide()) {
        return 0;
    }

    // The two planes meet along d. Positions on that line are compared by the coordinate in which
    // d is largest, and the strict comparisons keep the earlier axis on a tie: d = (1, -3, 3)
    // picks Y.
    const GmVec3 d = nA.Cross(nB);
    GmAxis axis = GmAxis::X;
    float largest = std::fabs(d.x);
    if (largest < std::fabs(d.y)) {
        axis = GmAxis::Y;
        largest = std::fabs(d.y);
    }
    if (largest < std::fabs(d.z)) {
        axis = GmAxis::Z;
    }

    // Triangles in one plane share no single line to compare on, so their overlap is tested within
    // the plane, and a contact is added only if they meet there.
    const auto coplanarOutcome = [&] {
        if (GmCoplanarTriTri(nA, a0, a1, a2, b0, b1, b2) == 0) {
            return 0;
        }
        EmitCollision(triangleA, triangleB);
        return 1;
    };
    // Each triangle's corners go with their distances to the other triangle's plane, because its
    // stretch of the common line ends where its edges cross that plane.
    const TriTriInterval intervalA = TriTriInterval::BuildNoDiv(a0.Component(axis), a1.Component(axis),
                                                                a2.Component(axis), toB.d0, toB.d1, toB.d2);
    if (intervalA.coplanar != 0) {
        return coplanarOutcome();
    }
    const TriTriInterval intervalB = TriTriInterval::BuildNoDiv(b0.Component(axis), b1.Component(axis),
                                                                b2.Component(axis), toA.d0, toA.d1, toA.d2);
    if (intervalB.coplanar != 0) {
        return coplanarOutcome();
    }
    if (intervalA.OverlapsScaled(intervalB) == 0) {
        return 0;
    }
    EmitCollision(triangleA, triangleB);
    return 1;
}

void SMeshMeshCollide::EmitCollision(const GmSurfMeshTriangle& triangleA, const GmSurfMeshTriangle& triangleB)
{
    GmCollision& contact = buffer.AddCollision();
    // The contact point is the first corner of A's triangle, not a point of the actual
    // intersection.
    contact.contactPoint = GmMath::TransformPoint(isoA, meshA.Vertex(triangleA.vertexIndex[0]));
    const GmVec3 normalInA = GmMath::TransformDirection(bToA.rotation, triangleB.normal);
    contact.impulseNormal = GmMath::TransformDirection(isoA.rotation, normalInA);
    contact.localMaterialA = triangleA.material;
    contact.localMaterialB = triangleB.material;
}

}  // namespace gm_collision_mesh_mesh_detail

int GmCollision_Mesh_Mesh(const LocatedGmSurf& meshA, const LocatedGmSurf& meshB, CGmCollisionBuffer& buffer)
{
    const GmSurfMesh& a = meshA.Mesh();
    const GmSurfMesh& b = meshB.Mesh();
    // A mesh without triangles has no cells to start from.
    if (a.OctreeCellCount() == 0 || b.OctreeCellCount() == 0) {
        return 0;
    }
    GmIso4 bToA = meshB.Iso();
    bToA.MultInverse(meshA.Iso());
    // The values follow the record's member order. The record holds references to the meshes, the
    // buffer and A's transform, so it must not outlive them.
    gm_collision_mesh_mesh_detail::SMeshMeshCollide query{bToA, bToA.rotation.Absolute(), false, a, b, buffer,
                                                          meshA.Iso()};
    query.TreeTree(0, 0);
    return query.hit ? 1 : 0;
}
