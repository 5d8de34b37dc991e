/*
 * Flattens collision surfaces into one list of world-space triangles. The build walks the models,
 * recurses through each collision tree while composing a transform per node, and hands the surface
 * of each node that may collide to a choice by shape. Each shape's branch works out corners in
 * local space and passes them to one helper, which transforms and appends them. The list travels
 * by reference through all of this, so its order follows the models and, within a tree, parents
 * before children.
 */
#include "simulation/runtime/render_scene/StaticCollisionTriangles.h"

#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfBox.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/GmSurfPolygon.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/static_scene/StaticSceneModelCollection.h"

#include <array>
#include <new>

namespace static_collision_triangles_detail {

using Triangles = std::vector<ReplayStaticCollisionTriangle>;

// Keeps the corner order it is given, so the winding chosen by the shape code reaches the list
// unchanged unless the transform mirrors.
void Append(const GmVec3& a, const GmVec3& b, const GmVec3& c, const GmIso4& toWorld, Triangles& triangles)
{
    ReplayStaticCollisionTriangle triangle;
    triangle.a.SetMult(a, toWorld);
    triangle.b.SetMult(b, toWorld);
    triangle.c.SetMult(c, toWorld);
    triangles.push_back(triangle);
}

// The half extents corner k adds rather than subtracts: bit 0 for x, 1 for
// y, 2 for z. The corners go round the bottom face, then round the top one.
constexpr std::array<u8, 8> BoxCornerSigns{0b000, 0b001, 0b011, 0b010, 0b100, 0b101, 0b111, 0b110};
// Two triangles per face, as indices into the corners above. Each row is wound so that (b - a) x
// (c - a) points out of the box: for 0, 2, 1 the product runs along -z, outward from the face at
// minimum z. Swapping two indices in a row would turn that triangle to face inward.
constexpr std::array<std::array<u8, 3>, 12> BoxTriangles{{{0, 2, 1},
                                                          {0, 3, 2},
                                                          {4, 5, 6},
                                                          {4, 6, 7},
                                                          {0, 1, 5},
                                                          {0, 5, 4},
                                                          {3, 7, 6},
                                                          {3, 6, 2},
                                                          {0, 4, 7},
                                                          {0, 7, 3},
                                                          {1, 2, 6},
                                                          {1, 6, 5}}};

void AppendBox(const GmSurfBox& box, const GmIso4& toWorld, Triangles& triangles)
{
    std::array<GmVec3, 8> corners;
    for (u32 k = 0; k < corners.size(); ++k) {
        // Corner 2 has the signs 0b011, so it lies at the center plus (x, y, -z) of the half
        // extents.
        const u8 signs = BoxCornerSigns[k];
        const auto offset = [signs](u32 bit, float half) { return (signs >> bit & 1u) != 0 ? half : -half; };
        corners[k] = {box.center.x + offset(0, box.halfExtents.x), box.center.y + offset(1, box.halfExtents.y),
                      box.center.z + offset(2, box.halfExtents.z)};
    }
    for (const auto& [a, b, c] : BoxTriangles) {
        Append(corners[a], corners[b], corners[c], toWorld, triangles);
    }
}

constexpr u32 LatitudeBands = 8;
constexpr u32 LongitudeSectors = 12;
constexpr float Pi = 3.14159265358979323846f;

// The sines and cosines of the mesh's latitudes and longitudes, the same for
// every ellipsoid: computed once.
struct EllipsoidAngles {
    // One more latitude than bands, because both poles are rows of their own; the longitudes close
    // on themselves and need no repeated last column.
    std::array<float, LatitudeBands + 1> latitudeCos{};
    std::array<float, LatitudeBands + 1> latitudeSin{};
    std::array<float, LongitudeSectors> longitudeCos{};
    std::array<float, LongitudeSectors> longitudeSin{};

    EllipsoidAngles()
    {
        for (u32 i = 0; i <= LatitudeBands; ++i) {
            // Runs from -pi/2 at i = 0 through 0 at i = 4 to pi/2 at i = 8, so row 0 is the pole
            // at -y and row 8 the one at +y.
            const float phi = -0.5f * Pi + Pi * static_cast<float>(i) / static_cast<float>(LatitudeBands);
            latitudeCos[i] = CIcos(phi);
            latitudeSin[i] = CIsin(phi);
        }
        for (u32 j = 0; j < LongitudeSectors; ++j) {
            const float theta = 2.0f * Pi * static_cast<float>(j) / static_cast<float>(LongitudeSectors);
            longitudeCos[j] = CIcos(theta);
            longitudeSin[j] = CIsin(theta);
        }
    }
};

GmVec3 EllipsoidPoint(const GmVec3& radii, u32 latitude, u32 longitude)
{
    // Built on the first call and shared by later ones; the language guarantees a single
    // construction even when several threads arrive together.
    static const EllipsoidAngles angles;
    const float ring = angles.latitudeCos[latitude];
    return {radii.x * ring * angles.longitudeCos[longitude], radii.y * angles.latitudeSin[latitude],
            radii.z * ring * angles.longitudeSin[longitude]};
}

// The poles' bands give one triangle per sector, the others two.
void AppendEllipsoid(const GmVec3& radii, const GmIso4& toWorld, Triangles& triangles)
{
    // Each point serves up to four triangles: computed once.
    std::array<std::array<GmVec3, LongitudeSectors>, LatitudeBands + 1> points;
    for (u32 i = 0; i <= LatitudeBands; ++i) {
        for (u32 j = 0; j < LongitudeSectors; ++j) {
            points[i][j] = EllipsoidPoint(radii, i, j);
        }
    }
    for (u32 i = 0; i < LatitudeBands; ++i) {
        for (u32 j = 0; j < LongitudeSectors; ++j) {
            // The last sector wraps round: for j = 11 this is 0, which closes the surface.
            const u32 next = (j + 1) % LongitudeSectors;
            const GmVec3& a = points[i][j];
            const GmVec3& b = points[i][next];
            const GmVec3& c = points[i + 1][next];
            const GmVec3& d = points[i + 1][j];
            // In the first band a and b both lie on the lower pole, so this triangle would have no
            // area.
            if (i != 0) {
                Append(a, c, b, toWorld, triangles);
            }
            // In the last band c and d meet at the upper pole, so this one is dropped instead. In
            // between, the two triangles share the diagonal from a to c and both face outward.
            if (i != LatitudeBands - 1) {
                Append(a, d, c, toWorld, triangles);
            }
        }
    }
}

void AppendTree(const CPlugTree& tree, const GmIso4& parentIso, Triangles& triangles)
{
    GmIso4 iso;
    // Each node's transform builds on its parent's, so the children below must be given this
    // result and not parentIso.
    tree.ComposeCollisionIso(parentIso, iso);
    const CPlugSurface* surface = CPlugSurface::Of(tree.Surface());
    // A node that may not collide, or has no geometry, adds nothing itself, yet its children are
    // still visited and still inherit its transform.
    if (tree.AllowsSurfaceCollision() && surface != nullptr && surface->Geometry() != nullptr) {
        AppendStaticCollisionTriangles(*surface->Geometry(), iso, triangles);
    }
    for (u32 i = 0; i < tree.GetChildCount(); ++i) {
        if (const CPlugTree* child = tree.GetChild(i); child != nullptr) {
            AppendTree(*child, iso, triangles);
        }
    }
}

}  // namespace static_collision_triangles_detail

void AppendStaticCollisionTriangles(const GmSurf& surface, const GmIso4& toWorld,
                                    std::vector<ReplayStaticCollisionTriangle>& triangles)
{
    using namespace static_collision_triangles_detail;
    if (const auto* mesh = dynamic_cast<const GmSurfMesh*>(&surface)) {
        for (u32 i = 0; i < mesh->TriangleCount(); ++i) {
            const std::array<u32, 3>& corner = mesh->Triangle(i).vertexIndex;
            Append(mesh->Vertex(corner[0]), mesh->Vertex(corner[1]), mesh->Vertex(corner[2]), toWorld, triangles);
        }
    } else if (const auto* polygon = dynamic_cast<const GmSurfPolygon*>(&surface)) {
        // Five vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4). With fewer than three the loop
        // does not run, and testing i + 1 avoids subtracting from a count of zero.
        for (u32 i = 1; i + 1 < polygon->VertexCount(); ++i) {
            Append(polygon->vertices[0], polygon->vertices[i], polygon->vertices[i + 1], toWorld, triangles);
        }
    } else if (const auto* box = dynamic_cast<const GmSurfBox*>(&surface)) {
        AppendBox(*box, toWorld, triangles);
    } else if (const auto* ellipsoid = dynamic_cast<const GmSurfEllipsoid*>(&surface)) {
        // Only the radii are passed on, so the shape is centred on the transform's origin, unlike
        // the box, which carries its own center.
        AppendEllipsoid(ellipsoid->radii, toWorld, triangles);
    } else if (const auto* sphere = dynamic_cast<const GmSurfSphere*>(&surface)) {
        AppendEllipsoid({sphere->radius, sphere->radius, sphere->radius}, toWorld, triangles);
    }
}

bool BuildStaticCollisionTriangles(const StaticSceneModelCollection& models,
                                   std::vector<ReplayStaticCollisionTriangle>& triangles)
{
    triangles.clear();
    try {
        for (const StaticSceneModel& model : models.Models()) {
            if (model.Purpose() == StaticScenePurpose::DedicatedInitialCollision) {
                continue;
            }
            const CPlugSolid* solid = model.Prototype().Solid();
            // A model without a solid, or a solid without a collision tree, is passed over and
            // does not count as a failure.
            const CPlugTree* tree = solid != nullptr ? solid->CollisionTree() : nullptr;
            if (tree != nullptr) {
                static_collision_triangles_detail::AppendTree(*tree, model.WorldIso(), triangles);
            }
        }
    } catch (const std::bad_alloc&) {
        // Memory can run out in the middle of a model; the triangles gathered so far are dropped
        // so that a partial list cannot be taken for the whole map.
        triangles.clear();
        return false;
    }
    return true;
}
