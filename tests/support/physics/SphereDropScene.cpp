/*
 * Sets up a ready-made scene with a ball above a creased ground mesh. The constructor first makes
 * the two materials, then the ground tree with both of them, then the static body, and last the
 * moving ball; the two body pointers it keeps refer to objects owned by scene_.
 */
#include "support/physics/SphereDropScene.h"

#include "engine/physics/surface/CPlugSurface.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <vector>

namespace physicstest {

namespace sphere_drop_scene_detail {

// Heights of a gentle slope with a crease every other cell, so the ball
// bounces off differently oriented faces and rolls.
float GroundHeight(u32 x, u32 z)
{
    // Vertex (4, 4) lies at 0.16 + 0.08 = 0.24. Vertex (3, 4) has an odd sum, so it lies at 0.12 +
    // 0.08 + 0.08 = 0.28.
    const float slope = 0.04f * static_cast<float>(x) + 0.02f * static_cast<float>(z);
    return (x + z) % 2 == 0 ? slope : slope + 0.08f;
}

GmSurfMesh GroundMesh()
{
    constexpr u32 cells = 8;
    std::vector<GmVec3> vertices;
    for (u32 z = 0; z <= cells; ++z) {
        for (u32 x = 0; x <= cells; ++x) {
            vertices.push_back({static_cast<float>(x), GroundHeight(x, z), static_cast<float>(z)});
        }
    }
    std::vector<GmSurfMeshTriangle> triangles;
    constexpr u32 row = cells + 1;
    for (u32 z = 0; z < cells; ++z) {
        for (u32 x = 0; x < cells; ++x) {
            const u32 v = z * row + x;
            // Materials 0 and 1 are the slots that the constructor fills with asphalt and grass,
            // so each cell has one triangle of each.
            triangles.push_back(physics_support::MeshTriangle(v, v + row, v + 1, 0));
            triangles.push_back(physics_support::MeshTriangle(v + 1, v + row, v + row + 1, 1));
        }
    }
    return physics_support::Mesh(std::move(vertices), std::move(triangles));
}

}  // namespace sphere_drop_scene_detail

SphereDropScene::SphereDropScene()
    : asphalt_(OwnMaterial(EPlugSurfaceMaterialId_Asphalt)), grass_(OwnMaterial(EPlugSurfaceMaterialId_Grass))
{
    std::unique_ptr<CPlugTree> groundTree =
        CollisionNode(Owned(sphere_drop_scene_detail::GroundMesh()), nullptr);
    // CollisionNode takes just one material, so the node is built with none and the two slots are
    // added here, the count before the entries.
    CPlugSurface& groundSurface = *CPlugSurface::Of(groundTree->Surface());
    groundSurface.SetMaterialCount(2);
    groundSurface.SetMaterialAt(0, asphalt_.Get());
    groundSurface.SetMaterialAt(1, grass_.Get());
    const CMwNodRef<CPlugSolid> groundSolid = SolidOwning(std::move(groundTree));
    ground_ = &scene_.AddStaticBody(groundSolid.Get(), physics_support::Identity());

    BodySpec spec = DefaultBodySpec();
    spec.solid = SurfaceSolid(Owned(physics_support::Sphere(BallRadius)), asphalt_.Get());
    spec.impulsePriority = CHmsItem::EDynamicType_Normal;
    // The ball's lowest point starts at 1.5 - 0.5 = 1.0, above the highest ground vertex, (8, 7)
    // at 0.54, so it falls before its first contact.
    spec.location.translation = {3.3f, 1.5f, 4.1f};
    spec.linearSpeed = {0.6f, 0.0f, -0.25f};
    spec.angularSpeed = {1.5f, 0.5f, -2.0f};
    ball_ = &scene_.AddBody(spec);
}

}  // namespace physicstest
